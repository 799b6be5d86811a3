// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/natural_date.h"

#include "platform/text.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace tamsel {

namespace {

// The views point into `text`, so the words last only as long as the caller's string. Only spaces
// and tabs separate words.
std::vector<std::string_view> splitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        // Blanks at the end of the text leave `start` at `text.size()`, and without this test they
        // would add an empty word.
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Reads all of `text` as a number of at most `maxDigits` digits.
std::optional<int> number(std::string_view text, std::size_t maxDigits = 4)
{
    // Digits only: from_chars would take a minus sign, and "-6" is no time of day.
    if (text.empty() || text.size() > maxDigits || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// Leaves `text` as it is when the suffix is all of it, so that a lone "h" or "pm" is not cut down
// to an empty hour.
bool removeSuffix(std::string_view& text, std::string_view suffix)
{
    if (text.size() <= suffix.size() || text.substr(text.size() - suffix.size()) != suffix)
        return false;
    text.remove_suffix(suffix.size());
    return true;
}

// Days count from 0 for Sunday to 6 for Saturday. `matchDay` subtracts these numbers from those of
// `Calendar::weekday`, so the two must count alike.
struct WeekdayName
{
    std::string_view name;
    int weekday;
};

// English names and their short forms, German names and their dotted short forms (undotted
// ones such as "do" or "so" are ordinary words of a task's name).
constexpr std::array<WeekdayName, 28> kWeekdays = {{
    {"sun", 0},      {"sunday", 0},   {"mon", 1},        {"monday", 1},   {"tue", 2},     {"tues", 2},
    {"tuesday", 2},  {"wed", 3},      {"wednesday", 3},  {"thu", 4},      {"thurs", 4},   {"thursday", 4},
    {"fri", 5},      {"friday", 5},   {"sat", 6},        {"saturday", 6}, {"sonntag", 0}, {"montag", 1},
    {"dienstag", 2}, {"mittwoch", 3}, {"donnerstag", 4}, {"freitag", 5},  {"samstag", 6}, {"sonnabend", 6},
    {"mo.", 1},      {"di.", 2},      {"mi.", 3},        {"do.", 4},
}};
// The rest of the dotted German names; `weekdayOf` has to search both tables.
constexpr std::array<WeekdayName, 3> kMoreWeekdays = {{{"fr.", 5}, {"sa.", 6}, {"so.", 0}}};

// Compares whole words exactly, so the caller must pass them in lower case.
std::optional<int> weekdayOf(std::string_view word)
{
    for (const auto& w : kWeekdays)
        if (w.name == word)
            return w.weekday;
    for (const auto& w : kMoreWeekdays)
        if (w.name == word)
            return w.weekday;
    return std::nullopt;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (word == n)
            return true;
    return false;
}

// Today's date with `days` days and `months` months added, as midnight.
TimePoint dayFrom(TimePoint now, const platform::Calendar& cal, int days, int months = 0)
{
    // The sums are not brought into range here: 30 December plus 3 days goes to `Calendar::make`
    // as day 33 of month 12.
    const platform::DateParts p = cal.parts(now);
    return cal.make(p.year, p.month + months, p.day + days);
}

enum class Unit
{
    Day,
    Week,
    Month
};

// The one-letter forms are meant for compact offsets such as "+3d"; `matchDay` turns them down
// after "next" and "in", where the unit is a word of its own.
std::optional<Unit> unitOf(std::string_view word)
{
    if (isOneOf(word, {"d", "day", "days", "t", "tag", "tage", "tagen"}))
        return Unit::Day;
    if (isOneOf(word, {"w", "week", "weeks", "woche", "wochen"}))
        return Unit::Week;
    if (isOneOf(word, {"m", "month", "months", "monat", "monate", "monaten"}))
        return Unit::Month;
    return std::nullopt;
}

// `n` may be negative ("-2w" gives -14 days). A month is added to the month number and not as a
// count of days.
TimePoint offsetDay(TimePoint now, const platform::Calendar& cal, int n, Unit unit)
{
    switch (unit) {
    case Unit::Day:
        return dayFrom(now, cal, n);
    case Unit::Week:
        return dayFrom(now, cal, 7 * n);
    case Unit::Month:
        return dayFrom(now, cal, 0, n);
    }
    return dayFrom(now, cal, 0);
}

// Takes exactly four, two and two digits with dashes between them, whatever the locale's own date
// order.
std::optional<TimePoint> isoDay(std::string_view w, const platform::Calendar& cal)
{
    if (w.size() != 10 || w[4] != '-' || w[7] != '-')
        return std::nullopt;
    auto y = number(w.substr(0, 4)), m = number(w.substr(5, 2), 2), d = number(w.substr(8, 2), 2);
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1)
        return std::nullopt;
    // The checks above set no upper limit for the day, so 2024-04-31 is only caught by reading the
    // date back and finding another month or day.
    const TimePoint t = cal.make(*y, *m, *d);
    const platform::DateParts back = cal.parts(t);
    if (back.month != *m || back.day != *d) // 2024-02-30 is no day
        return std::nullopt;
    return t;
}

// `words` tells the caller how far to move on after the phrase.
struct DayMatch
{
    TimePoint day;
    std::size_t words;
};

// A day phrase at the start of `words` (lower-cased), with the number of words it takes.
std::optional<DayMatch> matchDay(const std::vector<std::string>& words, std::size_t at, TimePoint now,
                                 const platform::Calendar& cal)
{
    if (at >= words.size())
        return std::nullopt;
    const std::string_view w = words[at];
    if (isOneOf(w, {"today", "heute"}))
        return DayMatch{dayFrom(now, cal, 0), 1};
    if (isOneOf(w, {"tomorrow", "tmr", "morgen"}))
        return DayMatch{dayFrom(now, cal, 1), 1};
    if (isOneOf(w, {"yesterday", "gestern"}))
        return DayMatch{dayFrom(now, cal, -1), 1};
    if (isOneOf(w, {"übermorgen"}))
        return DayMatch{dayFrom(now, cal, 2), 1};
    const int today = cal.weekday(now);
    // A weekday by its name is the next one after today. On a Wednesday (3) "mon" (1) gives (1 - 3
    // + 7) % 7 = 5 days ahead; "wed" gives 0, which becomes 7, so the result is never today.
    if (auto wd = weekdayOf(w)) {
        int ahead = (*wd - today + 7) % 7;
        return DayMatch{dayFrom(now, cal, ahead == 0 ? 7 : ahead), 1};
    }
    if (at + 1 < words.size() &&
        isOneOf(w, {"next", "nächsten", "nächster", "nächste", "nächstes", "kommenden", "kommender"})) {
        if (auto wd = weekdayOf(words[at + 1])) {
            // That weekday in the week after this one, weeks starting on the locale's first day.
            const int first = cal.firstDayOfWeek();
            // With weeks starting on Monday (1) and today a Wednesday (3), 2 days of this week
            // have passed. "next fri" is day 4 of its week, so it lies 7 - 2 + 4 = 9 days ahead,
            // while a plain "fri" would be 2.
            const int sinceWeekStart = (today - first + 7) % 7;
            const int dayInWeek = (*wd - first + 7) % 7;
            return DayMatch{dayFrom(now, cal, 7 - sinceWeekStart + dayInWeek), 2};
        }
        // "next week" is 7 days from today, not the start of that week. A single letter after
        // "next" is not taken as a unit.
        if (auto unit = unitOf(words[at + 1]); unit && words[at + 1].size() > 1)
            return DayMatch{offsetDay(now, cal, 1, *unit), 2};
    }
    if (at + 2 < words.size() && isOneOf(w, {"in"})) {
        auto n = number(words[at + 1], 4);
        auto unit = unitOf(words[at + 2]);
        if (n && unit && words[at + 2].size() > 1)
            return DayMatch{offsetDay(now, cal, *n, *unit), 3};
    }
    // For "+10d" `digits` stops at 3, which leaves "10" as the number and "d" as the unit. A word
    // such as "+acme" has no digits, fails here and can still become the client in
    // `parseQuickAdd`.
    if (w.size() >= 3 && (w[0] == '+' || w[0] == '-')) {
        std::size_t digits = 1;
        while (digits < w.size() && w[digits] >= '0' && w[digits] <= '9')
            ++digits;
        auto n = number(w.substr(1, digits - 1), 4);
        auto unit = unitOf(w.substr(digits));
        if (n && unit && digits < w.size())
            return DayMatch{offsetDay(now, cal, w[0] == '-' ? -*n : *n, *unit), 1};
    }
    if (auto d = isoDay(w, cal))
        return DayMatch{*d, 1};
    // Only words with both a digit and a date separator go to the locale's parser, so "9:30" or a
    // plain "12" is never tried as a date.
    if (w.find_first_of("0123456789") != std::string_view::npos && w.find_first_of("/.-") != std::string_view::npos)
        if (auto d = cal.parseShortDate(w))
            return DayMatch{*d, 1};
    return std::nullopt;
}

struct TimeMatch
{
    PhraseTime time;
    std::size_t words;
};

// A time with an explicit mark ("9:30", "9am", "14h", "14 uhr"); a bare hour ("9") only when
// `bareHour` allows it.
std::optional<PhraseTime> readTime(std::string_view w, bool bareHour)
{
    int pm = -1; // -1 none, 0 am, 1 pm
    bool marked = false;
    // The mark is cut off first, so that what remains is only the hour, with or without minutes.
    if (removeSuffix(w, "am") || removeSuffix(w, "a.m.") || removeSuffix(w, "a")) {
        pm = 0;
    } else if (removeSuffix(w, "pm") || removeSuffix(w, "p.m.") || removeSuffix(w, "p")) {
        pm = 1;
    } else if (removeSuffix(w, "uhr") || removeSuffix(w, "h")) {
        marked = true;
    }
    std::string_view hourText = w, minuteText;
    // A final "h" is already gone by now, so an "h" found here stands between hour and minutes, as
    // in "14h30". Minutes need two digits: "9:5" is refused.
    if (auto sep = w.find_first_of(":.h"); sep != std::string_view::npos) {
        hourText = w.substr(0, sep);
        minuteText = w.substr(sep + 1);
        if (minuteText.size() != 2)
            return std::nullopt;
        marked = true;
    }
    auto hour = number(hourText, 2);
    auto minute = minuteText.empty() ? std::optional<int>(0) : number(minuteText, 2);
    if (!hour || !minute || *minute > 59)
        return std::nullopt;
    // With am or pm the hour must be 1 to 12, and 12 counts as 0 before the half day is added:
    // "12am" is 0:00, "12pm" is 12:00 and "3pm" is 15:00.
    if (pm >= 0) {
        if (*hour < 1 || *hour > 12)
            return std::nullopt;
        *hour = *hour % 12 + (pm == 1 ? 12 : 0);
    } else if (!marked && !bareHour) {
        // This keeps the 3 of "buy 3 apples" in the task's name.
        return std::nullopt;
    }
    if (*hour > 23)
        return std::nullopt;
    return PhraseTime{*hour, *minute};
}

// A time in one word or two ("9 am", "14 uhr").
std::optional<TimeMatch> matchTime(const std::vector<std::string>& words, std::size_t at, bool bareHour)
{
    if (at >= words.size())
        return std::nullopt;
    // The two words are joined so that `readTime` sees "9am". If that is no time, the first word
    // is tried alone: "14 pm" can still match as 14:00 with one word, leaving "pm" to the caller.
    if (at + 1 < words.size() && isOneOf(words[at + 1], {"am", "pm", "a.m.", "p.m.", "uhr", "h"}))
        if (auto t = readTime(words[at] + words[at + 1], true))
            return TimeMatch{*t, 2};
    if (auto t = readTime(words[at], bareHour))
        return TimeMatch{*t, 1};
    return std::nullopt;
}

// "9-11", "9:30-11:15", "9am-2pm": both ends; the second end may leave out its mark.
std::optional<std::pair<PhraseTime, PhraseTime>> matchRange(std::string_view w)
{
    // The range must be one word without blanks. Each end is read by itself, so "9-2pm" runs from
    // 9:00 to 14:00, and an ISO date fails because its year is longer than an hour may be.
    const auto dash = w.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == w.size())
        return std::nullopt;
    auto from = readTime(w.substr(0, dash), true), to = readTime(w.substr(dash + 1), true);
    if (!from || !to)
        return std::nullopt;
    return std::pair{*from, *to};
}

// Keeps one word for each word given, in the same order; `parseQuickAdd` uses one index for both
// lists.
std::vector<std::string> lowerWords(const std::vector<std::string_view>& words)
{
    std::vector<std::string> out;
    out.reserve(words.size());
    for (std::string_view w : words)
        out.push_back(platform::lowerCase(w));
    return out;
}

} // namespace

