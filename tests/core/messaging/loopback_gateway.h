// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/log_capture.h"

// A loopback stand-in for the SMS gateway: an HTTP server on 127.0.0.1 that records every request
// and answers as a test asks (accepting, refusing, slowly or never), plus a log capture.

#include "platform/log.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tamsel::testing {

struct RecordedRequest
{
    std::string method;
    std::string target; ///< the request target as sent, still percent-encoded
    std::string authorization;
    std::string contentType;
    std::string body; ///< the exact body bytes
    std::string param(const std::string& name) const
    {
        httplib::Params params;
        httplib::detail::parse_query_text(body, params);
        auto it = params.find(name);
        return it == params.end() ? std::string("<absent>") : it->second;
    }
};

class LoopbackGateway
{
public:
    enum class Mode
    {
        Accept, ///< 201 with a Twilio-like XML body
        Refuse, ///< 400 with a <RestException>
        Slow,   ///< 201 after `slowDelay`
        Never   ///< holds the connection until the server stops
    };

    LoopbackGateway()
    {
        m_server.Post(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
        // One request per connection, so that stopping never waits on a client's idle keep-alive.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackGateway() { stop(); }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    void setMode(Mode mode)
    {
        std::lock_guard lock(m_mutex);
        m_mode = mode;
    }
    void setSlowDelay(std::chrono::milliseconds d)
    {
        std::lock_guard lock(m_mutex);
        m_slowDelay = d;
    }
    /// The gateway's own message in refusing answers.
    void setRefuseMessage(std::string message)
    {
        std::lock_guard lock(m_mutex);
        m_refuseMessage = std::move(message);
    }
    /// The body of accepting answers; the default is a small Twilio-like XML document.
    void setAcceptBody(std::string body)
    {
        std::lock_guard lock(m_mutex);
        m_acceptBody = std::move(body);
    }

    std::vector<RecordedRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }
    /// Waits until `n` requests have arrived (or a few seconds passed).
    bool waitFor(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, timeout, [&] { return m_requests.size() >= n; });
    }

private:
    void handle(const httplib::Request& req, httplib::Response& res)
    {
        Mode mode;
        std::chrono::milliseconds slow;
        std::string acceptBody;
        std::string refuseMessage;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back({req.method, req.target, req.get_header_value("Authorization"),
                                  req.get_header_value("Content-Type"), req.body});
            mode = m_mode;
            slow = m_slowDelay;
            acceptBody = m_acceptBody;
            refuseMessage = m_refuseMessage;
        }
        m_arrived.notify_all();
        if (mode == Mode::Slow) {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, slow, [&] { return m_released; });
        }
        if (mode == Mode::Never) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_released; });
            return;
        }
        if (mode == Mode::Refuse) {
            res.status = 400;
            res.set_content("<?xml version='1.0' encoding='UTF-8'?>\n<TwilioResponse><RestException><Code>21211</Code>"
                            "<Message>" +
                                refuseMessage +
                                "</Message>"
                                "<MoreInfo>https://www.twilio.com/docs/errors/21211</MoreInfo><Status>400</Status>"
                                "</RestException></TwilioResponse>",
                            "application/xml");
            return;
        }
        res.status = 201;
        res.set_content(acceptBody, "application/xml");
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::condition_variable m_wake;
    bool m_released = false;
    Mode m_mode = Mode::Accept;
    std::chrono::milliseconds m_slowDelay{2000};
    std::string m_refuseMessage = "The 'To' number  is not a valid phone number.";
    std::string m_acceptBody = "<?xml version='1.0' encoding='UTF-8'?>\n<TwilioResponse><SMSMessage><Sid>SM1</Sid>"
                               "<Status>queued</Status></SMSMessage></TwilioResponse>";
    std::vector<RecordedRequest> m_requests;
};

} // namespace tamsel::testing
