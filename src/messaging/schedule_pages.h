// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"
#include "model/week_layout.h"
#include "platform/calendar.h"

#include <string>
#include <vector>

namespace tamsel::messaging {

/// One task of a printed schedule, as its table row shows it.
struct ScheduleLine
{
    std::string day;   ///< the locale's short date
    std::string time;  ///< "9:00–10:30"
    std::string other; ///< the client on a team member's page, the team member on a client's
    std::string name;
    std::string desc; ///< the description's first line
};

/// The schedule of one team member or client over a range of days: a page (or more) of its own.
struct SchedulePage
{
    std::string person;
    std::string title; ///< "Bob: 1/8/24 to 1/14/24"
    std::vector<ScheduleLine> lines;
};

/// The pages of a schedule: for each name (the team members or clients, by `grouping`) the open,
/// not hidden tasks that name it, ignoring case, starting on one of the `days` days from the day
/// of `from`, by day, start time and name. With no names given, a page for everyone with tasks
/// in the range, in the week view's order of rows.
std::vector<SchedulePage> schedulePages(const std::vector<task>& tasks, WeekGrouping grouping,
                                        std::vector<std::string> names, TimePoint from, int days,
                                        const platform::Calendar& cal);

/// The column titles of a page's table, in English: Day, Time, Client or Team Member, Task,
/// Description.
std::vector<std::string> scheduleColumns(WeekGrouping grouping);

/// The schedule as a PDF document (A4, one page per person or more when it runs long), for the
/// command line, which has no Qt: texts beyond Latin-1 are shown as "?".
std::string schedulePdf(const std::vector<SchedulePage>& pages, WeekGrouping grouping);

} // namespace tamsel::messaging
