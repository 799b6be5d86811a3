# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a manual page from a program's own --help and --version with help2man, so that the page
# always says what the program says:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DHELP_OPTION=... -DNAME=... [-DINCLUDE=extra.h2m] -DOUTPUT=page.1
#         -P make_man_page.cmake
# INCLUDE is a help2man include file with sections the help has no place for (SEE ALSO).
# The help's "Exit status:" heading becomes a section of its own (help2man knows Files, Environment
# and Examples but not that one). The page is written compressed when OUTPUT ends in .gz.
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
set(include_option "")
if(INCLUDE)
    set(include_option --include=${INCLUDE})
endif()
execute_process(
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --help-option=${HELP_OPTION} --version-option=--version
            --name=${NAME} --section=1 ${include_option} --output=${page}.tmp ${PROGRAM}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man ${PROGRAM} failed: ${status}")
endif()
file(READ ${page}.tmp text)
file(REMOVE ${page}.tmp)
string(REPLACE ".SS \"Exit status:\"" ".SH \"EXIT STATUS\"" text "${text}")
# The page's date in the ISO form mandoc reads (help2man writes "January 2027"); SOURCE_DATE_EPOCH,
# when set, gives it for a reproducible build.
string(TIMESTAMP today "%Y-%m-%d" UTC)
string(REGEX REPLACE "(\\.TH [^\n]*\"1\" )\"[^\"]*\"" "\\1\"${today}\"" text "${text}")
if(NOT text MATCHES "\\.SH OPTIONS|\\.SS \"Options:\"|\\.SS \"Global options:\"")
    message(FATAL_ERROR "help2man found no options in the help of ${PROGRAM}")
endif()
file(WRITE ${page}.raw "${text}")
# Overlong input lines folded, for mandoc -Tlint (fold_man_page.awk says how).
execute_process(COMMAND awk -f ${CMAKE_CURRENT_LIST_DIR}/fold_man_page.awk ${page}.raw OUTPUT_FILE ${page}
    RESULT_VARIABLE status)
file(REMOVE ${page}.raw)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "folding the lines of ${page} failed: ${status}")
endif()
if(NOT page STREQUAL OUTPUT)
    execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${page} failed: ${status}")
    endif()
endif()
