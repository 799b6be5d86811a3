// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task_manager.h"
#include "platform/calendar.h"
#include "platform/time_point.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

/// What the rows of the week are.
enum class WeekGrouping
{
    TeamMember,
    Client,
};

/// One week of the open tasks: seven day columns from the locale's first day of the week, one row
/// per team member or client. Built from the store's full list; only the week's tasks are touched
/// beyond one comparison each.
struct WeekLayout
{
    /// Midnight of each day and of the day after the week.
    std::array<TimePoint, 8> dayStarts{};
    /// The rows' names in order (case ignored, "UnAssigned" last).
    std::vector<std::string> rows;
    /// The tasks of row r on day d at `cells[r * 7 + d]`: store slots, by start time then name.
    std::vector<std::vector<std::uint32_t>> cells;

    const std::vector<std::uint32_t>& cell(std::size_t row, int day) const { return cells[row * 7 + day]; }
    /// The row of a name; -1 when the week has none.
    std::int64_t rowOf(const std::string& name) const;
};

/// The first day (midnight) of the week holding `day`.
TimePoint weekStartOf(TimePoint day, const platform::Calendar& cal);

/// Lays out the week that holds `anyDay`: open tasks that are not hidden, on their start day.
/// `alwaysShown` names rows shown even without tasks (the contacts).
WeekLayout layoutWeek(const TaskManager& store, TimePoint anyDay, WeekGrouping grouping, const platform::Calendar& cal,
                      const std::vector<std::string>& alwaysShown = {});

/// The task moved to another day of the week and (for a row) another team member or client: the
/// start day changes by whole days, time of day kept, and the due day moves with it.
task movedInWeek(const task& t, const WeekLayout& week, int toDay, const std::string& toRow, WeekGrouping grouping,
                 const platform::Calendar& cal);

/// The open, not hidden tasks of today that have not started by `now` (by start time, then name),
/// at most `count`: what the tray menu offers.
std::vector<std::uint32_t> nextTasksToday(const TaskManager& store, TimePoint now, const platform::Calendar& cal,
                                          std::size_t count);

/// "8:00–9:30": a task's times as the week and the printed schedule show them.
std::string timeRange(const task& t);

} // namespace tamsel
