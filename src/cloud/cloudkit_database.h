// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/cloud_database.h"
#include "cloud/cloud_settings.h"
#include "cloud/http_client.h"
#include "cloud/serial_worker.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::cloud {

/// The user's private database in CloudKit, through its web services (HTTPS and JSON, libcurl).
/// The container, environment and server come from the settings; the API token and the user's web
/// auth token from the credential store, where each answer's rotated web auth token replaces the
/// old one. Requests run one after another on a worker thread, each with a connect and an overall
/// time-out, and answer there. A throttled request (THROTTLED or TRY_AGAIN_LATER, HTTP 429 or 503)
/// waits as the answer's `retryAfter` or Retry-After asks and is sent again, at most
/// `kMaxThrottleWaits` times; nothing else is retried. Many keys go in one query and many saves in
/// one modify request (200 each). No token ever reaches a log line. An answer that sends the
/// request elsewhere is never followed (the tokens travel in the address); every answer body has a
/// cap (`kPageAnswerBytes` for pages of records) and every paged query the bounds of its settings.
class CloudKitDatabase : public CloudDatabase, public std::enable_shared_from_this<CloudKitDatabase>
{
public:
    explicit CloudKitDatabase(CloudKitSettings settings);
    ~CloudKitDatabase() override;

    std::string describe() const override;
    void accountStatus(AccountHandler handler) override;
    void queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler) override;
    void queryAll(const std::string& recordType, QueryHandler handler) override;
    void save(CloudRecord record, SaveHandler handler) override;
    void deleteRecord(const std::string& recordName, DeleteHandler handler) override;
    void queryByKeys(const std::string& recordType, std::vector<std::string> keys, QueryHandler handler) override;
    void saveBatch(std::vector<CloudRecord> records, SaveBatchHandler handler) override;

    /// The address of the service's sign-in page (asked of the service without a web auth token),
    /// or the error that kept the service from giving one. Answers on the worker thread.
    void
    signInAddress(std::function<void(std::optional<std::string> address, std::optional<CloudError> error)> handler);

    /// The user a web auth token signs in to, as the service names them.
    struct TokenUser
    {
        std::string recordName;
        std::string firstName;
        std::string lastName;
        std::string emailAddress;
        /// The token to keep: the service's successor of the one asked about, or that one.
        std::string token;
    };
    /// Asks the service whose the web auth token is, without keeping it: a sign-in that arrives
    /// from outside the program is shown to the user before it is kept. Answers on the worker thread.
    void userOfToken(std::string webAuthToken,
                     std::function<void(std::optional<TokenUser> user, std::optional<CloudError> error)> handler);

    /// Why the settings cannot be used ("" when they can): an unusable container identifier,
    /// environment or server address.
    static std::string checkSettings(const CloudKitSettings& settings);

private:
    struct Response
    {
        long status = 0;
        nlohmann::json body;
        std::optional<CloudError> error; ///< a transport failure or an error answer
    };
    /// Which web auth token a request carries: the kept one (rotated as answers hand out its
    /// successor), none, or a given one that is not kept (its successor is handed back instead).
    struct UserToken
    {
        bool withUser = true;
        const std::string* given = nullptr;
        std::string* successor = nullptr;
    };
    // On the worker thread.
    Response perform(const std::string& operation, const nlohmann::json* body, UserToken user);
    Response performOnce(const std::string& operation, const nlohmann::json* body, UserToken user);
    /// Pages through one query (a filter, or none for every record), appending to `records`.
    std::optional<CloudError> query(const nlohmann::json& query, std::vector<CloudRecord>& records);
    std::optional<CloudError> modify(const nlohmann::json& operation, CloudRecord* result);
    /// Sends the operations in one modify request (again for those the service throttles) and
    /// fills one answer per operation; the error when the request as a whole failed.
    std::optional<CloudError> modifyMany(const std::vector<nlohmann::json>& operations,
                                         std::vector<SaveAnswer>& answers);

    CloudKitSettings m_settings;
    std::string m_configError;
    HttpClient m_http;     // used on the worker thread only
    SerialWorker m_worker; // last, so it stops before the rest goes
};

/// The longest answer a page of records (a query's, or a modify's of 200 operations) may be: 200
/// task records of Tamsel's are some 200 KB, so this holds pages whose records average 160 KB.
inline constexpr std::size_t kPageAnswerBytes = std::size_t{32} << 20;

/// The web auth token in what the user pasted or what the sign-in callback received: a request
/// line or address holding "ckWebAuthToken=…" (URL-decoded), or the bare token. Nothing when
/// there is none.
std::optional<std::string> webAuthTokenFrom(const std::string& text);

/// The wait an HTTP Retry-After value asks for: a number of seconds, or an HTTP date (the wait
/// until then, from `now`, seconds since 1970). Nothing for a value that is neither.
std::optional<std::chrono::milliseconds> retryAfterFrom(const std::string& value, double now);

} // namespace tamsel::cloud
