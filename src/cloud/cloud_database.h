#pragma once

#include "cloud/cloud_record.h"

#include <functional>
#include <optional>
#include <string>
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

/// Why a request failed: a short code ("AUTHENTICATION_REQUIRED", "NETWORK_FAILURE", "NOT_FOUND",
/// ...) and a human-readable reason. Neither ever holds a token.
struct CloudError
{
    std::string code;
    std::string message;
};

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

struct DeleteAnswer
{
    std::optional<CloudError> error;
};

/// The user's private cloud database, as narrow as the sync operations need it. Every request
/// returns at once; its handler is called exactly once, on a thread of the backend (never the
/// caller's), in any order relative to other requests. A backend may be released while requests
/// are outstanding: they still answer.
class CloudDatabase
{
public:
    using AccountHandler = std::function<void(AccountAnswer)>;
    using QueryHandler = std::function<void(QueryAnswer)>;
    using SaveHandler = std::function<void(SaveAnswer)>;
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
};

} // namespace tamsel::cloud
