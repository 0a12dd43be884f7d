# SPDX-License-Identifier: MIT
# The CycloneDX bill of materials of a package, <package>.cdx.json beside
# it: the project, each file that the package ships with its SHA-256, and
# the code of others that each of its binaries links in (cmake/linked_code.cmake),
# with the Debian package it came from, its version and its licence. The
# same bytes for the same package: its time is the packages' one, and its
# serial number is derived from what it says.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/artefacts.cmake)
if(CPACK_EXTREMES_LINKED_CODE)
    include(${CPACK_EXTREMES_LINKED_CODE})
endif()

# The JSON string of VALUE.
function(json_string value result)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    set(${result} "\"${value}\"" PARENT_SCOPE)
endfunction()

# A package URL's escaping of VALUE, for a version.
function(purl_escape value result)
    string(REPLACE "%" "%25" value "${value}")
    string(REPLACE "+" "%2B" value "${value}")
    string(REPLACE ":" "%3A" value "${value}")
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

# The linked binary that FILE is, by its build ID or, for a binary without
# one (a Windows one), by its name; empty if none.
function(linked_target_of file result)
    get_filename_component(name ${file} NAME)
    set(found "")
    set(id "")
    foreach(target IN LISTS linked_targets)
        if(NOT name STREQUAL linked_${target}_name)
            continue()
        endif()
        if(NOT linked_${target}_build_id)
            set(found ${target})
            break()
        endif()
        if(NOT id)
            execute_process(COMMAND ${CPACK_EXTREMES_READELF} --notes ${file}
                OUTPUT_VARIABLE notes ERROR_QUIET)
            string(REGEX MATCH "Build ID: ([0-9a-f]+)" _ "${notes}")
            set(id "${CMAKE_MATCH_1}")
        endif()
        if(id STREQUAL linked_${target}_build_id)
            set(found ${target})
            break()
        endif()
    endforeach()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

# The Debian release that the packages' code came from, as package URLs'
# distro qualifier and the bill's operating system name it, debian-12:
# from /etc/os-release (or OS_RELEASE); empty off Debian.
function(debian_release result)
    set(file /etc/os-release)
    if(DEFINED OS_RELEASE)
        set(file ${OS_RELEASE})
    endif()
    set(release "")
    if(EXISTS ${file})
        file(STRINGS ${file} fields REGEX "^(ID|VERSION_ID)=")
        set(id "")
        set(version "")
        foreach(field IN LISTS fields)
            string(REGEX REPLACE "^([A-Z_]+)=\"?([^\"]*)\"?$" "\\1;\\2" pair "${field}")
            list(GET pair 0 key)
            list(GET pair 1 value)
            if(key STREQUAL "ID")
                set(id ${value})
            else()
                set(version ${value})
            endif()
        endforeach()
        if(id STREQUAL "debian" AND version)
            set(release debian-${version})
        endif()
    endif()
    set(${result} "${release}" PARENT_SCOPE)
endfunction()

