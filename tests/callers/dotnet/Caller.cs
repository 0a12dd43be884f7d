// SPDX-License-Identifier: MIT
using System;
using System.Globalization;
using System.IO;
using System.Linq;
using Extremes;

public static class Caller
{
    public static int Main()
    {
        // first, second, third, least, greatest: one call a line.
        int[][] calls = File.ReadAllLines("calls.txt")
            .Select(line => line.Split((char[])null, StringSplitOptions.RemoveEmptyEntries))
            .Where(fields => fields.Length > 0 && !fields[0].StartsWith("#"))
            .Select(fields => fields.Select(field => int.Parse(field, CultureInfo.InvariantCulture))
                                    .ToArray())
            .ToArray();
        if (calls.Length == 0 || calls.Any(call => call.Length != 5))
        {
            Console.WriteLine("calls.txt: not rows of five numbers");
            return 1;
        }
        int wrong = 0;
        foreach (int[] call in calls)
        {
            int least = Library.Minimum(call[0], call[1], call[2]);
            int greatest = Library.Maximum(call[0], call[1], call[2]);
            if (least != call[3] || greatest != call[4])
            {
                Console.WriteLine("{0}, {1}, {2}: {3}, {4}, not {5}, {6}", call[0], call[1],
                                  call[2], least, greatest, call[3], call[4]);
                wrong++;
            }
        }
        Console.WriteLine(wrong == 0 ? "every answer right" : wrong + " wrong answers");
        return wrong;
    }
}
