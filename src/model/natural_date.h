// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"
#include "platform/calendar.h"
#include "platform/time_point.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

/// A time of day read from a phrase.
struct PhraseTime
{
    int hour = 0;
    int minute = 0;
    bool operator==(const PhraseTime&) const = default;
};

/// What a date phrase says: a day (midnight), a time of day, or both.
struct PhraseDate
{
    std::optional<TimePoint> day;
    std::optional<PhraseTime> time;
};

/// Reads a date phrase, in English or German, relative to `now` in the calendar's time zone:
/// "today", "tomorrow", "yesterday", a weekday ("fri", "friday", "freitag": the next one after
/// today), "next mon" (that weekday in the week after this one), "in 3 days", "in 2 weeks",
/// "+3d", "+2w", an ISO date ("2024-01-05"), the locale's short date; optionally followed by a
/// time ("9", "9:30", "9am", "2:15pm", "14h", "14 uhr"). A time alone is a phrase too. Letters'
/// case does not matter. Empty when the whole text is not such a phrase.
std::optional<PhraseDate> parseDatePhrase(std::string_view text, TimePoint now, const platform::Calendar& cal);

/// A time of day alone: "9", "9:30", "9am", "9:30 pm", "14h", "14.30", "14 Uhr".
std::optional<PhraseTime> parseTimePhrase(std::string_view text);

/// The instant a phrase names: its day (today when it gives only a time) at its time (midnight
/// when it gives none).
TimePoint phraseInstant(const PhraseDate& phrase, TimePoint now, const platform::Calendar& cal);

/// What a quick-add line ("Call Acme tomorrow 9:30 @Bob +Acme") says about a new task: "@name" is
/// the team member, "+name" the client ("+2w" stays a date), a date phrase anywhere gives the
/// start day and a time after it (or "9am", "14h", "9:30" anywhere) the start time; a range
/// "9-11" gives the end time too. The other words, in order, are the name.
struct QuickAdd
{
    std::string name;
    std::optional<TimePoint> day;
    std::optional<PhraseTime> start;
    std::optional<PhraseTime> end;
    std::optional<std::string> teamMember;
    std::optional<std::string> client;
};
QuickAdd parseQuickAdd(std::string_view line, TimePoint now, const platform::Calendar& cal);

/// Fills a task from a quick add: name, start and due day, start (and end) time, team member and
/// client where the line gave them; the rest of `t` stays.
void applyQuickAdd(const QuickAdd& q, task& t, const platform::Calendar& cal);

} // namespace tamsel
