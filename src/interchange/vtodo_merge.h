// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "interchange/import_result.h"
#include "model/task.h"
#include "platform/time_point.h"

#include <string>
#include <string_view>
#include <vector>

namespace tamsel::interchange {

// A calendar shared with other clients holds far more than a task's fields (RRULE, VALARM,
// CATEGORIES, TZID, LOCATION, X- properties of other programs). These functions let a sync read a
// stored resource, merge changes made on both sides per field, and write only the fields that changed
// back into the text the server gave, leaving every other line as it was.

/// The parts of a task that a VTODO carries, each compared and merged as one. The key is the task's
/// identity (the UID), never a field.
enum class TaskField
{
    Name,       ///< name (SUMMARY, X-TAMSEL-NAME)
    Desc,       ///< desc (DESCRIPTION, X-TAMSEL-DESC)
    Start,      ///< date, startHour, startMin (DTSTART, X-TAMSEL-DATE, X-TAMSEL-START-HOUR/-MIN)
    Due,        ///< due, endHour, endMin (DUE, X-TAMSEL-DUE, X-TAMSEL-END-HOUR/-MIN)
    Status,     ///< status, statusName (STATUS, COMPLETED, PERCENT-COMPLETE, X-TAMSEL-STATUS/-NAME)
    Priority,   ///< priority, priorityName (PRIORITY, X-TAMSEL-PRIORITY/-NAME)
    Color,      ///< color (X-TAMSEL-COLOR)
    Hidden,     ///< hidden (X-TAMSEL-HIDDEN)
    Client,     ///< client (X-TAMSEL-CLIENT)
    TeamMember, ///< teamMember (X-TAMSEL-TEAM-MEMBER)
};

/// Every field, in the order above.
inline constexpr TaskField kTaskFields[] = {
    TaskField::Name,     TaskField::Desc,  TaskField::Start,  TaskField::Due,    TaskField::Status,
    TaskField::Priority, TaskField::Color, TaskField::Hidden, TaskField::Client, TaskField::TeamMember};

/// The field's name for the user, as the task forms call it: "name", "description", "start", "due",
/// "status", "priority", "colour", "hidden", "client", "team member".
std::string fieldName(TaskField field);

/// The fields whose values differ between the two tasks, in the order of `kTaskFields`.
std::vector<TaskField> changedFields(const task& a, const task& b);

/// The result of a three-way merge.
struct ThreeWay
{
    /// Per field: the value of the side that changed it, or the common value. For a field in
    /// `conflicts` it holds the local value, so that the user's own edit is never what is lost; a
    /// caller writes nothing (to either side) for a task with conflicts.
    task merged;
    /// The fields changed on both sides to different values, in the order of `kTaskFields`.
    std::vector<TaskField> conflicts;
};

/// Merges per field against the last synced `base`: a field changed on one side only takes that
/// side's value; changed on both to the same value takes it; changed on both to different values is
/// a conflict. The key is the local one.
ThreeWay mergeThreeWay(const task& base, const task& local, const task& remote);

/// The task a stored resource's text describes, read tolerantly: properties and components it does
/// not own (any name, known to libical or not) are passed over without being parsed; when the text
/// holds several VTODOs with one UID (a recurring task and its RECURRENCE-ID overrides) the one
/// without RECURRENCE-ID is read. Lines that are not iCalendar content lines at all are passed over
/// and named in `skipped` ("line 7: not an iCalendar property"). Throws ImportError, naming the
/// line, when the text holds no VTODO or a property the task is read from cannot be read (a date
/// that does not exist or lies outside the years 1 to 9999, say). X-TAMSEL values are read as the
/// CalDAV backend stores them, "%" and "," percent-encoded. Fields the text does not carry (no
/// DTSTART, say) come from `blank`: reading the server's copy with the base task as `blank` keeps
/// them equal to the base, where a store's blank task (dated now) would show them changed.
struct StoredTask
{
    task t;
    std::vector<std::string> skipped;
};
StoredTask readStoredCalendar(std::string_view calendarText, const task& blank);

/// The stored VCALENDAR text with the task's fields rewritten where `changed` differs from `base`.
/// `base` is the task the stored text gives (as `readStoredCalendar` read it); `changed` is what it
/// should say. Only the properties of changed fields are rewritten; every other property, parameter,
/// component and line (VALARM, VTIMEZONE, RECURRENCE-ID overrides, X- and unknown properties, the
/// line ends and folding) comes back byte for byte. A DATE-only DUE or DTSTART stays a DATE when only
/// the day changed; a TZID stays and the new time is written in that zone; a DUE or DTSTART the text
/// lacks is added only when its field changed; PRIORITY is rewritten only when the priority changed;
/// closing the task sets STATUS:COMPLETED, COMPLETED (now) and PERCENT-COMPLETE:100 where the text
/// has one, reopening removes COMPLETED. When something was rewritten SEQUENCE is raised (added as 1
/// when absent) and LAST-MODIFIED and DTSTAMP are set to `now`; when nothing differs the text comes
/// back unchanged. X-TAMSEL values are written percent-encoded, as `readStoredCalendar` reads them. Throws ImportError
/// when the text holds no VTODO. A task with no stored text is written whole with `taskToVtodo` instead.
std::string mergeIntoCalendar(std::string_view storedCalendar, const task& base, const task& changed, TimePoint now);

} // namespace tamsel::interchange
