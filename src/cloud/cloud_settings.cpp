/*
 * Reads the cloud settings into typed values and opens the database backend they select. The
 * readers cache nothing, so a changed setting takes effect at the next call.
 * `CloudDatabaseOpener::open` sums up the current choice as one text and compares it with the
 * previous one to decide between sharing a live database and making a new one.
 */
#include "cloud/cloud_settings.h"

#include "cloud/caldav_database.h"
#include "cloud/cloudkit_database.h"
#include "cloud/sqlite_cloud_database.h"
#include "platform/paths.h"
#include "platform/services.h"

#include <system_error>

namespace tamsel::cloud {

std::string chosenBackend()
{
    // The comparison is exact: "CloudKit" in capitals is unknown and gives the local database.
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
    // An empty setting keeps the struct's default; the container has none and may stay empty.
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
    // Any text counts here, even "local" or an unknown name.
    if (!platform::settings().getString(kCloudBackendKey).empty())
        return true;
    // With the error code, a failed lookup gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(localDatabaseFile(), ec);
}

int callbackPort()
{
    std::int64_t port = platform::settings().getInt(kCloudKitCallbackPortKey);
    // The range is checked before narrowing to int: 0, -1 and 70000 all give 8917, while 65535 is
    // kept.
    return port > 0 && port < 65536 ? static_cast<int>(port) : kDefaultCallbackPort;
}

std::shared_ptr<CloudDatabase> CloudDatabaseOpener::open()
{
    std::string config;
    const std::string backend = chosenBackend();
    const bool cloudKit = backend == kBackendCloudKit;
    CloudKitSettings ck;
    CalDavSettings dav;
    if (cloudKit) {
        ck = cloudKitSettings();
        // The line breaks keep neighbouring values apart, so "ab" with "c" differs from "a" with
        // "bc". A setting that should force a new database has to be part of this text.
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
    if (cloudKit)
        db = std::make_shared<CloudKitDatabase>(ck);
    else if (backend == kBackendCalDav)
        db = std::make_shared<CalDavDatabase>(dav);
    else
        db = std::make_shared<SqliteCloudDatabase>(localDatabaseFile());
    // Held weakly, so the database goes away with its last user; runs still holding an earlier one
    // keep it.
    m_last = db;
    m_lastConfig = config;
    return db;
}

} // namespace tamsel::cloud
