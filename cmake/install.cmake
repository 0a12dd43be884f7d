# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place, in the components that the Debian
# packages are made of: `program`, the program; `runtime`, the shared
# library as programs load it; `development`, what building against the
# library needs; `licence`, the licence. On Unix, when the project is
# packaged, the same tree again in the component `archive`, which only the
# generic archive installs: on Linux its program linked statically, its
# libraries in a plain lib/, found by any system's CMake, its pkg-config
# file relocatable, and the README beside the licence for whoever unpacks
# it.
include(CMakePackageConfigHelpers)

# Folders made 0755, as files are installed 0644 and programs 0755. CMake
# still takes the umask away from a folder's mode, so the packages set
# their folders' again (cmake/cpack/permissions.cmake).
if(NOT DEFINED CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS)
    set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
# The project's own, also where a parent's GNUInstallDirs came first and
# named the default after the parent.
if(PROJECT_IS_TOP_LEVEL)
    set(EXTREMES_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
else()
    set(EXTREMES_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/extremes)
endif()

# The pkg-config file's prefix, relative to the file itself where the file
# is in PKGCONFIG_DIR: an installed tree or an unpacked archive may be moved.
function(extremes_relocatable_prefix pkgconfig_dir result)
    file(RELATIVE_PATH up /${pkgconfig_dir} /)
    string(REGEX REPLACE "/$" "" up ${up})
    set(${result} "\${pcfiledir}/${up}" PARENT_SCOPE)
endfunction()

# Writes extremes.pc for libraries in LIBDIR, with the prefix line left to
# fill in: @pkgconfig_prefix@.
function(extremes_configure_pkgconfig libdir output)
    set(pkgconfig_prefix "@pkgconfig_prefix@")
    foreach(dir IN ITEMS INCLUDEDIR LIBDIR)
        set(path ${CMAKE_INSTALL_${dir}})
        if(dir STREQUAL "LIBDIR")
            set(path ${libdir})
        endif()
        if(IS_ABSOLUTE ${path})
            set(pkgconfig_${dir} ${path})
        else()
            set(pkgconfig_${dir} "\${prefix}/${path}")
        endif()
    endforeach()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/extremes.pc.in ${output} @ONLY)
endfunction()

# Manual pages, compressed as Debian wants them: at the most, with no name
# or time inside, so that every build makes the same bytes.
if(UNIX)
    find_program(EXTREMES_GZIP gzip REQUIRED)
    function(extremes_compress source result)
        get_filename_component(name ${source} NAME)
        set(copy ${PROJECT_BINARY_DIR}/compressed/${name})
        add_custom_command(OUTPUT ${copy}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
            COMMAND ${EXTREMES_GZIP} -9nf ${copy}
            DEPENDS ${source}
            VERBATIM)
        set(${result} ${copy}.gz PARENT_SCOPE)
    endfunction()

    extremes_compress(${PROJECT_SOURCE_DIR}/doc/maximum.3 maximum_page)
    # minimum(3) is the same page.
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/compressed)
    file(CREATE_LINK maximum.3.gz ${PROJECT_BINARY_DIR}/compressed/minimum.3.gz SYMBOLIC)
    set(EXTREMES_LIBRARY_PAGES ${maximum_page} ${PROJECT_BINARY_DIR}/compressed/minimum.3.gz)
    set(pages ${maximum_page})
    if(EXTREMES_BUILD_PROGRAM)
        extremes_compress(${PROJECT_SOURCE_DIR}/doc/extremes.1 EXTREMES_PROGRAM_PAGE)
        list(APPEND pages ${EXTREMES_PROGRAM_PAGE})
    endif()
    add_custom_target(extremes_manual_pages ALL DEPENDS ${pages})
endif()

# Runs cmake/scripts/SCRIPT when the COMPONENT is installed (left out of a
# plain install with EXCLUDE_FROM_ALL), each NAME VALUE pair after SET
# given to it as a variable.
function(extremes_install_script script)
    cmake_parse_arguments(PARSE_ARGV 1 run EXCLUDE_FROM_ALL COMPONENT SET)
    set(code "")
    while(run_SET)
        list(POP_FRONT run_SET name value)
        string(APPEND code "set(${name} [[${value}]])\n")
    endwhile()
    set(exclude "")
    if(run_EXCLUDE_FROM_ALL)
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    install(CODE "${code}include([[${PROJECT_SOURCE_DIR}/cmake/scripts/${script}]])"
        COMPONENT ${run_COMPONENT} ${exclude})
endfunction()

