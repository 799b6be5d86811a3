// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"
#include "platform/time_point.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel::interchange {

// The vocabulary the interchange formats share: the names the task forms offer for status and
// priority, dates as ISO 8601 local time, and numbers written so that they read back exactly.

/// The status names of the task form: "Open" for 0, "Closed" for 1, "" for any other number.
std::string statusNameFor(std::int64_t status);

/// The priority names of the task form, by index: 0 "Low", 1 "Medium", 2 "High"; "" otherwise.
std::string priorityNameFor(std::int64_t priority);

/// "2024-01-05T15:30:00" in the user's time zone.
std::string formatIsoLocal(TimePoint t);
/// "2024-01-05" in the user's time zone.
std::string formatIsoDate(TimePoint t);
/// Whether the day exists in the years 1 to 9999 (no month 13, no 30 February): the one range every
/// import and pull checks its dates against, so that no task is stored with a day nobody can reach.
bool isRealDate(int year, int month, int day);
/// Whether the instant lies where every program keeps it as the same day: the years 1 to 9999, with
/// a day to spare at either end for the time zone (0001-01-02 to 9999-12-30 UTC). The one range that
/// an import and a pull both check the dates they bring in against; a task outside it would be
/// written as another day or not read back.
bool isStorableInstant(TimePoint t);

/// Whether the time of day exists: hours 0 to 23, minutes 0 to 59, seconds 0 to 60 (a leap second).
bool isRealTime(int hour, int minute, int second);

/// Reads "2024-01-05" (midnight), "2024-01-05T15:30", "2024-01-05 15:30:00" and the same with
/// seconds, in the user's time zone; nothing when the text is anything else or names no real day
/// (see `isRealDate`). `hasTime`, when given, tells whether the text gave a time of day other than
/// midnight (spreadsheets write a day as its midnight).
std::optional<TimePoint> parseIsoLocal(std::string_view text, bool* hasTime = nullptr);

/// The shortest decimal text that reads back as the same double ("1", "0.5", "0.2627450980392157").
std::string shortestDecimal(double value);
/// A decimal number with optional sign, point and exponent, the whole text; nothing otherwise.
std::optional<double> parseDecimal(std::string_view text);
/// A decimal integer with optional leading minus sign, the whole text; nothing otherwise.
std::optional<std::int64_t> parseInteger(std::string_view text);

/// "r,g,b,a" with the shortest decimals, and back (exactly four numbers from 0 to 1).
std::string formatColor(const Color& c);
std::optional<Color> parseColor(std::string_view text);

/// Settles the days of a record that may lack its start or due day, from what it gave: no due day
/// makes it due the day it starts; no start day starts it at `blank`'s date, or on its due day when
/// that is earlier, so that it never starts after it is due.
void settleDates(task& t, std::optional<TimePoint> date, std::optional<TimePoint> due, const task& blank);

/// The hour and minute of the instant in the user's time zone.
void timeOfDay(TimePoint t, std::int64_t& hour, std::int64_t& minute);

/// Keeps a record's end after its start when both fall on one day and one of the two times of day
/// came from the blank task rather than from the record: an end the record did not give becomes the
/// end of the day (23:59), as a task due on a day without a time is due by the end of it; a start it
/// did not give becomes the start of the day. Times the record gave both are kept as it gave them.
void keepEndAfterStart(task& t, bool startGiven, bool endGiven);

/// Reads true/false (also TRUE, yes, 1 and their opposites); nothing for anything else.
std::optional<bool> parseFlag(std::string_view text);

/// The line (from 1) holding the first byte that is not well-formed UTF-8; nothing when all is.
std::optional<std::size_t> firstNonUtf8Line(std::string_view text);

} // namespace tamsel::interchange
