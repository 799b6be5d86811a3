// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace tamsel::testing {

namespace {

// Runs a small HTTP server on a loopback port for tests, with one background thread that handles
// connections in turn. For each connection the thread reads and parses a request, stores a copy
// under the mutex, then calls the handler with a callback that sends raw bytes, and closes the
// connection when the handler returns. The handler therefore has to write the status line and
// headers itself, for which the answer helpers supply the framing. Stopping sets a flag that both
// the accept loop and the callback check.
std::string lowerCase(std::string s)
{
    // The cast matters because std::tolower is undefined for negative char values other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s)
{
    auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The head, then as much body as it announces; false when the client sent no whole head.
bool readRequest(int c, LoopbackHttpServer::Request& request)
{
    std::string in;
    char buf[8192];
    ssize_t n = 0;
    // The head may arrive in several pieces, and the last read may already hold part of the body.
    while (in.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buf, sizeof buf)) > 0)
        in.append(buf, static_cast<size_t>(n));
    const size_t head = in.find("\r\n\r\n");
    if (head == std::string::npos)
        return false;
    size_t lineEnd = in.find("\r\n");
    const std::string requestLine = in.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = requestLine.find(' ', sp1 + 1);
    request.method = requestLine.substr(0, sp1);
    // For "GET /a HTTP/1.1", sp1 is 3 and sp2 is 6, so the target is the 2 characters from index
    // 4, "/a".
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    // The last header line ends at head itself, so every search for a line end succeeds; with no
    // headers, at starts beyond head and the loop is skipped.
    for (size_t at = lineEnd + 2; at < head;) {
        const size_t end = in.find("\r\n", at);
        const std::string line = in.substr(at, end - at);
        // Splitting at the first colon keeps later ones in the value; a repeated name replaces the
        // earlier value.
        if (auto colon = line.find(':'); colon != std::string::npos)
            request.headers[lowerCase(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
        at = end + 2;
    }
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
        length = std::stoul(it->second);
    // The 4 is the blank line's "\r\n\r\n": with head at 40 and a length of 10, reading goes on to
    // 54 bytes. A client that closes early leaves a shorter body.
    while (in.size() < head + 4 + length && (n = ::read(c, buf, sizeof buf)) > 0)
        in.append(buf, static_cast<size_t>(n));
    request.body = in.substr(head + 4, length);
    return true;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler))
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is left at 0 in the bind, so the system picks a free one, and getsockname fetches
    // it.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no loopback socket");
    m_port = ntohs(a.sin_port);
    // Started last, since the thread uses the listening socket at once.
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Set before the shutdown, so that the thread finds the flag up once accept4 is woken.
    m_stop = true;
    ::shutdown(m_socket, SHUT_RDWR);
    ::close(m_socket);
    m_thread.join();
}

std::string LoopbackHttpServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Each header line passed in must bring its own "\r\n".
std::string LoopbackHttpServer::answer(const std::string& statusLine, const std::string& headerLines,
                                       const std::string& body)
{
    return "HTTP/1.1 " + statusLine + "\r\n" + headerLines + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void LoopbackHttpServer::endlessChunks(const Write& write, const std::string& statusLine,
                                       const std::string& headerLines, const std::string& chunk)
{
    char size[32];
    // Chunk sizes are hexadecimal: 26 bytes give "1a". The chunk must not be empty, as size 0
    // marks the end of a chunked body.
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    const std::string framed = size + chunk + "\r\n";
    if (!write("HTTP/1.1 " + statusLine + "\r\n" + headerLines + "Transfer-Encoding: chunked\r\n\r\n"))
        return;
    while (write(framed)) {
    }
}

void LoopbackHttpServer::serve()
{
    while (!m_stop) {
        const int c = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            return;
        Request request;
        if (readRequest(c, request)) {
            {
                // The lock is released before the handler runs, so a slow answer doesn't block
                // requests().
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            const Write write = [this, c](std::string_view data) {
                while (!data.empty()) {
                    if (m_stop)
                        return false;
                    // A client that stops reading is waited for a little at a time, so that the
                    // server still notices when it is told to stop.
                    pollfd p{c, POLLOUT, 0};
                    if (::poll(&p, 1, 100) <= 0)
                        continue;
                    // MSG_NOSIGNAL turns a closed connection into an error return instead of a
                    // SIGPIPE; send may also take only part of the data, hence the loop.
                    const ssize_t n = ::send(c, data.data(), data.size(), MSG_NOSIGNAL);
                    if (n <= 0)
                        return false;
                    data.remove_prefix(static_cast<size_t>(n));
                }
                return true;
            };
            m_handler(request, write);
        }
        ::close(c);
    }
}

} // namespace tamsel::testing
