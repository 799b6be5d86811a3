// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/paths.h"

#include "platform/file_io.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace tamsel::platform {

namespace {
std::optional<fs::path> home()
{
    const char* h = std::getenv("HOME");
    if (!h || !*h)
        return std::nullopt;
    return fs::path(h);
}

fs::path xdgDir(const char* variable, const char* fallbackUnderHome)
{
    const char* v = std::getenv(variable);
    // An empty or relative value counts as unset, so it cannot tie the folder to the working
    // directory.
    if (v && *v && fs::path(v).is_absolute())
        return fs::path(v);
    auto h = home();
    return (h ? *h : fs::temp_directory_path()) / fallbackUnderHome;
}

fs::path ensured(fs::path dir)
{
    // A failure is dropped: the path comes back even if the folder could not be made, and the
    // caller finds out on using it.
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

// The folders of contacts, settings and the cloud copy: nobody else's to look into, whatever the
// umask.
fs::path ensuredPrivate(fs::path dir)
{
    makePrivateFolder(dir);
    return dir;
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs, the file `xdg-user-dir` itself reads:
// a line XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path.
std::optional<fs::path> userDirsDocuments(const fs::path& homeDir)
{
    std::ifstream in(xdgDir("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // For $HOME/Documents, substr(5) leaves /Documents; relative_path() strips the slash,
        // since joining an absolute path would replace homeDir.
        if (value.rfind("$HOME", 0) == 0)
            return homeDir / fs::path(value.substr(5)).relative_path();
        // Any other relative value is passed over and the search goes on to later lines.
        if (fs::path(value).is_absolute())
            return fs::path(value);
    }
    return std::nullopt;
}
} // namespace

std::optional<fs::path> documentsDir()
{
    auto h = home();
    if (!h)
        return std::nullopt;
    fs::path dir = userDirsDocuments(*h).value_or(*h / "Documents");
    // A documents folder the desktop reports as the home folder itself is still a folder we can use.
    return ensured(dir);
}

fs::path dataDir()
{
    return ensuredPrivate(xdgDir("XDG_DATA_HOME", ".local/share") / "tamsel");
}

fs::path configDir()
{
    return ensuredPrivate(xdgDir("XDG_CONFIG_HOME", ".config") / "tamsel");
}

} // namespace tamsel::platform
