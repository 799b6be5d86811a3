// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "interchange/import_result.h"
#include "model/task.h"

#include <string>
#include <string_view>
#include <vector>

namespace tamsel::interchange {

// Tasks as todo.txt: one line per task, in the order the todo.txt tools read,
//
//   [x DONE ](A) CREATED name words +client @teamMember due:DAY start:HH:MM end:HH:MM key:KEY ...
//
// - "x " and a completion day (the due day) start a closed task (status other than 0); an open one
//   starts with its priority: (A) High (2), (B) Medium (1), (C) Low (0). A closed task carries its
//   priority as pri:A, pri:B or pri:C, as the todo.txt tools do when they complete a task.
// - CREATED is the start day, due: the due day (YYYY-MM-DD); start: and end: the times of day.
// - +client and @teamMember are left out for "UnAssigned". Their values, and those of the tags
//   below, escape blanks so that one stays one word: "_" is a space, "\_" an underscore, "\\" a
//   backslash, "\n", "\r" and "\t" a line feed, a carriage return and a tab ("+Acme_Corp" is the
//   client "Acme Corp").
// - Tags carry the rest when it is not plain: key:, color:R,G,B,A (when not opaque white),
//   hidden:true, desc:, status: and status-name: (when the x and the names Open and Closed do not
//   say it), priority: and priority-name: (likewise), client: and team: (an empty name), name:
//   (a name whose blanks the words would not keep).
// - A word of the name that would read as one of these (+word, @word, key:value for a tag above)
//   is written with a backslash before it.
//
// Reading takes todo.txt as other tools write it: (D) to (Z) are Low, the first +project is the
// client and the first @context the team member (further ones stay in the name), tags this
// program does not know stay in the name, blank lines are passed over, and what a line does not
// give comes from `blank` (no due day makes a task due the day it starts).

/// The line of one task, without a line end.
std::string taskToTodoTxtLine(const task& t);

/// The lines of the tasks, each ended by a line feed.
std::string tasksToTodoTxt(const std::vector<task>& tasks);

/// The tasks of a todo.txt text (lines ended by LF or CR LF). Throws ImportError naming the line.
ImportResult todoTxtToTasks(std::string_view text, const task& blank);

} // namespace tamsel::interchange
