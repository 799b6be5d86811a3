// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloud_settings.h"

#include "cloud/caldav_database.h"
#include "cloud/cloudkit_database.h"
#include "cloud/serial_worker.h"
#include "cloud/sqlite_cloud_database.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/shared_library.h"

#include <system_error>

namespace tamsel::cloud {

namespace {

// The database of a backend whose library is missing: every request fails at once with the
// message that says which package to install, answered on a thread of its own as every backend
// answers.
class MissingLibraryDatabase : public CloudDatabase
{
public:
    explicit MissingLibraryDatabase(std::string message) : m_message(std::move(message)) {}

    std::string describe() const override { return "unavailable cloud database (" + m_message + ")"; }
    void accountStatus(AccountHandler handler) override
    {
        // The job carries its own copies of the handler and the error and does not capture `this`,
        // so running it reads no member of this object. The other requests below are built the
        // same way.
        answer([handler = std::move(handler), e = error()] {
            handler(AccountAnswer{AccountStatus::CouldNotDetermine, e});
        });
    }
    void queryByKey(const std::string&, const std::string&, QueryHandler handler) override
    {
        query(std::move(handler));
    }
    void queryAll(const std::string&, QueryHandler handler) override { query(std::move(handler)); }
    void save(CloudRecord record, SaveHandler handler) override
    {
        answer([handler = std::move(handler), record = std::move(record), e = error()] {
            handler(SaveAnswer{record, e});
        });
    }
    void deleteRecord(const std::string&, DeleteHandler handler) override
    {
        answer([handler = std::move(handler), e = error()] { handler(DeleteAnswer{e}); });
    }

private:
    CloudError error() const { return CloudError{kLibraryMissing, m_message}; }
    void query(QueryHandler handler)
    {
        answer([handler = std::move(handler), e = error()] { handler(QueryAnswer{{}, e}); });
    }
    void answer(std::function<void()> job) { m_worker.post(std::move(job)); }

    std::string m_message;
    SerialWorker m_worker;
};

// Turns the exception into a value: the message when a library is missing, nothing when all are
// there. Exceptions of other types pass through.
std::optional<std::string> missingBackendLibrary(const std::string& backend)
{
    try {
        requireBackendLibraries(backend);
    } catch (const platform::MissingLibrary& e) {
        return e.what();
    }
    return std::nullopt;
}

} // namespace

// A name that is neither CloudKit nor CalDAV is checked as the local backend, matching the
// fallback in `chosenBackend`.
void requireBackendLibraries(const std::string& backend)
{
    using platform::Library;
    if (backend == kBackendCloudKit) {
        platform::requireLibrary(Library::Curl, "CloudKit sync");
    } else if (backend == kBackendCalDav) {
        // The first check that throws ends the loop, so the message concerns one library even when
        // several are missing.
        for (Library library : {Library::Curl, Library::Xml, Library::Ical, Library::Sqlite})
            platform::requireLibrary(library, "CalDAV sync");
    } else {
        platform::requireLibrary(Library::Sqlite, "The local cloud copy");
    }
}

std::string chosenBackend()
{
    // The comparison is exact, so a setting of "CalDAV" in capitals selects the local backend.
    const std::string chosen = platform::settings().getString(kCloudBackendKey);
    if (chosen == kBackendCloudKit || chosen == kBackendCalDav)
        return chosen;
    return kBackendLocal;
}

std::filesystem::path localDatabaseFile()
{
    std::string file = platform::settings().getString(kCloudLocalFileKey);
    if (!file.empty())
        return file;
    return platform::dataDir() / "cloud.sqlite";
}

CloudKitSettings cloudKitSettings()
{
    auto& s = platform::settings();
    CloudKitSettings c;
    // An empty setting leaves the default of the struct in place. The container has no default and
    // may stay empty; the time-outs and listing limits are not read from the settings at all.
    if (std::string v = s.getString(kCloudKitServerKey); !v.empty())
        c.server = v;
    c.container = s.getString(kCloudKitContainerKey);
    if (std::string v = s.getString(kCloudKitEnvironmentKey); !v.empty())
        c.environment = v;
    return c;
}

CalDavSettings calDavSettings()
{
    auto& s = platform::settings();
    CalDavSettings c;
    c.server = s.getString(kCalDavServerKey);
    c.user = s.getString(kCalDavUserKey);
    c.calendar = s.getString(kCalDavCalendarKey);
    return c;
}

bool cloudIsSetUp()
{
    // Any non-empty text counts here, even one that `chosenBackend` does not know and treats as
    // local.
    if (!platform::settings().getString(kCloudBackendKey).empty())
        return true;
    // With the error code overload, a path that cannot be examined gives false instead of
    // throwing, so the cloud then counts as not set up.
    std::error_code ec;
    return std::filesystem::exists(localDatabaseFile(), ec);
}

int callbackPort()
{
    std::int64_t port = platform::settings().getInt(kCloudKitCallbackPortKey);
    // The range is tested on the 64-bit value before narrowing: 4294967297 gives the default 8917,
    // where casting first would have made it port 1. 0 and 65536 give the default too.
    return port > 0 && port < 65536 ? static_cast<int>(port) : kDefaultCallbackPort;
}

std::shared_ptr<CloudDatabase> CloudDatabaseOpener::open()
{
    // Identifies the chosen database by backend and settings, one per line, so that changing any
    // of these values makes the text differ from the remembered one. A new setting that affects
    // the connection must be added here, or an open database would be reused with the old value.
    std::string config;
    const std::string backend = chosenBackend();
    const bool cloudKit = backend == kBackendCloudKit;
    CloudKitSettings ck;
    CalDavSettings dav;
    if (cloudKit) {
        ck = cloudKitSettings();
        config = "cloudkit\n" + ck.server + "\n" + ck.container + "\n" + ck.environment;
    } else if (backend == kBackendCalDav) {
        dav = calDavSettings();
        config = "caldav\n" + dav.server + "\n" + dav.user + "\n" + dav.calendar;
    } else {
        config = "local\n" + localDatabaseFile().string();
    }

    if (auto db = m_last.lock(); db && config == m_lastConfig)
        return db;
    std::shared_ptr<CloudDatabase> db;
    // The libraries are checked before a real backend is constructed.
    if (auto missing = missingBackendLibrary(backend))
        db = std::make_shared<MissingLibraryDatabase>(*missing);
    else if (cloudKit)
        db = std::make_shared<CloudKitDatabase>(ck);
    else if (backend == kBackendCalDav)
        db = std::make_shared<CalDavDatabase>(dav);
    else
        db = std::make_shared<SqliteCloudDatabase>(localDatabaseFile());
    // Both members change together, and only after construction succeeded; if a constructor
    // throws, the earlier pair still matches.
    m_last = db;
    m_lastConfig = config;
    return db;
}

} // namespace tamsel::cloud
