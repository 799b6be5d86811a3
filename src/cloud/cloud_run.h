// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/caldav_sync.h"
#include "cloud/cloud_database.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::cloud {

/// What a finished run left undone, for the command line's messages.
struct RunReport
{
    /// The first failure of a request of the run, or the one that stopped it.
    std::optional<CloudError> error;
    /// Whether a failure ended the run before it sent all it meant to.
    bool stopped = false;
    /// Whether the database said nobody is signed in.
    bool signedOut = false;
    /// Whether the run did nothing because the cloud is not set up (see `cloudIsSetUp`).
    bool notSetUp = false;
    /// Whether the user cancelled the run.
    bool cancelled = false;
    /// Keys of the tasks a push did not save.
    std::vector<std::string> notSaved;
    /// Names of the pulled records that were not applied.
    std::vector<std::string> refused;

    /// Where the run went: "CalDAV", "CloudKit" or "the local copy".
    std::string backend;
    /// A run against a shared CalDAV calendar: what it did, besides `notSaved` and `refused`.
    bool calDav = false;
    std::size_t received = 0; ///< tasks added or changed here
    std::size_t sent = 0;     ///< tasks written on the server
    std::size_t deleted = 0;  ///< tasks deleted here or on the server
    std::vector<CalDavConflict> conflicts;
    std::vector<std::string> notes;
};

/// The line a CalDAV run leaves on the status line: "CalDAV: 3 received, 2 sent, 1 deleted, 1 conflict".
std::string calDavSummary(const RunReport& report);
/// Every conflict, note and unreadable resource of the run, one per line ("" when there are none).
std::string calDavDetails(const RunReport& report);

/// One run of a cloud operation: its outcome flag, the requests still unanswered and the completion
/// to call once they have all answered. Touched only on the main thread; answer handlers on backend
/// threads hold it only to post their work over.
struct CloudRun
{
    /// True when the run starts; the failures of the run clear it and nothing sets it back.
    bool cloudOutcome = true;
    /// Requests (and nested runs) issued and not yet answered.
    int pending = 0;
    std::function<void(bool cloudOutcome)> completion;
    /// The database the run talks to, held until the run ends.
    std::shared_ptr<CloudDatabase> database;

    /// What the run left undone, for the command line.
    RunReport report;
    /// Set by `CloudSync::cancel`; the run stops at its next safe point.
    bool cancelled = false;
    /// Whether the account status said the account cannot be used (its text is on the status line).
    bool accountUnusable = false;
    /// Called on the main thread as the run ends, before the completion.
    std::function<void(const CloudRun&)> onFinish;
};

} // namespace tamsel::cloud
