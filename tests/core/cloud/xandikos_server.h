// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tamsel::testing {

/// A second real CalDAV server for the tests: Xandikos (Debian's `xandikos`) on a free loopback port,
/// its collections in a fresh temporary folder, kept in git (every write a commit). It serves
/// without authentication; the credentials a client sends are ignored. Started by the constructor,
/// which waits until it answers, stopped by the destructor; throws when it cannot be started.
class XandikosServer
{
public:
    XandikosServer();
    ~XandikosServer();
    XandikosServer(const XandikosServer&) = delete;
    XandikosServer& operator=(const XandikosServer&) = delete;

    /// "http://127.0.0.1:PORT/"
    std::string address() const;
    /// Where the server keeps its collections.
    std::filesystem::path folder() const { return m_folder / "data"; }

    /// The user the default layout serves, and the folder its calendars go in.
    static constexpr const char* kUser = "user";
    static constexpr const char* kCalendars = "user/calendars/";

private:
    std::filesystem::path m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace tamsel::testing
