// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/week_layout.h"

#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace tamsel {

namespace {
const std::string& groupName(const task& t, WeekGrouping grouping)
{
    return grouping == WeekGrouping::TeamMember ? t.teamMember : t.client;
}

// Rows by name ignoring case; the tasks nobody is named for come last.
bool rowBefore(const std::string& a, const std::string& b)
{
    // When just one of the two names is `kUnassigned`, the other goes first; when both or neither
    // are, the names themselves decide.
    const bool ua = a == kUnassigned, ub = b == kUnassigned;
    if (ua != ub)
        return ub;
    const std::string la = platform::lowerCase(a), lb = platform::lowerCase(b);
    // The exact text breaks a tie of the lower-cased forms, so "Ann" and "ann" stay two rows in a
    // fixed order, and only identical names compare as equal.
    return la != lb ? la < lb : a < b;
}
} // namespace

// Matches the exact name, case included; -1 when no row has it.
std::int64_t WeekLayout::rowOf(const std::string& name) const
{
    auto it = std::find(rows.begin(), rows.end(), name);
    return it == rows.end() ? -1 : it - rows.begin();
}

TimePoint weekStartOf(TimePoint day, const platform::Calendar& cal)
{
    // Adding 7 keeps the remainder from going negative: weekday 1 with first day 2 gives (1 - 2 +
    // 7) % 7 = 6 days back.
    const int back = (cal.weekday(day) - cal.firstDayOfWeek() + 7) % 7;
    const platform::DateParts p = cal.parts(day);
    // The day can be zero or less here (day 2, 5 back, gives -3); `make` has to carry it into the
    // month before.
    return cal.make(p.year, p.month, p.day - back);
}

WeekLayout layoutWeek(const TaskManager& store, TimePoint anyDay, WeekGrouping grouping, const platform::Calendar& cal,
                      const std::vector<std::string>& alwaysShown)
{
    WeekLayout week;
    const TimePoint start = weekStartOf(anyDay, cal);
    const platform::DateParts p = cal.parts(start);
    // Eight starts for seven days: the last is the exclusive end of the week. Each is made from a
    // calendar date, not by adding 24 hours, so a clock change doesn't shift the later days.
    for (int d = 0; d < 8; ++d)
        week.dayStarts[static_cast<std::size_t>(d)] = d == 0 ? start : cal.make(p.year, p.month, p.day + d);
    const TimePoint end = week.dayStarts[7];

    // One pass over the list: a task outside the week costs two comparisons.
    const TaskList& list = store.fullList();
    std::vector<std::uint32_t> inWeek;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const task& t = list[i];
        if (t.date >= start && t.date < end && !t.hidden && t.status == 0)
            inWeek.push_back(list.slotAt(i));
    }

    std::unordered_map<std::string, std::size_t> rowIndex;
    // These names get a row even when no task of the week falls in it.
    std::vector<std::string> names(alwaysShown.begin(), alwaysShown.end());
    for (std::uint32_t slot : inWeek)
        names.push_back(groupName(*store.taskInSlot(slot), grouping));
    std::sort(names.begin(), names.end(), rowBefore);
    // `unique` drops only neighbours, so it relies on the sort having put identical names
    // together.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    week.rows = std::move(names);
    for (std::size_t r = 0; r < week.rows.size(); ++r)
        rowIndex.emplace(week.rows[r], r);
    // Seven cells per row, row after row: row 2, day 3 is cell 2 * 7 + 3 = 17.
    week.cells.resize(week.rows.size() * 7);

    for (std::uint32_t slot : inWeek) {
        const task& t = *store.taskInSlot(slot);
        // The last day start not after the task's date: a date equal to `dayStarts[2]` gives 3 - 1
        // = 2. The week filter above keeps the result within 0 to 6.
        const auto day =
            std::upper_bound(week.dayStarts.begin(), week.dayStarts.end(), t.date) - week.dayStarts.begin() - 1;
        week.cells[rowIndex[groupName(t, grouping)] * 7 + static_cast<std::size_t>(day)].push_back(slot);
    }
    // By start minute, then name; full ties keep the full list's order.
    for (auto& cell : week.cells)
        std::stable_sort(cell.begin(), cell.end(), [&](std::uint32_t a, std::uint32_t b) {
            const task& x = *store.taskInSlot(a);
            const task& y = *store.taskInSlot(b);
            const auto kx = x.startHour * 60 + x.startMin, ky = y.startHour * 60 + y.startMin;
            return kx != ky ? kx < ky : x.name < y.name;
        });
    return week;
}

task movedInWeek(const task& t, const WeekLayout& week, int toDay, const std::string& toRow, WeekGrouping grouping,
                 const platform::Calendar& cal)
{
    task moved = t;
    // Whole calendar days, negative for a move back. The due date shifts by the same number, so a
    // task dated the 10th and due the 15th, dropped on the 12th, becomes due the 17th.
    const std::int64_t shift = cal.dayNumber(week.dayStarts[static_cast<std::size_t>(toDay)]) - cal.dayNumber(t.date);
    auto shifted = [&](TimePoint at) {
        const platform::DateParts q = cal.parts(at);
        return cal.make(q.year, q.month, q.day + static_cast<int>(shift), q.hour, q.minute, q.second);
    };
    if (shift != 0) {
        moved.date = shifted(t.date);
        moved.due = shifted(t.due);
    }
    (grouping == WeekGrouping::TeamMember ? moved.teamMember : moved.client) = toRow;
    return moved;
}

std::vector<std::uint32_t> nextTasksToday(const TaskManager& store, TimePoint now, const platform::Calendar& cal,
                                          std::size_t count)
{
    const platform::DateParts p = cal.parts(now);
    const TimePoint start = cal.make(p.year, p.month, p.day), end = cal.make(p.year, p.month, p.day + 1);
    // Seconds are dropped, so at 14:30:45 (minute 870) a task starting at 14:30 still counts.
    const std::int64_t minute = p.hour * 60 + p.minute;
    const TaskList& list = store.fullList();
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const task& t = list[i];
        if (t.date >= start && t.date < end && !t.hidden && t.status == 0 && t.startHour * 60 + t.startMin >= minute)
            out.push_back(list.slotAt(i));
    }
    std::stable_sort(out.begin(), out.end(), [&](std::uint32_t a, std::uint32_t b) {
        const task& x = *store.taskInSlot(a);
        const task& y = *store.taskInSlot(b);
        const auto kx = x.startHour * 60 + x.startMin, ky = y.startHour * 60 + y.startMin;
        return kx != ky ? kx < ky : x.name < y.name;
    });
    // Cut only after sorting, so the earliest starts are the ones kept.
    if (out.size() > count)
        out.resize(count);
    return out;
}

std::string timeRange(const task& t)
{
    char buffer[64];
    // Only minutes are padded, as in 9:05–17:00.
    std::snprintf(buffer, sizeof buffer, "%d:%02d\u2013%d:%02d", static_cast<int>(t.startHour),
                  static_cast<int>(t.startMin), static_cast<int>(t.endHour), static_cast<int>(t.endMin));
    return buffer;
}

} // namespace tamsel
