// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "interchange/import_result.h"
#include "model/task.h"

#include <string>
#include <string_view>
#include <vector>

namespace tamsel::interchange {

// Tasks as CSV (RFC 4180): UTF-8, a header row, then one record per task, records ended by CR LF,
// fields quoted when they hold a comma, a quote, a line break or blanks at either end. Columns, in
// the order written: key, date, name, desc, client, teamMember, red, green, blue, alpha, due,
// status, priority, statusName, priorityName, hidden, startHour, startMin, endHour, endMin. Dates
// are ISO 8601 local time ("2024-01-05T00:00:00"), colour components numbers from 0 to 1.
//
// Reading goes by the header's names, in any order and ignoring case, blanks and underscores
// ("Team Member" is teamMember); a column of another name is passed over with a warning. Only
// "name" is required. A missing column or an empty cell takes `blank`'s value (a status name
// follows the status number when its column is missing); dates may also be given as a day alone
// or with a space before the time, as spreadsheets save them back.

/// The CSV text of the tasks, header first.
std::string tasksToCsv(const std::vector<task>& tasks);

/// The tasks of a CSV text. Throws ImportError naming the line and column of what cannot be read.
ImportResult csvToTasks(std::string_view text, const task& blank);

} // namespace tamsel::interchange
