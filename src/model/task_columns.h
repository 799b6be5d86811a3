// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

/// One column of the task table: the identifier that keys its sort order, the header's title and
/// the width it has until the user resizes it.
struct TaskColumn
{
    const char* id;
    const char* title;
    int defaultWidth;
};

/// The task table's columns, by position.
inline constexpr std::array<TaskColumn, 11> kTaskColumns = {{
    {"DateCellID", "Start Date", 88},
    {"StartTimeID", "Start", 58},
    {"EndTimeID", "End", 58},
    {"NameCellID", "Task", 180},
    {"ClientCellID", "Client", 115},
    {"TeamMemberCellID", "Team Member", 115},
    {"DescCellID", "Description", 230},
    {"StatusCellID", "Status", 74},
    {"PriorityCellID", "Priority", 74},
    {"DueCellID", "Due Date", 88},
    {"KeyCellID", "Key", 140},
}};

/// The columns' identifiers alone, by position.
inline constexpr std::array<const char*, kTaskColumns.size()> kColumnIds = [] {
    std::array<const char*, kTaskColumns.size()> ids{};
    for (std::size_t i = 0; i < kTaskColumns.size(); ++i)
        ids[i] = kTaskColumns[i].id;
    return ids;
}();

/// The position of a column identifier, or nothing for an unknown one.
std::optional<std::size_t> columnPosition(std::string_view columnId);

/// The text a table cell shows for a task: dates in the locale's short form, times as "08:05",
/// the description cut at its first line feed; "" for a position past the last column.
std::string cellText(const task& t, std::size_t column);

} // namespace tamsel
