// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/task_columns.h"

#include "model/ui_util.h"
#include "platform/services.h"

#include <cstdio>

namespace tamsel {

// Maps a column identifier to its position, and a position to the text a task shows there. Both
// follow the order of `kTaskColumns`, so moving a column there means renumbering the cases of
// `cellText` too.
std::optional<std::size_t> columnPosition(std::string_view columnId)
{
    for (std::size_t i = 0; i < kColumnIds.size(); ++i)
        if (columnId == kColumnIds[i])
            return i;
    // The match is exact and case-sensitive: "DueCellID" gives 9, "duecellid" nothing.
    return std::nullopt;
}

namespace {
std::string clockText(std::int64_t hour, std::int64_t minute)
{
    // Two 64-bit values of up to 20 characters each, the colon and the final zero take 42 bytes at
    // most.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", static_cast<long long>(hour), static_cast<long long>(minute));
    return buffer;
}
} // namespace

std::string cellText(const task& t, std::size_t column)
{
    switch (column) {
    case 0:
        return platform::calendar().shortDate(t.date);
    case 1:
        return clockText(t.startHour, t.startMin);
    case 2:
        return clockText(t.endHour, t.endMin);
    case 3:
        return t.name;
    case 4:
        return t.client;
    case 5:
        return t.teamMember;
    case 6:
        return uiUtil().truncateAtNewline(t.desc);
    case 7:
        return t.statusName;
    case 8:
        return t.priorityName;
    case 9:
        return platform::calendar().shortDate(t.due);
    case 10:
        return t.key;
    default:
        return {};
    }
}

} // namespace tamsel
