# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of what gets installed: `cmake --install` into a temporary prefix, the Debian packages, the
# shell completion, and the validity of the desktop entry and the metainfo. They run the installed
# or unpacked programs, so they also show that the files a package lists are enough to start them.
set(TAMSEL_INSTALL_TEST_DIR ${CMAKE_SOURCE_DIR}/tests/install)
if(TAMSEL_CORE_ONLY)
    set(TAMSEL_BUILD_KIND core)
else()
    set(TAMSEL_BUILD_KIND full)
endif()

add_test(NAME install.prefix
    COMMAND bash ${TAMSEL_INSTALL_TEST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${TAMSEL_BUILD_KIND} ${PROJECT_VERSION})
add_test(NAME install.shell_completion
    COMMAND bash ${TAMSEL_INSTALL_TEST_DIR}/completion_test.sh ${CMAKE_BINARY_DIR}/share)

find_program(TAMSEL_DPKG_DEB dpkg-deb)
find_program(TAMSEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAMSEL_DPKG_DEB AND TAMSEL_DPKG_SHLIBDEPS)
    add_test(NAME install.debian_packages
        COMMAND bash ${TAMSEL_INSTALL_TEST_DIR}/package_test.sh ${CMAKE_BINARY_DIR} ${TAMSEL_BUILD_KIND} ${PROJECT_VERSION})
    set_tests_properties(install.debian_packages PROPERTIES TIMEOUT 600)
endif()

if(NOT TAMSEL_CORE_ONLY)
    find_program(TAMSEL_APPSTREAMCLI appstreamcli)
    find_program(TAMSEL_DESKTOP_FILE_VALIDATE desktop-file-validate)
    if(TAMSEL_APPSTREAMCLI)
        add_test(NAME install.metainfo
            COMMAND bash ${TAMSEL_INSTALL_TEST_DIR}/metainfo_test.sh ${TAMSEL_APPSTREAMCLI}
                    ${CMAKE_BINARY_DIR}/share/metainfo/org.tamsel.Tamsel.metainfo.xml)
    endif()
    # Software centres show the newest release of the metainfo as the version: it must be this one.
    add_test(NAME install.metainfo_names_this_release
        COMMAND grep -q "<release version=\"${PROJECT_VERSION}\""
                ${CMAKE_BINARY_DIR}/share/metainfo/org.tamsel.Tamsel.metainfo.xml)
    if(TAMSEL_DESKTOP_FILE_VALIDATE)
        add_test(NAME install.desktop_file
            COMMAND ${TAMSEL_DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/resources/org.tamsel.Tamsel.desktop)
    endif()
endif()
