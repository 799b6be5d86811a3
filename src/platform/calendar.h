// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/time_point.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tamsel::platform {

struct DateParts
{
    int year = 1970;
    int month = 1; ///< 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// Calendar questions in the user's time zone and locale, over ICU (Gregorian calendar).
/// The time zone and locale are given at construction; empty texts mean the system's.
/// Safe to use from several threads.
class Calendar
{
public:
    explicit Calendar(std::string timeZoneId = {}, std::string localeId = {});
    ~Calendar();
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    const std::string& timeZoneId() const { return m_timeZoneId; }
    const std::string& localeId() const { return m_localeId; }

    /// The calendar-day number of the instant in the time zone (consecutive days differ by one).
    std::int64_t dayNumber(TimePoint t) const;
    /// +1 when the day of `first` is earlier than that of `second`, 0 on the same day, -1 when later.
    int compareDays(TimePoint first, TimePoint second) const;

    DateParts parts(TimePoint t) const;
    /// The instant of a local date and time (out-of-range fields roll over, as in ICU's lenient calendar).
    TimePoint make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const;
    /// Midnight at the start of the instant's day.
    TimePoint startOfDay(TimePoint t) const;

    /// The locale's short date form without time of day ("1/5/24" in US English).
    std::string shortDate(TimePoint t) const;
    /// Reads the locale's short date form strictly, the whole text ("1/5/24" in US English,
    /// "05.01.24" in German); midnight of that day in the time zone.
    std::optional<TimePoint> parseShortDate(std::string_view text) const;

    /// The day of the week of the instant: 0 Sunday, 1 Monday ... 6 Saturday.
    int weekday(TimePoint t) const;
    /// The locale's first day of the week, numbered as `weekday` does (0 in the US, 1 in Germany).
    int firstDayOfWeek() const;

    /// Month/day/two-digit year without leading zeros ("1/5/24"): what the task list file holds.
    std::string fileDate(TimePoint t) const;
    /// Reads month/day/year with one- or two-digit month and day ("1/5/24", "01/05/24"), strictly, the
    /// whole text. A two-digit year is put in the century window of the 80 years before and the 20
    /// years after `now` (ICU's convention, so "24" is 2024 and "99" is 1999 in 2026). Gives midnight
    /// of that day in the time zone.
    std::optional<TimePoint> parseFileDate(std::string_view text, TimePoint now) const;

private:
    struct Impl;
    std::string m_timeZoneId;
    std::string m_localeId;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tamsel::platform
