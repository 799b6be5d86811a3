# SPDX-License-Identifier: GPL-3.0-or-later
# Installing the window (the "app" component, the tamsel package): the program, its desktop entry,
# its icon in the hicolor theme, the AppStream metainfo and its manual page. The translations are
# embedded in the program only: installed under share/tamsel they would meet the user's own data
# folder in an install into ~/.local.
set(TAMSEL_APP_ID org.tamsel.Tamsel)

install(TARGETS tamsel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
# The web page window's module, loaded by the program from TAMSEL_MODULE_DIR (CMakeLists.txt).
install(TARGETS tamsel_web LIBRARY DESTINATION ${TAMSEL_MODULE_DIR} COMPONENT app)
install(FILES ${CMAKE_SOURCE_DIR}/resources/${TAMSEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT app)

# The metainfo carries the version and the home page from this file's project().
set(TAMSEL_METAINFO ${TAMSEL_GENERATED_SHARE}/metainfo/${TAMSEL_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/resources/${TAMSEL_APP_ID}.metainfo.xml.in ${TAMSEL_METAINFO} @ONLY)
install(FILES ${TAMSEL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)

# The icon: the drawing itself for scalable use, and pictures at the sizes desktops look up first.
set(TAMSEL_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/icons/tamsel.svg)
set(TAMSEL_ICON_SIZES 16 24 32 48 64 128 256 512)
install(FILES ${TAMSEL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)
find_program(TAMSEL_RSVG_CONVERT rsvg-convert)
set(TAMSEL_APP_GENERATED "")
if(TAMSEL_RSVG_CONVERT)
    foreach(size IN LISTS TAMSEL_ICON_SIZES)
        set(dir ${TAMSEL_GENERATED_SHARE}/icons/hicolor/${size}x${size}/apps)
        file(MAKE_DIRECTORY ${dir})
        add_custom_command(OUTPUT ${dir}/tamsel.png
            COMMAND ${TAMSEL_RSVG_CONVERT} --width=${size} --height=${size} --output=${dir}/tamsel.png ${TAMSEL_ICON_SVG}
            DEPENDS ${TAMSEL_ICON_SVG} VERBATIM)
        install(FILES ${dir}/tamsel.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT app)
        list(APPEND TAMSEL_APP_GENERATED ${dir}/tamsel.png)
    endforeach()
else()
    message(WARNING "rsvg-convert not found: only the scalable icon is installed (Debian: librsvg2-bin)")
endif()

tamsel_man_page(tamsel "a to-do list with clients, schedules by SMS, notes and a whiteboard" "--help" app
    TAMSEL_APP_MAN_PAGE)
tamsel_package_docs(app tamsel TAMSEL_APP_CHANGELOG)
add_custom_target(tamsel_app_files ALL DEPENDS ${TAMSEL_APP_GENERATED} ${TAMSEL_APP_MAN_PAGE} ${TAMSEL_APP_CHANGELOG})
