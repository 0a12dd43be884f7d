# SPDX-License-Identifier: MIT
# Run by `cmake --install` on Linux once it has installed a binary: where
# the install strips, drops the binary's .comment section, the compilers'
# names of the objects linked in, as Debian's dh_strip does; of a static
# library, which install leaves unstripped, also its debug information.
# The objects' file symbols stay, as in a build without debug information.
#
# extremes_objcopy: binutils' objcopy for the target
# extremes_file: the binary, relative to the prefix
# extremes_static: true where it is a static library
# extremes_strip: true where it is a program that install did not strip
if(NOT CMAKE_INSTALL_DO_STRIP)
    return()
endif()
set(debug "")
if(extremes_static)
    set(debug --strip-debug --keep-file-symbols)
elseif(extremes_strip)
    set(debug --strip-all)
endif()
execute_process(COMMAND ${extremes_objcopy} --remove-section=.comment ${debug}
        $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${extremes_file}
    COMMAND_ERROR_IS_FATAL ANY)
