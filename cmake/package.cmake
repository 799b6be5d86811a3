# SPDX-License-Identifier: GPL-3.0-or-later
# Debian packages, one per install component: tamsel-cli (the command line, no Qt) and, in the full
# build, tamsel (the window). `cpack -G DEB` in the build folder makes them in packages/; the
# libraries the programs link are found by dpkg-shlibdeps, the ones they open on demand come from
# the table cmake/on_demand_libraries.cmake reads.
include(${CMAKE_SOURCE_DIR}/cmake/on_demand_libraries.cmake)
list(JOIN TAMSEL_ON_DEMAND_PACKAGES ", " TAMSEL_ON_DEMAND_DEPENDS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamsel)
set(CPACK_PACKAGE_VENDOR Tamsel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tamsel developers <developers@tamsel.org>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAMSEL_HOME_PAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Files and folders of the packages belong to root, as dpkg expects.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME tamsel-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${TAMSEL_ON_DEMAND_DEPENDS}")
# The keyring keeps the SMS and cloud tokens; TAMSEL_TWILIO_SECRET serves where none runs.
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS "gnome-keyring")
# CPack puts the blank at the head of each line of the extended description itself.
set(CPACK_DEBIAN_CLI_DESCRIPTION "Tamsel's task list from the command line
tamsel-cli lists, adds, edits, closes and deletes the tasks of Tamsel's task
list, manages its clients and team members, pushes and pulls the cloud copy,
texts schedules by SMS through Twilio and changes the settings, from scripts
and cron. It needs no window system.")
set(CPACK_COMPONENTS_ALL cli)

if(NOT TAMSEL_CORE_ONLY)
    set(CPACK_DEBIAN_APP_PACKAGE_NAME tamsel)
    set(CPACK_DEBIAN_APP_PACKAGE_SECTION x11)
    # Loaded at run time, so dpkg-shlibdeps cannot see them: the on-demand libraries; Qt's SVG icon
    # engine and image plugin that draw every toolbar icon; and the GStreamer elements Qt Multimedia
    # builds its player from (with plugins-base), without which Qt 6.4's player crashes the window
    # as it starts. The X11 and offscreen window-system plugins come with Qt's GUI library, which
    # the program links.
    set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "${TAMSEL_ON_DEMAND_DEPENDS}, libqt6svg6, gstreamer1.0-plugins-good")
    set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "tamsel-cli, qt6-wayland, gnome-keyring, xdg-utils")
    set(CPACK_DEBIAN_APP_DESCRIPTION "Fast to-do list with clients, team members and schedules by SMS
Tamsel keeps tasks in a table with ten views, search and sorting by any
column, adds and edits them in forms, pushes them to and pulls them from a
cloud copy, and texts each client or team member their schedule for a range
of days by SMS through Twilio. A notes pad and a whiteboard sit beside the
list.")
    list(APPEND CPACK_COMPONENTS_ALL app)
endif()

include(CPack)
