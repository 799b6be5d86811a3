# Unity builds: the libraries and test binaries compile their sources in batches, so that the
# heavy headers (Qt, GoogleTest, nlohmann/json) are parsed once per batch instead of once per file.
# tamsel-cli stays out: each of its files registers its commands through objects of the same
# names in an anonymous namespace. Included once the targets exist, for the core and again for
# the screens.
option(TAMSEL_UNITY "Compile the libraries and test binaries as unity builds" ON)
# Files whose file-local helpers share a name with another file's (toQColor, day, ...) compile on
# their own. A new clash shows as a redefinition or an ambiguous call in a Unity/unity_N_cxx.cxx
# file: rename the helper, or add its file here.
set(TAMSEL_UNITY_ALONE
    src/cloud/http_client.cpp
    src/ui/whiteboard/board_line.cpp
    src/ui/whiteboard/view_controller_whiteboard.cpp
    tests/core/cloud/cloudkit_database_test.cpp
    tests/core/model/task_views_test.cpp
    tests/core/messaging/schedule_run_test.cpp
    tests/core/cli/history_commands_test.cpp
    tests/ui/main/interchange_actions_test.cpp)
foreach(f IN LISTS TAMSEL_UNITY_ALONE)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
foreach(target tamsel_core core_tests tamsel_ui ui_tests)
    if(TARGET ${target})
        set_target_properties(${target} PROPERTIES UNITY_BUILD ${TAMSEL_UNITY})
    endif()
endforeach()
