// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tamsel::cloud {

/// What the last sync left of one resource of a shared calendar: where it is, the version it had,
/// its text as the server gave it (or as it was written) and the task's fields as last synced (the
/// base of the next three-way merge).
struct SyncedResource
{
    std::string href; ///< as the server spells it
    std::string key;
    std::string etag;
    std::string data;
    task base;
    /// The task here as it was when a conflict with the server's copy was reported; a later change
    /// here settles the conflict.
    std::optional<task> conflictLocal;
    bool operator==(const SyncedResource&) const = default;
};

/// What the last sync left of one calendar of one account.
struct CalendarSyncState
{
    std::string calendarUrl;                         ///< the task list's address, as found or made on the server
    std::string syncToken;                           ///< the collection's sync token at the last sync, "" for none
    std::map<std::string, SyncedResource> resources; ///< by the decoded path of each resource
    bool operator==(const CalendarSyncState&) const = default;
};

/// The remembered sync state of CalDAV calendars, per account ("user@server") and calendar setting,
/// in one SQLite file that the window and the command line share. The file is made 0600 in a 0700
/// folder. A state that cannot be read is treated as none: the next sync lists the whole calendar
/// once and compares, so losing it costs time, never a task.
class CalDavSyncState
{
public:
    explicit CalDavSyncState(std::filesystem::path file = defaultFile());

    /// $XDG_DATA_HOME/tamsel/caldav-sync.sqlite.
    static std::filesystem::path defaultFile();

    /// The state of the calendar; an empty one when there is none, or (with `why` set) when the
    /// file cannot be read.
    CalendarSyncState load(const std::string& account, const std::string& calendar, std::string* why = nullptr) const;

    /// Replaces the calendar's state with `state` in one transaction; false, with `why` set, when
    /// it could not be written (the old state then stays whole).
    bool save(const std::string& account, const std::string& calendar, const CalendarSyncState& state,
              std::string* why = nullptr) const;

    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

} // namespace tamsel::cloud
