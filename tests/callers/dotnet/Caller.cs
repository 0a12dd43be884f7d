// SPDX-License-Identifier: MIT
using System;

public static class Caller
{
    // first, second, third, least, greatest
    private static readonly int[][] Calls = {
        new[] { 4, -7, 12, -7, 12 },
        new[] { 3, 2, 1, 1, 3 },
        new[] { 9, 9, 4, 4, 9 },
        new[] { -1, -5, -3, -5, -1 },
        new[] { int.MinValue, int.MaxValue, 0, int.MinValue, int.MaxValue },
    };

    public static int Main()
    {
        int wrong = 0;
        foreach (int[] call in Calls)
        {
            int least = Extremes.Minimum(call[0], call[1], call[2]);
            int greatest = Extremes.Maximum(call[0], call[1], call[2]);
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
