#pragma once

#include "cloud/cloud_database.h"
#include "cloud/cloud_settings.h"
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
/// one modify request (200 each). No token ever reaches a log line.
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
    // On the worker thread.
    Response perform(const std::string& operation, const nlohmann::json* body, bool withUser);
    Response performOnce(const std::string& operation, const nlohmann::json* body, bool withUser);
    /// Pages through one query (a filter, or none for every record), appending to `records`.
    std::optional<CloudError> query(const nlohmann::json& query, std::vector<CloudRecord>& records);
    std::optional<CloudError> modify(const nlohmann::json& operation, CloudRecord* result);
    /// Sends the operations in one modify request (again for those the service throttles) and
    /// fills one answer per operation; the error when the request as a whole failed.
    std::optional<CloudError> modifyMany(const std::vector<nlohmann::json>& operations,
                                         std::vector<SaveAnswer>& answers);

    CloudKitSettings m_settings;
    std::string m_configError;
    SerialWorker m_worker; // last, so it stops before the rest goes
};

/// The web auth token in what the user pasted or what the sign-in callback received: a request
/// line or address holding "ckWebAuthToken=…" (URL-decoded), or the bare token. Nothing when
/// there is none.
std::optional<std::string> webAuthTokenFrom(const std::string& text);

/// The wait an HTTP Retry-After value asks for: a number of seconds, or an HTTP date (the wait
/// until then, from `now`, seconds since 1970). Nothing for a value that is neither.
std::optional<std::chrono::milliseconds> retryAfterFrom(const std::string& value, double now);

} // namespace tamsel::cloud
