// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/cloud_database.h"
#include "cloud/http_client.h"
#include "cloud/listing_bound.h"
#include "cloud/serial_worker.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tamsel::cloud {

namespace webdav {
struct Multistatus;
}

// The longest answers taken, by kind of request. A task Tamsel writes is about 0.95 KB of listing on
// Radicale (its calendar data, ETag, address and the XML around them), other clients' tasks with
// alarms and long notes a few KB. The listing of every task is one answer, with no paging in the
// protocol: 256 MiB holds 100,000 tasks of 2.6 KB each. A multiget asks for 100 resources at most:
// 64 MiB allows them 640 KB each. The changes since a sync token are an address and an ETag each,
// some 200 bytes: 64 MiB holds over 300,000. The calendars of a home are some hundred bytes each.
// Every other answer (one resource's properties, a write's status, an error) takes the small cap.
inline constexpr std::size_t kListingAnswerBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMultigetAnswerBytes = std::size_t{64} << 20;
inline constexpr std::size_t kChangesAnswerBytes = std::size_t{64} << 20;
inline constexpr std::size_t kCalendarsAnswerBytes = std::size_t{4} << 20;

/// Where the tasks live on a CalDAV server, as the settings give it.
struct CalDavSettings
{
    std::string server; ///< the address the user gave (a host, or the server's CalDAV address)
    std::string user;
    std::string calendar; ///< a task list's address; empty: found on the server, or made
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{30'000};
    ListingLimits listing; ///< how far one paged listing (changes, multigets) may go
};

/// A calendar of the user's calendar home.
struct CalendarInfo
{
    std::string url;
    std::string displayName;
    bool holdsTasks = false; ///< whether it takes VTODO components
};

/// The kind under which the user's CalDAV password is kept in the credential store; the account
/// is `calDavAccount` of the settings.
inline constexpr const char* kCalDavPasswordKind = "caldav-password";
/// Where no keyring runs, the password may come from this environment variable.
inline constexpr const char* kCalDavPasswordVariable = "TAMSEL_CALDAV_PASSWORD";
/// The display name of the task list made when none is chosen.
inline constexpr const char* kDefaultTaskListName = "Tamsel";

/// A new task's resource body: a VCALENDAR holding the task's VTODO, the program's own X- values
/// encoded so that no server cuts them at a comma.
std::string calDavResourceText(const task& t);

/// "user@server": the credential store's account for the password of these settings.
std::string calDavAccount(const CalDavSettings& settings);

/// The tasks as VTODO resources of one calendar on a CalDAV server (one resource per task, its UID
/// the task's key), over HTTP Basic authentication on https (plain http to this machine only).
/// With no calendar chosen the server is asked for the user's calendar home, and the task list
/// named "Tamsel" there is used, made when missing. A record's name is its resource's address and
/// its change tag the resource's ETag: an update replaces only the version it was read from, and
/// a changed resource answers the error "CONFLICT" instead of being overwritten.
///
/// The resources read are kept for the process (per calendar and user), so that lookups by key
/// within one push share one listing and a pull asks the server only for what changed since the
/// last one where the server supports sync-collection. A lookup hands out a resource's record
/// with the version this process last pulled or wrote as its change tag: a push then never
/// overwrites what another client changed since, it answers "CONFLICT" until the user pulls. Requests run one after
/// another on a worker thread. Once the server refuses the password, later requests of this database answer the same
/// error without asking again. Neither the password nor an address carrying it is ever logged.
class CalDavDatabase : public CloudDatabase, public std::enable_shared_from_this<CalDavDatabase>
{
public:
    /// The password comes from the credential store, else from TAMSEL_CALDAV_PASSWORD.
    explicit CalDavDatabase(CalDavSettings settings);
    /// With the password given.
    CalDavDatabase(CalDavSettings settings, std::string password);
    ~CalDavDatabase() override;

    std::string describe() const override;
    void accountStatus(AccountHandler handler) override;
    void queryByKey(const std::string& recordType, const std::string& key, QueryHandler handler) override;
    void queryAll(const std::string& recordType, QueryHandler handler) override;
    void save(CloudRecord record, SaveHandler handler) override;
    void deleteRecord(const std::string& recordName, DeleteHandler handler) override;
    /// One look at the server (what changed since the last one) answers for every key.
    void queryByKeys(const std::string& recordType, std::vector<std::string> keys, QueryHandler handler) override;
    /// The saves one after another; a failure that ends the run stops the rest (answered NOT_SENT).
    void saveBatch(std::vector<CloudRecord> records, SaveBatchHandler handler) override;

    /// The calendars of the user's calendar home, for the settings window to offer. Answers on the
    /// worker thread.
    void findCalendars(std::function<void(std::vector<CalendarInfo>, std::optional<CloudError>)> handler);

    /// How many HTTP requests this database has sent.
    long requestCount() const { return m_requests.load(); }

    /// Forgets what this process remembers of every calendar's resources: the next lookup or pull
    /// lists everything again (after the account changed, and in tests).
    static void forgetListings();

    /// Why the settings cannot be used ("" when they can).
    static std::string checkSettings(const CalDavSettings& settings);

    struct Index;

    const CalDavSettings& settings() const { return m_settings; }

private:
    friend class CalDavSyncRun;
    // On the worker thread.
    /// One request with the user's credentials, to the server's own origins only; its answer body
    /// held to `maxAnswerBytes`.
    HttpResponse send(const std::string& method, const std::string& url, const std::string& body,
                      std::vector<std::string> headers = {}, std::size_t maxAnswerBytes = kSmallAnswerBytes);
    std::optional<CloudError> problem(const HttpResponse& response, const std::string& what);
    /// `problem`, or the answer's body read as a WebDAV multistatus (an error when it is not one).
    std::optional<CloudError> multistatusOf(const HttpResponse& response, const std::string& what,
                                            webdav::Multistatus& out);
    void loadPassword();
    std::optional<CloudError> ensureCalendar();
    SaveAnswer saveOne(CloudRecord record);
    /// The records of the type with one of the keys (every one when `keys` is null: a pull), from
    /// the listing brought up to date (`fresh`), or reused when it is only seconds old.
    QueryAnswer readRecords(const std::string& recordType, const std::set<std::string>* keys, bool fresh);
    std::optional<CloudError> discoverHome(std::string& home);
    std::optional<CloudError> listCalendars(const std::string& home, std::vector<CalendarInfo>& out);
    std::optional<CloudError> refreshIndex(bool always);
    std::optional<CloudError> fullListing();
    std::optional<CloudError> fetchChanged(const std::vector<std::string>& hrefs);
    void keepResource(const std::string& href, const std::string& etag, const std::string* data);

    CalDavSettings m_settings;
    std::string m_configError;
    std::optional<std::string> m_password; ///< looked up on first use when not given
    bool m_passwordGiven = false;
    std::string m_calendar; ///< the task list's address, once known
    bool m_syncSupported = false;
    std::optional<CloudError> m_refused; ///< the server refused the credentials
    std::shared_ptr<Index> m_index;
    std::atomic<long> m_requests{0};
    HttpClient m_http;
    SerialWorker m_worker; // last, so it stops before the rest goes
};

} // namespace tamsel::cloud
