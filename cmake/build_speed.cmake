# SPDX-License-Identifier: GPL-3.0-or-later
# Unity builds of the test binaries: their sources compile in batches, so that the heavy test
# headers (GoogleTest, Qt Test, nlohmann/json) are parsed once per batch instead of once per file.
# The libraries and tamsel-cli compile file by file: what a batch does to name lookup must never
# change what the programs do (a unity build of the core did: a cloud push timed out differently).
# Files whose file-local helpers share a name with another test file's (day, kList, ...) compile on
# their own. A new clash shows as a redefinition or an ambiguous call in a Unity/unity_N_cxx.cxx
# file: rename the helper, or add its file here. Included once the targets exist, for the core
# and again for the screens.
option(TAMSEL_UNITY "Compile the test binaries as unity builds" ON)
set(TAMSEL_UNITY_ALONE
    tests/core/cloud/cloudkit_database_test.cpp
    tests/core/model/task_views_test.cpp
    tests/core/messaging/schedule_run_test.cpp
    tests/core/cli/history_commands_test.cpp
    tests/ui/main/interchange_actions_test.cpp)
foreach(f IN LISTS TAMSEL_UNITY_ALONE)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
foreach(target core_tests ui_tests)
    if(TARGET ${target})
        set_target_properties(${target} PROPERTIES UNITY_BUILD ${TAMSEL_UNITY})
    endif()
endforeach()
