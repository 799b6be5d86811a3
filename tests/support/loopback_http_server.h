// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tamsel::testing {

/// A loopback HTTP server for hostile answers: each request (one per connection) goes to a handler
/// that writes whatever it likes, as slowly or endlessly as it likes, and every request is kept
/// as it arrived. Requests are taken one at a time, on the server's own thread.
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string target;                         ///< as sent, still percent-encoded
        std::map<std::string, std::string> headers; ///< names in lower case
        std::string body;
        std::string header(const std::string& lowerCaseName) const
        {
            auto it = headers.find(lowerCaseName);
            return it == headers.end() ? std::string() : it->second;
        }
    };
    /// Writes to the client; false once the client has gone (or the server is stopping).
    using Write = std::function<bool(std::string_view)>;
    using Handler = std::function<void(const Request&, const Write&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    /// "http://127.0.0.1:<port>"
    std::string address() const;
    std::vector<Request> requests() const;

    /// A whole answer with a Content-Length.
    static std::string answer(const std::string& statusLine, const std::string& headerLines,
                              const std::string& body = "");
    /// Answers with this head and then an endless chunked body of `chunk` repeated, until the
    /// client goes away.
    static void endlessChunks(const Write& write, const std::string& statusLine, const std::string& headerLines,
                              const std::string& chunk);

private:
    void serve();

    Handler m_handler;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

} // namespace tamsel::testing
