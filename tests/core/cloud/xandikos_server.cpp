// SPDX-License-Identifier: GPL-3.0-or-later
#include "xandikos_server.h"

#include "radicale_server.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tamsel::testing {

// Runs a Xandikos process for the lifetime of one object, using the port helpers declared in
// radicale_server.h. All options go on the command line, so no configuration is written. The
// constructor returns only when the port accepts a connection and throws if the child exits or the
// time runs out; the destructor stops the process and then deletes its folder.
XandikosServer::XandikosServer()
{
    char pattern[] = "/tmp/tamsel-xandikos-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("no temporary folder for Xandikos");
    m_folder = pattern;
    m_port = freeLoopbackPort();
    // The log lies beside the data folder, not inside it, so it stays out of the served
    // collections.
    m_pid = startProgram("/usr/bin/xandikos",
                         {"--defaults", "-d", folder().string(), "-l", "127.0.0.1", "-p", std::to_string(m_port)},
                         (m_folder / "xandikos.log").string());
    if (m_pid < 0)
        throw std::runtime_error("could not start /usr/bin/xandikos");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!acceptsOnLoopback(m_port)) {
        int status = 0;
        // A returned pid means the child has ended and been reaped.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("Xandikos ended at start: " + readBytes(m_folder / "xandikos.log"));
        }
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("Xandikos did not answer on port " + std::to_string(m_port));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

XandikosServer::~XandikosServer()
{
    stopProgram(m_pid);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string XandikosServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

} // namespace tamsel::testing
