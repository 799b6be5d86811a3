# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program and writes its standard output to a file, failing the build when it fails:
#   cmake -DPROGRAM=... -DARGS="a;b" -DOUTPUT=... -P run_to_file.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT}.tmp)
    message(FATAL_ERROR "${PROGRAM} ${ARGS} failed: ${status}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