std::optional<PhraseTime> parseTimePhrase(std::string_view text)
{
    const auto words = lowerWords(splitWords(text));
    auto t = matchTime(words, 0, true);
    // The time must use up the whole text: "9 am sharp" is refused.
    if (!t || t->words != words.size())
        return std::nullopt;
    return t->time;
}

// Reads an optional day, then an optional time, and fails when anything is left over. A time alone
// leaves `day` unset, which `phraseInstant` later fills with today.
std::optional<PhraseDate> parseDatePhrase(std::string_view text, TimePoint now, const platform::Calendar& cal)
{
    const auto words = lowerWords(splitWords(text));
    if (words.empty())
        return std::nullopt;
    PhraseDate out;
    std::size_t at = 0;
    if (auto d = matchDay(words, 0, now, cal)) {
        out.day = d->day;
        at = d->words;
    }
    // The word is skipped only when another follows. In "tomorrow at" it stays, is no time, and
    // the phrase is refused.
    if (at < words.size() && isOneOf(words[at], {"at", "um"}) && at + 1 < words.size())
        ++at;
    if (at < words.size()) {
        auto t = matchTime(words, at, true);
        if (!t)
            return std::nullopt;
        out.time = t->time;
        at += t->words;
    }
    if (at != words.size())
        return std::nullopt;
    return out;
}

