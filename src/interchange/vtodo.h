#pragma once

#include "interchange/ical_text.h"
#include "interchange/import_result.h"
#include "model/task.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct icalcomponent_impl; // libical's icalcomponent

namespace tamsel::interchange {

// A task as an iCalendar VTODO (RFC 5545), through libical.
//
// Standard properties, for every other client:
//   UID = key, SUMMARY = name, DESCRIPTION = desc (left out when empty),
//   DTSTART = the day of `date` at startHour:startMin, DUE = the day of `due` at endHour:endMin,
//   both in the user's time zone and written in UTC,
//   STATUS = NEEDS-ACTION for an open task (status 0), COMPLETED for any other,
//   PRIORITY = 1 for High (2 and above), 5 for Medium (1), 9 for Low (0 and below), DTSTAMP = now.
// X-TAMSEL-* properties carry what the standard ones cannot, so that a task comes back exactly:
//   X-TAMSEL-DATE, X-TAMSEL-DUE (the instants, seconds since 1970), X-TAMSEL-START-HOUR,
//   X-TAMSEL-START-MIN, X-TAMSEL-END-HOUR, X-TAMSEL-END-MIN, X-TAMSEL-STATUS, X-TAMSEL-STATUS-NAME,
//   X-TAMSEL-PRIORITY, X-TAMSEL-PRIORITY-NAME, X-TAMSEL-COLOR ("r,g,b,a" from 0 to 1),
//   X-TAMSEL-HIDDEN (TRUE or FALSE), X-TAMSEL-CLIENT, X-TAMSEL-TEAM-MEMBER, and X-TAMSEL-NAME and
//   X-TAMSEL-DESC for a name or description iCalendar would not keep as it is (a carriage return,
//   blanks at either end).
//
// On reading, the exact values of an X-TAMSEL property are taken only while the standard property
// they belong to still says the same thing; when another client has changed DUE, STATUS or PRIORITY
// the standard property wins and the task follows it. A VTODO another client wrote (with only
// SUMMARY, DUE and STATUS, say) gives a task with those values and the rest from `blank`: no
// DTSTART starts it today (or on its due day when that is earlier), no DUE makes it due the day it
// starts, times of day come from DTSTART and DUE when they carry one, else from `blank`'s hours;
// where that would end the task before it starts on the same day, a DUE without a time ends it at
// 23:59 (a DATE is due by the end of that day) and a DTSTART without one starts it at midnight.
// Dates are refused that do not exist or lie outside the years 1 to 9999 (`isStorableInstant`).
//
// Colours are carried as given: callers hand over and get back the stored (light) colour.

// The rules of the mapping that a merge into another client's text shares.

/// An X-TAMSEL text as written: backslashes doubled, carriage returns, commas and the blanks at
/// either end escaped (see the .cpp).
std::string encodeText(std::string_view text);
/// Whether iCalendar keeps the name or description as it is: libical drops carriage returns and the
/// blanks at either end, so such a text also travels exact in X-TAMSEL-NAME or X-TAMSEL-DESC.
bool keptAsIs(std::string_view text);
/// PRIORITY for a priority index: 1 (highest) for High, 5 for Medium, 9 (lowest) for Low.
int icalPriority(std::int64_t priority);
/// The instant a task's day and time of day stand for: midnight of the day of `day`, plus the hours
/// and minutes (which may roll over into other days, as the record enforces no range).
std::time_t instantOf(TimePoint day, std::int64_t hour, std::int64_t minute);

/// A new VTODO component for the task; the caller frees it with icalcomponent_free.
icalcomponent_impl* taskToComponent(const task& t);

/// The task a VTODO component describes; fields it does not carry come from `blank` (the store's
/// blank task). `record` names the component in error messages ("VTODO 3"). Throws ImportError
/// when a property cannot be read.
task componentToTask(icalcomponent_impl* vtodo, const task& blank, const std::string& record = "VTODO",
                     TimesGiven* given = nullptr);

/// The task of the VTODO `vtodo` of a text split into lines, read from the properties a task is made
/// of alone (UID, SUMMARY, DESCRIPTION, DTSTART, DUE, STATUS, PRIORITY, X-TAMSEL-*): every other
/// property and component is passed over unread, so that one libical does not know (or cannot
/// read) never keeps the task from being read. A line that is no content line at all is named in
/// `skipped`. `calendar` (a VCALENDAR component) holds the time zones its TZIDs may name. With
/// `percentEncoded` the X-TAMSEL values are read as the CalDAV backend stores them, "%" and ","
/// percent-encoded. `given`, when given, tells which times of day the VTODO gave. Throws ImportError
/// naming `record` when a property it reads cannot be read.
task linesToTask(const IcalText& doc, const Component& vtodo, icalcomponent_impl* calendar, const task& blank,
                 const std::string& record, std::vector<std::string>& skipped, bool percentEncoded,
                 TimesGiven* given = nullptr);

/// One VTODO component's text, "BEGIN:VTODO" to "END:VTODO", lines ended by CR LF and folded.
std::string taskToVtodo(const task& t);

/// The task of one VTODO component's text (or of the first VTODO in a calendar's text).
task vtodoToTask(std::string_view text, const task& blank);

/// A whole iCalendar object: one VCALENDAR holding a VTODO per task, in order.
/// A task with a rule in `rules` (by key) gets it as RRULE, its DTSTART the series' first.
std::string tasksToVcalendar(const std::vector<task>& tasks, const std::map<std::string, std::string>& rules = {});

/// Every VTODO of the text, in order (an RRULE in `ImportResult::rules`); the text may hold one VCALENDAR, several, or
/// bare VTODOs. Each is read as `linesToTask` reads it; an override of one occurrence of a recurring task (a VTODO with
/// RECURRENCE-ID) is no task of its own and is passed over with a warning. Throws ImportError for text that is not
/// iCalendar or a VTODO that cannot be read.
ImportResult vcalendarToTasks(std::string_view text, const task& blank);

} // namespace tamsel::interchange
