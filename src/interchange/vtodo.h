#pragma once

#include "interchange/import_result.h"
#include "model/task.h"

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
// starts, times of day come from DTSTART and DUE when they carry one, else from `blank`'s hours.
//
// Colours are carried as given: callers hand over and get back the stored (light) colour.

/// A new VTODO component for the task; the caller frees it with icalcomponent_free.
icalcomponent_impl* taskToComponent(const task& t);

/// The task a VTODO component describes; fields it does not carry come from `blank` (the store's
/// blank task). `record` names the component in error messages ("VTODO 3"). Throws ImportError
/// when a property cannot be read.
task componentToTask(icalcomponent_impl* vtodo, const task& blank, const std::string& record = "VTODO");

/// One VTODO component's text, "BEGIN:VTODO" to "END:VTODO", lines ended by CR LF and folded.
std::string taskToVtodo(const task& t);

/// The task of one VTODO component's text (or of the first VTODO in a calendar's text).
task vtodoToTask(std::string_view text, const task& blank);

/// A whole iCalendar object: one VCALENDAR holding a VTODO per task, in order.
std::string tasksToVcalendar(const std::vector<task>& tasks);

/// Every VTODO of the text, in order; the text may hold one VCALENDAR, several, or bare VTODOs.
/// Throws ImportError for text that is not iCalendar or a VTODO that cannot be read.
ImportResult vcalendarToTasks(std::string_view text, const task& blank);

} // namespace tamsel::interchange
