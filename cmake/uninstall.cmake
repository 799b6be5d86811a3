# SPDX-License-Identifier: GPL-3.0-or-later
#
# Removes the files an install put in place, as listed in its manifest, then the program's own
# folders (lib/tamsel, share/doc/tamsel...) that this left empty; shared folders such as bin or
# share/applications stay, empty or not:
#   cmake -DMANIFEST=build/install_manifest.txt -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (run cmake --install first)")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders "")
foreach(f IN LISTS files)
    if(EXISTS "${f}" OR IS_SYMLINK "${f}")
        message(STATUS "Removing ${f}")
        file(REMOVE "${f}")
    endif()
    get_filename_component(dir "${f}" DIRECTORY)
    get_filename_component(name "${dir}" NAME)
    if(name MATCHES "^tamsel")
        list(APPEND folders "${dir}")
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(dir IN LISTS folders)
    file(GLOB left "${dir}/*" "${dir}/.*")
    if(IS_DIRECTORY "${dir}" AND NOT left)
        file(REMOVE_RECURSE "${dir}")
    endif()
endforeach()
