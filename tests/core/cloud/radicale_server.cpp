// SPDX-License-Identifier: GPL-3.0-or-later
#include "radicale_server.h"

#include "support/run_program.h"
#include "support/test_environment.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace tamsel::testing {

// Runs a Radicale process for the lifetime of one object and supplies the loopback port helpers
// this needs. The constructor makes a temporary folder, picks a port and writes the user list and
// configuration before it starts the program, because the configuration names that port. It then
// polls the port until a connection succeeds, the child exits or the time runs out. The destructor
// stops the process first and then deletes the folder.
int freeLoopbackPort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is still zero here, which lets bind choose one; getsockname then writes the chosen
    // number back into the same struct.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s >= 0)
            ::close(s);
        throw std::runtime_error("no free loopback port");
    }
    ::close(s);
    return ntohs(a.sin_port);
}

bool acceptsOnLoopback(int port)
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // Success shows only that something is listening: the connection is closed again without a
    // request being sent.
    bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0)
        ::close(s);
    return ok;
}

RadicaleServer::RadicaleServer()
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tamsel-radicale-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("no temporary folder for Radicale");
    m_folder = pattern;
    m_port = freeLoopbackPort();
    writeBytes(m_folder / "users",
               std::string(kUser) + ":" + kPassword + "\n" + kOtherUser + ":" + kOtherPassword + "\n");
    writeBytes(m_folder / "config", "[server]\nhosts = 127.0.0.1:" + std::to_string(m_port) +
                                        "\n"
                                        "[auth]\ntype = htpasswd\nhtpasswd_filename = " +
                                        (m_folder / "users").string() +
                                        "\nhtpasswd_encryption = plain\n"
                                        "[rights]\ntype = owner_only\n"
                                        "[storage]\nfilesystem_folder = " +
                                        (m_folder / "collections").string() +
                                        "\n"
                                        "[logging]\nlevel = warning\n");

    m_pid = startProgram(kSystemPython, {"-m", "radicale", "--config", (m_folder / "config").string()},
                         (m_folder / "radicale.log").string());
    if (m_pid < 0)
        throw std::runtime_error(std::string("could not start Radicale with ") + kSystemPython);

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!acceptsOnLoopback(m_port)) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs. Getting the pid back means it has
        // ended and been reaped, so the number is dropped.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("Radicale ended at start: " + readBytes(m_folder / "radicale.log"));
        }
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("Radicale did not answer on port " + std::to_string(m_port));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

RadicaleServer::~RadicaleServer()
{
    stopProgram(m_pid);
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string RadicaleServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

} // namespace tamsel::testing