// Only the date is taken from the phrase's day; hour and minute come from its time or from a
// default `PhraseTime`.
TimePoint phraseInstant(const PhraseDate& phrase, TimePoint now, const platform::Calendar& cal)
{
    const platform::DateParts p = cal.parts(phrase.day.value_or(now));
    const PhraseTime t = phrase.time.value_or(PhraseTime{});
    return cal.make(p.year, p.month, p.day, t.hour, t.minute);
}

// Goes through the words once from left to right. Each is offered to the fields that are still
// empty, and what none of them takes becomes the name, so this never fails. Matching uses the
// lower-case words; the name, team member and client keep their original spelling.
QuickAdd parseQuickAdd(std::string_view line, TimePoint now, const platform::Calendar& cal)
{
    QuickAdd q;
    const auto original = splitWords(line);
    const auto words = lowerWords(original);
    auto setTime = [&](const TimeMatch& t, std::size_t& i) {
        q.start = t.time;
        i += t.words;
    };
    for (std::size_t i = 0; i < words.size();) {
        const std::string_view w = original[i];
        if (w.size() > 1 && w[0] == '@' && !q.teamMember) {
            q.teamMember = std::string(w.substr(1));
            ++i;
            continue;
        }
        if (!q.day) {
            // The day is tried before the client, so the first "+3d" is an offset. Once a day is
            // set, later day phrases are no longer looked for, and a second "+3d" can become the
            // client.
            if (auto d = matchDay(words, i, now, cal)) {
                q.day = d->day;
                i += d->words;
                // A time right after the day may be a bare hour ("tomorrow 9").
                std::size_t at = i < words.size() && isOneOf(words[i], {"at", "um"}) ? i + 1 : i;
                // `i` moves past "at" only when a time follows it. In "tomorrow at home" it stays
                // on "at", which then goes into the name.
                if (!q.start) {
                    if (auto r = at < words.size() ? matchRange(words[at]) : std::nullopt) {
                        q.start = r->first;
                        q.end = r->second;
                        i = at + 1;
                    } else if (auto t = matchTime(words, at, true)) {
                        i = at;
                        setTime(*t, i);
                    }
                }
                continue;
            }
        }
        if (w.size() > 1 && w[0] == '+' && !q.client) {
            q.client = std::string(w.substr(1));
            ++i;
            continue;
        }
        if (!q.start) {
            if (auto r = matchRange(words[i])) {
                q.start = r->first;
                q.end = r->second;
                ++i;
                continue;
            }
            // Away from a day phrase, a bare hour counts only after "at" or "um": "call at 9" sets
            // 9:00, "call 9" keeps the number in the name.
            const bool lead = isOneOf(words[i], {"at", "um"});
            if (auto t = matchTime(words, lead ? i + 1 : i, lead)) {
                if (lead)
                    ++i;
                setTime(*t, i);
                continue;
            }
        }
        // Words are joined by one space, however many blanks or tabs stood between them.
        if (!q.name.empty())
            q.name += ' ';
        q.name += w;
        ++i;
    }
    return q;
}

// Fields the line did not mention keep the values already in `t`.
void applyQuickAdd(const QuickAdd& q, task& t, const platform::Calendar& cal)
{
    if (!q.name.empty())
        t.name = q.name;
    if (q.day) {
        t.date = *q.day;
        // A new task is due on its start day unless the form says later.
        if (cal.compareDays(t.date, t.due) < 0)
            t.due = *q.day;
    }
    if (q.start) {
        t.startHour = q.start->hour;
        t.startMin = q.start->minute;
        // Without an end in the line, the task's own end stays if it is after the new start.
        // Otherwise it moves to an hour after it: a start of 14:30 with an end of 10:00 gives
        // 15:30. The hour stops at 23, so it does not run into the next day.
        if (!q.end && (t.endHour * 60 + t.endMin) <= (t.startHour * 60 + t.startMin)) {
            t.endHour = std::min<std::int64_t>(23, t.startHour + 1);
            t.endMin = t.startMin;
        }
    }
    // An end given in the line replaces the task's own.
    if (q.end) {
        t.endHour = q.end->hour;
        t.endMin = q.end->minute;
    }
    if (q.teamMember)
        t.teamMember = *q.teamMember;
    if (q.client)
        t.client = *q.client;
}

} // namespace tamsel