# Writes BOM, the bill of materials of the package PACKAGE, whose files are
# each folder ROOT's, below the path PREFIX/ in the package ("" for none),
# as ROOT|PREFIX pairs; EXTRA adds files by FILE|PATH pairs, and CARRIES
# the Debian packages whose code the package itself carries, by the
# variables linked_<package>_* of cmake/scripts/linked_code.cmake.
function(extremes_write_bill_of_materials package bom)
    cmake_parse_arguments(PARSE_ARGV 2 bom "" "" "ROOTS;EXTRA;CARRIES")
    set(shipped "")
    foreach(pair IN LISTS bom_ROOTS)
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 root)
        list(LENGTH pair length)
        set(prefix "")
        if(length GREATER 1)
            list(GET pair 1 prefix)
        endif()
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
        foreach(file IN LISTS files)
            if(NOT IS_SYMLINK ${root}/${file})
                set(path ${file})
                if(prefix)
                    set(path ${prefix}/${file})
                endif()
                list(APPEND shipped ${path})
                set(source_of_${path} ${root}/${file})
            endif()
        endforeach()
    endforeach()
    foreach(pair IN LISTS bom_EXTRA)
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 file)
        list(GET pair 1 path)
        list(APPEND shipped ${path})
        set(source_of_${path} ${file})
    endforeach()
    list(SORT shipped)

    # The package's own version, <next>~dev between releases, as its name has it.
    set(version ${CPACK_EXTREMES_PACKAGE_VERSION})
    json_string("${CPACK_PACKAGE_NAME}" name)
    string(TIMESTAMP time "%Y-%m-%dT%H:%M:%SZ" UTC)
    get_filename_component(package_name ${package} NAME)
    json_string("${package_name}" package_name)
    set(components "")
    set(dependencies "")
    set(project_depends "")
    set(used_packages ${bom_CARRIES})
    debian_release(distro)
    set(distro_qualifier "")
    if(distro)
        set(distro_qualifier "&distro=${distro}")
    endif()
    foreach(linked IN LISTS bom_CARRIES)
        purl_escape("${linked_${linked}_version}" purl_version)
        set(purl_${linked}
            "pkg:deb/debian/${linked}@${purl_version}?arch=${linked_${linked}_architecture}${distro_qualifier}&upstream=${linked_${linked}_source}")
        string(APPEND project_depends "\"${purl_${linked}}\", ")
    endforeach()
    foreach(path IN LISTS shipped)
        set(file ${source_of_${path}})
        file(SHA256 ${file} sha256)
        json_string("file:${path}" ref)
        json_string("${path}" file_name)
        string(APPEND components "    {\"type\": \"file\", \"bom-ref\": ${ref}, \"name\": ${file_name},
      \"hashes\": [{\"alg\": \"SHA-256\", \"content\": \"${sha256}\"}]},\n")
        string(APPEND project_depends "${ref}, ")
        set(target "")
        if(NOT path MATCHES "\\.debug$")
            linked_target_of(${file} target)
        endif()
        if(target)
            set(depends "")
            foreach(linked IN LISTS linked_${target}_packages)
                list(APPEND used_packages ${linked})
                purl_escape("${linked_${linked}_version}" purl_version)
                set(purl_${linked}
                    "pkg:deb/debian/${linked}@${purl_version}?arch=${linked_${linked}_architecture}${distro_qualifier}&upstream=${linked_${linked}_source}")
                string(APPEND depends "\"${purl_${linked}}\", ")
            endforeach()
            string(REGEX REPLACE ", $" "" depends "${depends}")
            string(APPEND dependencies "    {\"ref\": ${ref}, \"dependsOn\": [${depends}]},\n")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES used_packages)
    list(SORT used_packages)
    foreach(linked IN LISTS used_packages)
        json_string("${linked_${linked}_name}" linked_name)
        json_string("${linked_${linked}_version}" linked_version)
        json_string("${linked_${linked}_licence}" licence)
        json_string("${linked} ${linked_${linked}_version}" debian_package)
        json_string("${linked_${linked}_source} ${linked_${linked}_source_version}" debian_source)
        # Each licence of the package's own that the expression names,
        # defined where a scanner looks for the text of a named licence:
        # by that name, with its text, in the component's evidence, as the
        # expression is all that its licences may hold.
        string(REGEX MATCHALL "LicenseRef-[A-Za-z0-9.-]+" references "${linked_${linked}_licence}")
        list(REMOVE_DUPLICATES references)
        set(evidence "")
        foreach(reference IN LISTS references)
            if(NOT EXISTS "${linked_${linked}_copyright}")
                message(FATAL_ERROR "${reference}, ${linked}'s licence, has no text: "
                    "no copyright file \"${linked_${linked}_copyright}\"")
            endif()
            file(READ ${linked_${linked}_copyright} definition)
            json_string("${definition}" definition)
            string(APPEND evidence "{\"license\": {\"name\": \"${reference}\",
        \"text\": {\"contentType\": \"text/plain\", \"content\": ${definition}}}}, ")
        endforeach()
        if(evidence)
            string(REGEX REPLACE ", $" "" evidence "${evidence}")
            set(evidence "\n      \"evidence\": {\"licenses\": [${evidence}]},")
        endif()
        string(APPEND components "    {\"type\": \"library\", \"bom-ref\": \"${purl_${linked}}\",
      \"name\": ${linked_name}, \"version\": ${linked_version},
      \"licenses\": [{\"expression\": ${licence}}],${evidence}
      \"purl\": \"${purl_${linked}}\",
      \"properties\": [{\"name\": \"debian:package\", \"value\": ${debian_package}},
        {\"name\": \"debian:source\", \"value\": ${debian_source}}]},\n")
        string(APPEND dependencies "    {\"ref\": \"${purl_${linked}}\", \"dependsOn\": []},\n")
    endforeach()
    # The operating system that the packages' code came from.
    if(used_packages AND distro)
        string(REGEX MATCH "[^-]+$" distro_version ${distro})
        string(APPEND components "    {\"type\": \"operating-system\", \"bom-ref\": \"os:${distro}\",
      \"name\": \"debian\", \"version\": \"${distro_version}\"},\n")
    endif()
    string(REGEX REPLACE ",\n$" "\n" components "${components}")
    string(REGEX REPLACE ", $" "" project_depends "${project_depends}")

    set(text "{
  \"bomFormat\": \"CycloneDX\",
  \"specVersion\": \"1.5\",
  \"serialNumber\": \"@serial@\",
  \"version\": 1,
  \"metadata\": {
    \"timestamp\": \"${time}\",
    \"component\": {\"type\": \"application\", \"bom-ref\": \"project\", \"name\": ${name},
      \"version\": \"${version}\", \"description\": ${package_name},
      \"licenses\": [{\"license\": {\"id\": \"MIT\"}}]}
  },
  \"components\": [
${components}  ],
  \"dependencies\": [
    {\"ref\": \"project\", \"dependsOn\": [${project_depends}]},
${dependencies}  ]
}
")
    string(REGEX REPLACE ",\n  \\]\n}\n$" "\n  ]\n}\n" text "${text}")
    # A name-based UUID of what the bill says, so that the same bill has
    # the same serial number.
    string(SHA256 digest "${text}")
    string(UUID uuid NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME ${digest} TYPE SHA1)
    string(REPLACE "@serial@" "urn:uuid:${uuid}" text "${text}")
    file(WRITE ${bom} "${text}")
    extremes_artefact(${bom})
    message(STATUS "- bill of materials: ${bom} generated.")
endfunction()