# When install strips the binaries, it also drops their .comment sections,
# as Debian's dh_strip does: for FILE below the prefix, in COMPONENT. With
# STATIC, FILE is a static library, which install leaves unstripped: its
# debug information goes too; with STRIP, FILE is a program that install
# does not strip itself, and is stripped whole (cmake/scripts/drop_comments.cmake,
# strip_static_library.cmake).
function(extremes_install_drop_comments file component)
    cmake_parse_arguments(PARSE_ARGV 2 drop "STATIC;STRIP" "" "")
    if(MINGW AND drop_STATIC)
        extremes_install_script(strip_static_library.cmake COMPONENT ${component}
            ${drop_UNPARSED_ARGUMENTS}
            SET extremes_objcopy ${CMAKE_OBJCOPY} extremes_file ${file})
    endif()
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_OBJCOPY)
        return()
    endif()
    extremes_install_script(drop_comments.cmake COMPONENT ${component} ${drop_UNPARSED_ARGUMENTS}
        SET extremes_objcopy ${CMAKE_OBJCOPY} extremes_file ${file} extremes_static ${drop_STATIC}
            extremes_strip ${drop_STRIP})
endfunction()

# One installed tree, its libraries in LIBDIR: each part in its own
# component, or, with COMPONENT, all in that one and left out of a plain
# install. PKGCONFIG is the prefix that extremes.pc names, or INSTALLED to
# choose it at install time; README adds the README to the licence; PROGRAM
# is the program's target, extremes unless given.
function(extremes_install_tree)
    cmake_parse_arguments(PARSE_ARGV 0 tree README "LIBDIR;PKGCONFIG;COMPONENT;PROGRAM" "")
    if(NOT tree_PROGRAM)
        set(tree_PROGRAM extremes)
    endif()
    set(exclude "")
    set(suffix "")
    if(tree_COMPONENT)
        set(exclude EXCLUDE_FROM_ALL)
        set(suffix _${tree_COMPONENT})
    endif()
    foreach(part IN ITEMS program runtime development licence)
        if(tree_COMPONENT)
            set(${part} ${tree_COMPONENT})
        else()
            set(${part} ${part})
        endif()
    endforeach()
    set(cmake_dir ${tree_LIBDIR}/cmake/extremes)
    set(pkgconfig_dir ${tree_LIBDIR}/pkgconfig)
    set(generated ${PROJECT_BINARY_DIR}/installed${suffix})

    if(EXTREMES_BUILD_PROGRAM)
        get_target_property(imported ${tree_PROGRAM} IMPORTED)
        set(strip "")
        if(imported)
            # Made by a build of its own (src/CMakeLists.txt): a file here,
            # stripped as install strips a target.
            install(PROGRAMS $<TARGET_FILE:${tree_PROGRAM}> DESTINATION ${CMAKE_INSTALL_BINDIR}
                COMPONENT ${program} ${exclude})
            set(strip STRIP)
        else()
            install(TARGETS ${tree_PROGRAM} RUNTIME COMPONENT ${program} ${exclude})
        endif()
        extremes_install_drop_comments(
            ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${tree_PROGRAM}> ${program} ${exclude}
            ${strip})
    endif()
    install(TARGETS extremes_shared EXPORT extremesTargets${suffix}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${runtime} ${exclude}
        LIBRARY DESTINATION ${tree_LIBDIR} COMPONENT ${runtime}
            NAMELINK_COMPONENT ${development} ${exclude}
            # A library is loaded, not run.
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        ARCHIVE DESTINATION ${tree_LIBDIR} COMPONENT ${development} ${exclude}
        FILE_SET HEADERS COMPONENT ${development} ${exclude}
        # The header's folder as a plain include directory too: the file
        # set reaches callers through CMake 3.23 and newer only, not older
        # ones nor Meson's reading of the package.
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    # The same headers again, as both targets give them to their callers.
    install(TARGETS extremes_static EXPORT extremesTargets${suffix}
        ARCHIVE DESTINATION ${tree_LIBDIR} COMPONENT ${development} ${exclude}
        FILE_SET HEADERS COMPONENT ${development} ${exclude}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    extremes_install_drop_comments(${tree_LIBDIR}/$<TARGET_FILE_NAME:extremes_shared>
        ${runtime} ${exclude})
    extremes_install_drop_comments(${tree_LIBDIR}/$<TARGET_FILE_NAME:extremes_static>
        ${development} ${exclude} STATIC)
    # The Debian packages' debug symbols.
    if(NOT tree_COMPONENT)
        if(EXTREMES_BUILD_PROGRAM)
            extremes_install_debug_info(extremes program_dbgsym)
        endif()
        extremes_install_debug_info(extremes_shared runtime_dbgsym)
    endif()
    if(MINGW)
        install(FILES ${PROJECT_BINARY_DIR}/src/extremes.lib
            DESTINATION ${tree_LIBDIR} COMPONENT ${development} ${exclude})
    endif()

    # The CMake package: extremes::static, extremes::shared, and
    # extremes::extremes for the static library.
    install(EXPORT extremesTargets${suffix}
        FILE extremesTargets.cmake
        NAMESPACE extremes::
        DESTINATION ${cmake_dir}
        COMPONENT ${development} ${exclude})
    if(IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
        # An include folder outside the prefix, as packagers that split a
        # package's outputs give it: CMake 3.25 exports the file set's
        # folder below the prefix all the same.
        install(CODE "
            set(extremes_targets_file [[${cmake_dir}/extremesTargets.cmake]])
            set(extremes_includedir [[${CMAKE_INSTALL_INCLUDEDIR}]])
            include([[${PROJECT_SOURCE_DIR}/cmake/scripts/install_absolute_includedir.cmake]])"
            COMPONENT ${development} ${exclude})
    endif()
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/templates/extremesConfig.cmake.in
        ${generated}/extremesConfig.cmake
        INSTALL_DESTINATION ${cmake_dir})
    write_basic_package_version_file(${generated}/extremesConfigVersion.cmake
        COMPATIBILITY SameMajorVersion)
    install(FILES ${generated}/extremesConfig.cmake ${generated}/extremesConfigVersion.cmake
        DESTINATION ${cmake_dir} COMPONENT ${development} ${exclude})

    extremes_configure_pkgconfig(${tree_LIBDIR} ${generated}/extremes.pc.in)
    extremes_relocatable_prefix(${pkgconfig_dir} relocatable)
    if(tree_PKGCONFIG STREQUAL "INSTALLED")
        # Under /usr or /usr/local the file names its real prefix, which
        # pkg-config recognises: it then leaves the system's own folders
        # out of the flags, rather than put them before another library's.
        # Each kind is written here, so that an install, however many run
        # at once, only chooses one and writes nothing in the build tree.
        foreach(kind IN ITEMS usr usr/local relocatable)
            if(kind STREQUAL "relocatable")
                set(pkgconfig_prefix ${relocatable})
            else()
                set(pkgconfig_prefix /${kind})
            endif()
            configure_file(${generated}/extremes.pc.in ${generated}/${kind}/extremes.pc @ONLY)
        endforeach()
        extremes_install_script(install_pkgconfig.cmake COMPONENT ${development} ${exclude}
            SET extremes_pkgconfig_files ${generated} extremes_pkgconfig_dir ${pkgconfig_dir})
    else()
        set(pkgconfig_prefix ${relocatable})
        configure_file(${generated}/extremes.pc.in ${generated}/extremes.pc @ONLY)
        install(FILES ${generated}/extremes.pc
            DESTINATION ${pkgconfig_dir} COMPONENT ${development} ${exclude})
    endif()

    set(documents ${PROJECT_SOURCE_DIR}/LICENSE)
    if(tree_README)
        list(APPEND documents ${PROJECT_SOURCE_DIR}/README.md)
    endif()
    install(FILES ${documents} DESTINATION ${EXTREMES_DOC_DIR} COMPONENT ${licence} ${exclude})
    if(UNIX)
        # Fortran's interface, the module extremes, as a source that callers
        # compile with their own compiler: a compiled module is one
        # compiler's alone.
        install(FILES ${PROJECT_SOURCE_DIR}/bindings/fortran/extremes.f90
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ${development} ${exclude})
        install(FILES ${EXTREMES_LIBRARY_PAGES}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT ${development} ${exclude})
        if(EXTREMES_BUILD_PROGRAM)
            install(FILES ${EXTREMES_PROGRAM_PAGE}
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program} ${exclude})
        endif()
    endif()
endfunction()

extremes_install_tree(LIBDIR ${CMAKE_INSTALL_LIBDIR} PKGCONFIG INSTALLED)
if(UNIX AND EXTREMES_PACKAGE AND NOT EXTREMES_MUSL_MISSING)
    # On Linux the archive's program is the one linked statically with musl,
    # for systems of any C library; the Debian packages keep the dynamically
    # linked one, as Debian wants. Without musl there is no archive.
    set(archive_program extremes)
    if(TARGET extremes_standalone)
        set(archive_program extremes_standalone)
    endif()
    extremes_install_tree(LIBDIR lib PKGCONFIG RELOCATABLE COMPONENT archive README
        PROGRAM ${archive_program})
    # Their debug information, for the archive's -debug archive beside it.
    extremes_install_debug_info(${archive_program} archive_dbgsym)
    extremes_install_debug_info(extremes_shared archive_dbgsym)
endif()
