// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tamsel::testing {

/// A real CalDAV server for the tests: Radicale (Debian's `radicale`, run by the system Python) on a
/// free loopback port, with its collections in a fresh temporary folder and two users, "alice" and
/// "bob", in a plain htpasswd file. Started by the constructor, which waits until it answers, and
/// stopped by the destructor. Throws when the server cannot be started: the tests then fail, they
/// never pass without it.
class RadicaleServer
{
public:
    RadicaleServer();
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    /// "http://127.0.0.1:PORT/"
    std::string address() const;
    int port() const { return m_port; }
    /// Where the server keeps its collections (a folder per user and collection).
    std::filesystem::path collections() const { return m_folder / "collections" / "collection-root"; }

    static constexpr const char* kUser = "alice";
    static constexpr const char* kPassword = "s3cret|pass^word";
    static constexpr const char* kOtherUser = "bob";
    static constexpr const char* kOtherPassword = "bobs-password";

private:
    std::filesystem::path m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
};

/// A port the system has just handed out on loopback, free again once the socket is closed.
int freeLoopbackPort();
/// Whether something accepts connections on the loopback port.
bool acceptsOnLoopback(int port);

/// The Python interpreter that has Debian's radicale and caldav modules.
inline constexpr const char* kSystemPython = "/usr/bin/python3";

} // namespace tamsel::testing
