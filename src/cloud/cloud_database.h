// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/cloud_record.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamsel::cloud {

/// The account state of the database's user.
enum class AccountStatus : int
{
    CouldNotDetermine = 0,
    Available = 1,
    Restricted = 2,
    NoAccount = 3,
};

/// Error codes every backend uses alike, so that the sync can tell how far a failure reaches.
inline constexpr const char* kNetworkFailure = "NETWORK_FAILURE"; ///< no connection, or it broke
inline constexpr const char* kTimeout = "TIMEOUT";                ///< no answer within the request time-out
inline constexpr const char* kThrottled = "THROTTLED";            ///< the service asked to wait (HTTP 429)
inline constexpr const char* kTryAgainLater = "TRY_AGAIN_LATER";  ///< the service is busy (HTTP 503)
inline constexpr const char* kAuthenticationRequired = "AUTHENTICATION_REQUIRED"; ///< nobody is signed in
inline constexpr const char* kAuthenticationFailed = "AUTHENTICATION_FAILED";     ///< credentials refused
inline constexpr const char* kNotConfigured = "NOT_CONFIGURED";                   ///< the settings cannot be used
inline constexpr const char* kLibraryMissing = "LIBRARY_MISSING"; ///< a library the backend needs is not installed
inline constexpr const char* kNotSent = "NOT_SENT"; ///< a request of a batch never sent: the batch stopped first
/// The server sent the request on to another server (or handed out an address there), which the
/// credentials do not go to: nothing was sent there.
inline constexpr const char* kForeignAddress = "FOREIGN_ADDRESS";
inline constexpr const char* kAnswerTooLarge = "ANSWER_TOO_LARGE"; ///< an answer longer than its kind ever is
/// A paged listing that did not end: a marker handed out again, or more pages or time than any
/// real listing takes.
inline constexpr const char* kEndlessListing = "ENDLESS_LISTING";

/// How often a backend waits as a throttling answer asks before it gives up on the request.
inline constexpr int kMaxThrottleWaits = 3;

/// Why a request failed: a short code (the constants above, or the service's own: "NOT_FOUND",
/// "CONFLICT", ...) and a human-readable reason. Neither ever holds a token.
struct CloudError
{
    CloudError() = default;
    CloudError(std::string code, std::string message, std::optional<std::chrono::milliseconds> retryAfter = {})
        : code(std::move(code)), message(std::move(message)), retryAfter(retryAfter)
    {
    }

    std::string code;
    std::string message;
    /// The wait the service asked for before another try (a throttling answer), when it named one.
    std::optional<std::chrono::milliseconds> retryAfter;
};

/// Whether the failure leaves the database out of reach for the rest of a run, so that sending more
/// requests would only fail again or wait out more time-outs: no connection, a time-out, throttling
/// that went on after the allowed waits, nobody signed in, unusable credentials or settings, or a
/// server that sends elsewhere, answers without bound or lists without end.
bool endsRun(const CloudError& error);

/// The error on one line: "CODE (message)", or the code alone; a missing library's message alone,
/// since it already says what to install.
std::string describeError(const CloudError& error);

struct AccountAnswer
{
    AccountStatus status = AccountStatus::CouldNotDetermine;
    std::optional<CloudError> error;
};

struct QueryAnswer
{
    std::vector<CloudRecord> records;
    std::optional<CloudError> error;
};

struct SaveAnswer
{
    CloudRecord record; ///< the stored copy (with its new change tag) on success
    std::optional<CloudError> error;
};

/// The answer to a batch of saves: one answer per record, in the order of the records. Once a
/// failure ends the batch (see `endsRun`), the records not yet sent answer with `kNotSent` and
/// `error` holds that failure.
struct SaveBatchAnswer
{
    std::vector<SaveAnswer> saves;
    std::optional<CloudError> error;
};

struct DeleteAnswer
{
    std::optional<CloudError> error;
};

/// The user's private cloud database, as narrow as the sync operations need it. Every request
/// returns at once; its handler is called exactly once, on a thread of the backend (never the
/// caller's), in any order relative to other requests; only a batch of no keys or no records may
/// answer at once on the caller's thread. A backend may be released while requests
/// are outstanding: they still answer.
///
/// Every request is bounded by the backend's request time-out, and a throttled request waits as
/// the service asks at most `kMaxThrottleWaits` times before it answers with the throttling error.
class CloudDatabase
{
public:
    using AccountHandler = std::function<void(AccountAnswer)>;
    using QueryHandler = std::function<void(QueryAnswer)>;
    using SaveHandler = std::function<void(SaveAnswer)>;
    using SaveBatchHandler = std::function<void(SaveBatchAnswer)>;
    using DeleteHandler = std::function<void(DeleteAnswer)>;

    virtual ~CloudDatabase() = default;

    /// What the database is, for the trace ("local database /path", "CloudKit iCloud.x development").
    virtual std::string describe() const = 0;

    /// Whether a user is signed in and the database reachable.
    virtual void accountStatus(AccountHandler handler) = 0;
    /// The records of the type whose field "key" is the given text.
    virtual void queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler) = 0;
    /// Every record of the type.
    virtual void queryAll(const std::string& recordType, QueryHandler handler) = 0;
    /// Saves a record: a record without a change tag is created under its name, one with a change
    /// tag replaces the stored copy of that version (all its fields).
    virtual void save(CloudRecord record, SaveHandler handler) = 0;
    /// Deletes the record of that name.
    virtual void deleteRecord(const std::string& recordName, DeleteHandler handler) = 0;

    /// The records of the type whose field "key" is any of the keys, in one answer; an error when
    /// any part of the lookup failed (the records are then empty). A backend that can ask for many
    /// keys at once overrides this; the default sends one `queryByKey` per key, all at once.
    virtual void queryByKeys(const std::string& recordType, std::vector<std::string> keys, QueryHandler handler);
    /// Saves the records as `save` does, each on its own (one failing does not undo the others),
    /// and answers once for all of them. A backend that can send many at once, or in one
    /// transaction, overrides this and stops at the first failure that ends the run; the default
    /// sends one `save` per record, all at once, and never stops early.
    virtual void saveBatch(std::vector<CloudRecord> records, SaveBatchHandler handler);
};

} // namespace tamsel::cloud
