// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_environment.h"

#include "model/task_manager.h"
#include "platform/services.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tamsel::testing {

namespace {
// Holds the one Environment that the tests of a process share, and rebuilds it at each reset.
// resetEnvironment makes a new home folder, points the environment variables at it and then
// installs new platform services, some of them built on its folders. Paths taken from
// environment() before a reset belong to the earlier home.
Environment g_env;
fs::path g_root;
int g_counter = 0;
} // namespace

Environment& resetEnvironment()
{
    // The root is made once per process; later resets only add to it: home1, home2 and so on.
    if (g_root.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "tamsel-test-XXXXXX").string();
        g_root = ::mkdtemp(tmpl.data());
    }
    g_env = Environment{};
    g_env.home = g_root / ("home" + std::to_string(++g_counter));
    fs::create_directories(g_env.home / "Documents");
    ::setenv("HOME", g_env.home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_env.home / ".local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_env.home / ".config").c_str(), 1);
    ::setenv("TZ", "America/New_York", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    g_env.documents = g_env.home / "Documents";
    g_env.dataDir = g_env.home / ".local/share/tamsel";
    g_env.configDir = g_env.home / ".config/tamsel";
    fs::create_directories(g_env.dataDir);
    fs::create_directories(g_env.configDir);

    // The clock and the main thread stay reachable through g_env, so a test holds the same objects
    // as the platform.
    g_env.clock = std::make_shared<platform::FixedClock>(kTestNow);
    g_env.mainThread = std::make_shared<platform::ManualMainThread>();
    platform::setClock(g_env.clock);
    platform::setMainThread(g_env.mainThread);
    platform::setCalendar(std::make_shared<platform::Calendar>("America/New_York", "en_US"));
    platform::setSettings(std::make_shared<platform::Settings>(g_env.configDir / "settings.json"));
    platform::setNotifications(std::make_shared<platform::NotificationCenter>());
    platform::setCredentialStore(std::make_shared<platform::MemoryCredentialStore>());
    taskManager() = TaskManager{};
    return g_env;
}

Environment& environment()
{
    return g_env;
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that did not open adds nothing to the stream, which gives the empty string.
    s << in.rdbuf();
    return s.str();
}

} // namespace tamsel::testing
