// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/caldav_sync_state.h"
#include "cloud/cloud_database.h"
#include "interchange/vtodo_merge.h"
#include "model/task.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::cloud {

class CalDavDatabase;

/// What a run against a shared calendar does.
enum class CalDavRunKind
{
    Push, ///< sends the tasks changed here; changes of other clients wait for a pull or sync
    Pull, ///< brings in what changed on the server, deletions included; sends nothing
    Sync, ///< both, deletions both ways
};

/// A task that was not synced because both sides changed it, or a change the run refused.
struct CalDavConflict
{
    std::string key;
    std::string name;
    std::vector<interchange::TaskField> fields; ///< the fields changed on both sides; empty: see `reason`
    std::string reason;                         ///< why, when it is not a field conflict
};

/// What one run did and what it leaves to its caller: the changes to make to the task list, and the
/// sync state to keep once they are written.
struct CalDavRunResult
{
    /// Tasks to put into the list as they are (added, or replacing the task of their key), colours
    /// in their stored (light) form.
    std::vector<task> received;
    /// Keys of tasks to delete from the list: deleted on the server and unchanged here.
    std::vector<std::string> removed;
    std::size_t sent = 0;          ///< resources written on the server
    std::size_t deletedRemote = 0; ///< resources deleted on the server
    std::vector<CalDavConflict> conflicts;
    /// Things the run did that the user should know of ("… was changed here and deleted on the
    /// server: kept").
    std::vector<std::string> notes;
    /// Resources that could not be read, with the reason; they are left as they are.
    std::vector<std::string> unreadable;
    /// Keys of tasks not sent because the run stopped.
    std::vector<std::string> notSent;
    /// The failure that stopped the run, if one did.
    std::optional<CloudError> error;
    /// Why the remembered state could not be used ("" when it could): the run compared everything.
    std::string stateProblem;
    /// The state to keep once the list holds `received` and lacks `removed`.
    CalendarSyncState state;
    std::string account;
    std::string calendarSetting;
    /// Requests the run sent.
    long requests = 0;

    /// Whether the run did all it meant to, with nothing refused, skipped or in conflict.
    bool complete() const { return !error && conflicts.empty() && unreadable.empty() && notSent.empty(); }
};

/// One run of push, pull or sync against the CalDAV calendar of `database`, with the remembered
/// state in `stateFile`. `local` is every task of the list, colours in their stored form. The
/// handler is called once, on the database's worker thread.
void runCalDav(std::shared_ptr<CalDavDatabase> database, CalDavRunKind kind, std::vector<task> local,
               std::filesystem::path stateFile, std::function<void(CalDavRunResult)> handler);

/// Deletes the task's resource on the server when it still is the version last synced (If-Match);
/// refuses, with the reason in the answer's error ("CONFLICT"), when another client changed it since.
/// A task never synced, or already gone from the server, answers no error. On success `state` is
/// the state to keep once the task is deleted from the list.
struct CalDavDeleteAnswer
{
    std::optional<CloudError> error;
    bool hadResource = false;
    CalendarSyncState state;
    std::string account;
    std::string calendarSetting;
};
void deleteOnCalDav(std::shared_ptr<CalDavDatabase> database, std::string key, std::filesystem::path stateFile,
                    std::function<void(CalDavDeleteAnswer)> handler);

/// Keeps the state a run or delete handed back; false, with `why`, when it could not be written.
bool keepCalDavState(const std::filesystem::path& stateFile, const std::string& account,
                     const std::string& calendarSetting, const CalendarSyncState& state, std::string* why = nullptr);

} // namespace tamsel::cloud
