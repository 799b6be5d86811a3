// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/time_point.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

/// The presentation helpers that need no widget: calendar-day comparison, the 12-hour time text
/// and the one-line shortening of a description. One shared instance, `uiUtil()`. The helpers that
/// do need widgets (the Yes/No question, time pickers, the close sound) live with the screens.
class UIUtil
{
public:
    /// The first day is earlier than or the same as the second (the time of day plays no part).
    /// Logs "ASCENDING", "SAME" or "DESCENDING".
    bool isSameDayOrEarlier(TimePoint first, TimePoint second) const;
    /// +1 when the first day is earlier, 0 on the same day, -1 when later.
    std::int64_t compareDays(TimePoint first, TimePoint second) const;
    /// The 12-hour clock text: hour 0 minute 5 gives "12:05AM", 17:00 gives "05:00PM".
    std::string timeText(std::int64_t hour, std::int64_t minute) const;
    /// The text up to its first line feed followed by "...", or the whole text when it has none.
    /// A carriage return followed by a line feed is one character and does not count.
    std::string truncateAtNewline(std::string_view text) const;
};

/// The shared instance.
UIUtil& uiUtil();

} // namespace tamsel
