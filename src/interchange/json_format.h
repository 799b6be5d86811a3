#pragma once

#include "interchange/import_result.h"
#include "model/task.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::interchange {

// Tasks as a JSON array of objects, one per task, with the members key, date, name, desc, client,
// teamMember, color (red, green, blue, alpha), due, status, priority, statusName, priorityName,
// hidden, startHour, startMin, endHour and endMin; dates are ISO 8601 local time. `tamsel-cli
// list --json` prints the same objects, so its output imports as it is.
//
// Reading needs "name" in every object; other missing members take `blank`'s value (a status
// name follows the status number), and members of other names are passed over with a warning.

/// Appends one task's object, two-space indented as an element of the array; a task that repeats
/// has its RRULE in the member "repeat".
void appendTaskJson(std::string& out, const task& t, const std::string& rule = {});

/// The JSON array of the tasks, ended by a line feed.
std::string tasksToJson(const std::vector<task>& tasks, const std::map<std::string, std::string>& rules = {});

/// The tasks of a JSON array. Throws ImportError naming the line or the record that cannot be read.
ImportResult jsonToTasks(std::string_view text, const task& blank);

} // namespace tamsel::interchange
