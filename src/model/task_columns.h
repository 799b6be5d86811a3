#pragma once

#include "model/task.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

/// The task table's columns, by position: the identifiers that key their sort order.
inline constexpr std::array<const char*, 11> kColumnIds = {
    "DateCellID", "StartTimeID",  "EndTimeID",      "NameCellID", "ClientCellID", "TeamMemberCellID",
    "DescCellID", "StatusCellID", "PriorityCellID", "DueCellID",  "KeyCellID"};

/// The position of a column identifier, or nothing for an unknown one.
std::optional<std::size_t> columnPosition(std::string_view columnId);

/// The text a table cell shows for a task: dates in the locale's short form, times as "08:05",
/// the description cut at its first line feed; "" for a position past the last column.
std::string cellText(const task& t, std::size_t column);

} // namespace tamsel
