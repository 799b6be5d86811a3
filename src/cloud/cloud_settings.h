// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/listing_bound.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tamsel::cloud {

class CloudDatabase;
struct CalDavSettings;

/// Settings keys of the cloud sync.
inline constexpr const char* kCloudBackendKey = "cloudBackend";           ///< "local" (default), "cloudkit" or "caldav"
inline constexpr const char* kCloudLocalFileKey = "cloudLocalFile";       ///< the local database file
inline constexpr const char* kCloudKitServerKey = "cloudKitServer";       ///< scheme and host of the service
inline constexpr const char* kCloudKitContainerKey = "cloudKitContainer"; ///< "iCloud.…"
inline constexpr const char* kCloudKitEnvironmentKey = "cloudKitEnvironment";   ///< "development" or "production"
inline constexpr const char* kCloudKitCallbackPortKey = "cloudKitCallbackPort"; ///< loopback port for sign-in

inline constexpr const char* kCalDavServerKey = "calDavServer";     ///< the server address the user gave
inline constexpr const char* kCalDavUserKey = "calDavUser";         ///< the user name on that server
inline constexpr const char* kCalDavCalendarKey = "calDavCalendar"; ///< a task list's address; empty: found

inline constexpr const char* kBackendLocal = "local";
inline constexpr const char* kBackendCalDav = "caldav";
inline constexpr const char* kBackendCloudKit = "cloudkit";
inline constexpr const char* kDefaultCloudKitServer = "https://api.apple-cloudkit.com";
inline constexpr const char* kDefaultCloudKitEnvironment = "development";
inline constexpr int kDefaultCallbackPort = 8917;

/// Kinds of the secrets kept in the credential store, by container identifier.
inline constexpr const char* kApiTokenKind = "cloudkit-api-token";
inline constexpr const char* kWebAuthTokenKind = "cloudkit-web-auth-token";

/// The CloudKit values in the settings.
struct CloudKitSettings
{
    std::string server = kDefaultCloudKitServer;
    std::string container;
    std::string environment = kDefaultCloudKitEnvironment;
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{30'000};
    /// How far one paged query may go: a million tasks come in 5,000 pages of 200.
    ListingLimits listing{5'000, std::chrono::minutes(30)};
};

/// "local", "cloudkit" or "caldav", as the settings choose ("local" when unset or unknown).
std::string chosenBackend();
/// The local database file: the setting, else $XDG_DATA_HOME/tamsel/cloud.sqlite.
std::filesystem::path localDatabaseFile();
CloudKitSettings cloudKitSettings();
CalDavSettings calDavSettings();
/// Whether the user has set the cloud up: a cloud backend is chosen in the settings (Cloud
/// Settings writes it), or the local database file exists (a push made it). Until then nothing
/// but an explicit push touches the cloud, and nothing creates the local database file.
bool cloudIsSetUp();
int callbackPort();
/// Throws platform::MissingLibrary when a library the backend ("local", "cloudkit" or "caldav")
/// needs is not installed.
void requireBackendLibraries(const std::string& backend);

/// Opens the database the settings choose, reading them afresh at each call. While a database it
/// opened is still in use (a run is under way) and the settings still name the same one, that one
/// is handed out again, so the many runs of one push share one connection. When a library the
/// backend needs is missing, the database handed out answers every request with kLibraryMissing
/// and the message that names the package to install. Main thread only.
class CloudDatabaseOpener
{
public:
    std::shared_ptr<CloudDatabase> open();

private:
    std::string m_lastConfig;
    std::weak_ptr<CloudDatabase> m_last;
};

} // namespace tamsel::cloud
