#pragma once

#include "model/task.h"
#include "platform/time_point.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::recurrence {

/// The RRULE value (without "RRULE:") for what a user typed: an RFC 5545 rule
/// ("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;COUNT=6", "RRULE:" in front allowed) or one of the short
/// forms `daily`, `weekly`, `weekly:mon,thu`, `monthly`, `yearly`. The text comes back as libical
/// writes the rule, so that one rule always has one text. Nothing, with the reason in `why`, when
/// the text is no rule. Throws platform::MissingLibrary without libical.
std::optional<std::string> normalize(std::string_view text, std::string* why = nullptr);

/// The rule in plain words: "Every 2 weeks on Mon and Thu, 6 times", "Every month on day 31".
/// Empty for an empty or unreadable rule.
std::string summary(const std::string& rule);

/// The series' occurrences, the first at `start`, that fall on the calendar days from `from` to `to`
/// (both included, in the user's time zone), each at `start`'s time of day; at most `limit`.
std::vector<TimePoint> occurrences(const std::string& rule, TimePoint start, TimePoint from, TimePoint to,
                                   std::size_t limit = 1000);

/// What is left of a series, the first occurrence at `start`, once that occurrence is done.
struct Rest
{
    TimePoint start = 0; ///< the next occurrence, at `start`'s time of day
    std::string rule;    ///< the rule of the rest: a COUNT is one less
};
/// Nothing when the occurrence at `start` was the last one (or the rule cannot be read).
std::optional<Rest> rest(const std::string& rule, TimePoint start);

/// `due` as many calendar days after `start` as it was after `oldStart`, at its own time of day.
TimePoint movedDue(TimePoint oldStart, TimePoint due, TimePoint start);

/// The tasks with every series laid out over the days from `from` to `to`: a task with a rule in
/// `rules` (by key) becomes one copy per occurrence in the range, its start and due moved to it;
/// the other tasks stay as they are.
std::vector<task> withOccurrences(const std::vector<task>& tasks, const std::map<std::string, std::string>& rules,
                                  TimePoint from, TimePoint to);

} // namespace tamsel::recurrence
