// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tamsel::testing {

/// A loopback HTTP server speaking the CloudKit web services endpoints the cloud database uses
/// (users/current, records/query, records/modify) over one private database in memory. It checks
/// the API token and the user's web auth token, rotates the web auth token on every answer, pages
/// query answers with continuation markers, and can be told to fail or stall requests.
class FakeCloudKitServer
{
public:
    FakeCloudKitServer();
    ~FakeCloudKitServer();

    /// "http://127.0.0.1:<port>"
    std::string address() const;

    // Settings of the fake service.
    std::string container = "iCloud.com.example.tamsel";
    std::string environment = "development";
    std::string apiToken = "api+token/with=odd chars";
    std::string redirectUrl = "https://idmsa.example.com/signin?x=1";
    std::size_t pageSize = 200;

    /// Changes the container the service answers for while it runs: under the lock the request
    /// handler reads it with, since the programs that send requests are started after the change.
    void setContainer(const std::string& name);

    /// Signs the user in: this token is accepted (once; each answer hands out its successor).
    void signIn(const std::string& token);
    std::string currentToken() const;

    /// Makes the next request to `operation` ("users/current", "records/query", "records/modify")
    /// answer with this HTTP status and server error code.
    void failNext(const std::string& operation, int status, const std::string& code);
    /// Makes every answer wait this long first.
    std::atomic<int> delayMs{0};
    /// When not negative: requests after this many are read and not answered (the client's
    /// time-out ends them) until it is set back to -1. The server takes one request at a time, so
    /// later requests wait behind a silent one and arrive only once it is let go.
    std::atomic<int> silentAfter{-1};
    /// The time the server has spent handling requests (after any delay or silence), in seconds.
    double handlingSeconds() const { return static_cast<double>(m_handlingMicros.load()) / 1e6; }
    /// When the first request left unanswered arrived (the epoch of the clock when none has).
    std::chrono::steady_clock::time_point silencedAt() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_silencedAt.load()));
    }
    /// Requests that reached the server, the unanswered ones included.
    int arrived() const { return m_arrived.load(); }

    /// How a throttled request is answered: HTTP 429 (THROTTLED) or 503 (TRY_AGAIN_LATER), with
    /// the wait in the body's `retryAfter` (seconds; none when negative) or, with `header`, in a
    /// Retry-After header and no body.
    struct Throttle
    {
        int status = 429;
        double retryAfterSeconds = 0.05;
        bool header = false;
        std::string retryAfterHeader = "0";
    };
    /// Makes the next `count` requests to `operation` answer as throttled.
    void throttleNext(const std::string& operation, int count, const Throttle& how);
    /// Makes the next `count` operations of modify requests answer THROTTLED with this
    /// `retryAfter` (seconds) within an otherwise successful answer.
    void throttleOperations(int count, double retryAfterSeconds);

    struct Seen
    {
        std::string operation;
        std::string apiToken;     ///< as decoded by the server
        std::string webAuthToken; ///< as decoded by the server
        nlohmann::json body;
    };
    std::vector<Seen> requests() const;
    std::vector<Seen> requestsTo(const std::string& operation) const;
    /// The stored records, in the order they were created.
    std::vector<nlohmann::json> records() const;
    void putRecord(nlohmann::json record);

private:
    void handle(const httplib::Request& req, httplib::Response& res, const std::string& op);
    nlohmann::json query(const nlohmann::json& body);
    nlohmann::json modify(const nlohmann::json& body, int& status);

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::string m_token;
    int m_rotation = 0;
    int m_tag = 0;
    std::map<std::string, std::pair<int, std::string>> m_failures;
    std::map<std::string, std::pair<int, Throttle>> m_throttles;
    int m_throttledOperations = 0;
    double m_operationRetryAfter = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_arrived{0};
    std::atomic<long long> m_handlingMicros{0};
    std::atomic<std::int64_t> m_silencedAt{0};
    std::vector<Seen> m_seen;
    std::vector<nlohmann::json> m_records;
    std::unordered_map<std::string, std::size_t> m_index; ///< record name to its place in m_records
    void reindex();
};

} // namespace tamsel::testing
