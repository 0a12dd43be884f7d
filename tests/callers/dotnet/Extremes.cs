// SPDX-License-Identifier: MIT
using System.Runtime.InteropServices;

/// <summary>The functions of the extremes C library.</summary>
public static class Extremes
{
    // "extremes" is extremes.dll on Windows; on Linux, Mono maps it to
    // libextremes.so.2 (caller.exe.config), which the library's runtime
    // package installs, where libextremes.so is only in the -dev package.
    private const string Library = "extremes";

    /// <summary>The greatest of the three; of equal ones, the first.</summary>
    [DllImport(Library, EntryPoint = "maximum", ExactSpelling = true,
               CallingConvention = CallingConvention.Cdecl)]
    public static extern int Maximum(int first, int second, int third);

    /// <summary>The least of the three; of equal ones, the first.</summary>
    [DllImport(Library, EntryPoint = "minimum", ExactSpelling = true,
               CallingConvention = CallingConvention.Cdecl)]
    public static extern int Minimum(int first, int second, int third);
}
