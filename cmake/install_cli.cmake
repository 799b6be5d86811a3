# SPDX-License-Identifier: GPL-3.0-or-later
# Installing tamsel-cli (the "cli" component, the tamsel-cli package): the program, its manual page
# and its shell completions, the last two made at build time from the program itself so that they
# never say something the program does not. Used by the full and the core-only build.
include(GNUInstallDirs)

set(TAMSEL_GENERATED_SHARE ${CMAKE_BINARY_DIR}/share)
# Debian's zsh reads vendor completions from here; other systems may want share/zsh/site-functions.
set(TAMSEL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
    CACHE STRING "Where the zsh completion is installed, relative to the prefix")

install(TARGETS tamsel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)

set(TAMSEL_CLI_COMPLETIONS
    bash ${TAMSEL_GENERATED_SHARE}/bash-completion/completions/tamsel-cli ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    zsh ${TAMSEL_GENERATED_SHARE}/zsh/_tamsel-cli ${TAMSEL_ZSH_COMPLETION_DIR}
    fish ${TAMSEL_GENERATED_SHARE}/fish/tamsel-cli.fish ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
set(TAMSEL_CLI_GENERATED "")
while(TAMSEL_CLI_COMPLETIONS)
    list(POP_FRONT TAMSEL_CLI_COMPLETIONS shell file destination)
    get_filename_component(dir ${file} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    add_custom_command(OUTPUT ${file}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tamsel-cli> "-DARGS=completion;${shell}" -DOUTPUT=${file}
                -P ${CMAKE_SOURCE_DIR}/cmake/run_to_file.cmake
        DEPENDS tamsel-cli ${CMAKE_SOURCE_DIR}/cmake/run_to_file.cmake
        COMMENT "Generating the ${shell} completion of tamsel-cli" VERBATIM)
    install(FILES ${file} DESTINATION ${destination} COMPONENT cli)
    list(APPEND TAMSEL_CLI_GENERATED ${file})
endwhile()

# Manual pages: `tamsel_man_page(TARGET NAME HELP_OPTION COMPONENT)` makes share/man/TARGET.1.gz.
find_program(TAMSEL_HELP2MAN help2man)
if(NOT TAMSEL_HELP2MAN)
    message(WARNING "help2man not found: no manual pages are made or installed (Debian: help2man)")
endif()
function(tamsel_man_page target name help_option component out_var)
    if(NOT TAMSEL_HELP2MAN)
        return()
    endif()
    set(page ${TAMSEL_GENERATED_SHARE}/man/man1/${target}.1.gz)
    file(MAKE_DIRECTORY ${TAMSEL_GENERATED_SHARE}/man/man1)
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${TAMSEL_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${target}>
                "-DHELP_OPTION=${help_option}" "-DNAME=${name}" -DOUTPUT=${page}
                -DINCLUDE=${CMAKE_SOURCE_DIR}/resources/man/${target}.h2m
                -P ${CMAKE_SOURCE_DIR}/cmake/make_man_page.cmake
        DEPENDS ${target} ${CMAKE_SOURCE_DIR}/cmake/make_man_page.cmake ${CMAKE_SOURCE_DIR}/cmake/fold_man_page.awk
                ${CMAKE_SOURCE_DIR}/resources/man/${target}.h2m
        COMMENT "Generating the manual page ${target}(1)" VERBATIM)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
    set(${out_var} ${page} PARENT_SCOPE)
endfunction()

tamsel_man_page(tamsel-cli "work on Tamsel's task list, contacts and schedules from scripts" "help --all" cli
    TAMSEL_CLI_MAN_PAGE)

# Each package's copyright file and changelog in its own documentation folder, where Debian policy
# puts them: `tamsel_package_docs(COMPONENT PACKAGE OUT_VAR)`.
function(tamsel_package_docs component package out_var)
    set(dir ${TAMSEL_GENERATED_SHARE}/doc/${package})
    file(MAKE_DIRECTORY ${dir})
    add_custom_command(OUTPUT ${dir}/changelog.gz
        COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/resources/debian/changelog > ${dir}/changelog.gz
        DEPENDS ${CMAKE_SOURCE_DIR}/resources/debian/changelog VERBATIM)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright ${dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    set(${out_var} ${dir}/changelog.gz PARENT_SCOPE)
endfunction()
tamsel_package_docs(cli tamsel-cli TAMSEL_CLI_CHANGELOG)
add_custom_target(tamsel_cli_docs ALL DEPENDS ${TAMSEL_CLI_GENERATED} ${TAMSEL_CLI_MAN_PAGE} ${TAMSEL_CLI_CHANGELOG})

# `cmake --build build --target uninstall` removes what the last `cmake --install` of this build
# folder put in place (its install_manifest.txt), and the folders that leaves empty.
if(NOT TARGET uninstall)
    add_custom_target(uninstall
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
                -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
        COMMENT "Removing the installed files" VERBATIM)
endif()
