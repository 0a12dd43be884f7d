// SPDX-License-Identifier: MIT
using System.Reflection;
using System.Runtime.InteropServices;

[assembly: AssemblyTitle("extremes")]
[assembly: AssemblyDescription("The greatest and the least of three numbers, from the extremes C library")]
// The packages' version: <next>-dev between releases, whose numbers are <next>'s.
[assembly: AssemblyVersion("2.3.0")]
[assembly: AssemblyInformationalVersion("2.3.0-dev")]

namespace Extremes
{
    /// <summary>The functions of the extremes C library.</summary>
    public static class Library
    {
        // "extremes" is extremes.dll on Windows; elsewhere, Mono maps it to
        // libextremes.so.2 (Extremes.dll.config, beside this assembly),
        // which the library's runtime package installs, where
        // libextremes.so is only in the -dev package.
        private const string Name = "extremes";

        /// <summary>The greatest of the three; of equal ones, the first.</summary>
        [DllImport(Name, EntryPoint = "maximum", ExactSpelling = true,
                   CallingConvention = CallingConvention.Cdecl)]
        public static extern int Maximum(int first, int second, int third);

        /// <summary>The least of the three; of equal ones, the first.</summary>
        [DllImport(Name, EntryPoint = "minimum", ExactSpelling = true,
                   CallingConvention = CallingConvention.Cdecl)]
        public static extern int Minimum(int first, int second, int third);
    }
}
