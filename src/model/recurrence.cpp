// Recurrence rules are read, written and expanded by libical: the program keeps the rule's text
// as libical writes it and asks the library's iterator for the occurrences, never parsing a rule
// itself. Occurrences are calendar days (iCalendar DATE values) in the user's time zone, at the
// series' time of day, so that a weekly task stays at 9:00 across a change to or from summer time.

#include "model/recurrence.h"

#include "platform/calendar.h"
#include "platform/services.h"
#include "platform/shared_library.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <tuple>

#pragma GCC visibility push(hidden)
#include <libical/ical.h>
#pragma GCC visibility pop

namespace tamsel::recurrence {
namespace {

constexpr short kEnd = ICAL_RECURRENCE_ARRAY_MAX;
// Rules such as "every 30 February" never give an occurrence; the search for one stops after
// this many steps of the iterator.
constexpr int kMaxSteps = 100000;

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

/// The short forms as rules; nothing for any other text.
std::optional<std::string> shortForm(std::string_view text)
{
    static const std::pair<const char*, const char*> kDays[] = {
        {"mon", "MO"}, {"tue", "TU"}, {"wed", "WE"}, {"thu", "TH"}, {"fri", "FR"}, {"sat", "SA"}, {"sun", "SU"}};
    const std::string t = lower(text);
    if (t == "daily")
        return "FREQ=DAILY";
    if (t == "weekly")
        return "FREQ=WEEKLY";
    if (t == "monthly")
        return "FREQ=MONTHLY";
    if (t == "yearly")
        return "FREQ=YEARLY";
    if (!t.starts_with("weekly:"))
        return std::nullopt;
    std::string days;
    std::size_t pos = 7;
    while (pos <= t.size()) {
        const std::size_t comma = std::min(t.find(',', pos), t.size());
        const std::string day = t.substr(pos, comma - pos);
        auto it = std::find_if(std::begin(kDays), std::end(kDays), [&](const auto& d) { return day == d.first; });
        if (it == std::end(kDays))
            return std::nullopt;
        days += (days.empty() ? "" : ",") + std::string(it->second);
        pos = comma + 1;
    }
    return "FREQ=WEEKLY;BYDAY=" + days;
}

std::optional<icalrecurrencetype> parse(const std::string& rule)
{
    if (rule.empty())
        return std::nullopt;
    icalrecurrencetype r = icalrecurrencetype_from_string(rule.c_str());
    if (r.freq == ICAL_NO_RECURRENCE)
        return std::nullopt;
    return r;
}

std::string written(icalrecurrencetype& r)
{
    char* text = icalrecurrencetype_as_string_r(&r);
    if (!text)
        return {};
    std::string out(text);
    icalmemory_free_buffer(text);
    return out;
}

icaltimetype dateOf(TimePoint t)
{
    const platform::DateParts p = platform::calendar().parts(t);
    icaltimetype d{};
    d.year = p.year;
    d.month = p.month;
    d.day = p.day;
    d.is_date = 1;
    return d;
}

auto dayOf(const icaltimetype& d)
{
    return std::tuple(d.year, d.month, d.day);
}

/// The occurrence on day `d` at the time of day of `start`.
TimePoint at(const icaltimetype& d, TimePoint start)
{
    const platform::DateParts p = platform::calendar().parts(start);
    return platform::calendar().make(d.year, d.month, d.day, p.hour, p.minute, p.second);
}

struct IteratorFree
{
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using Iterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

/// An iterator over the series from `start`. The series' days are dates, so an UNTIL another
/// client wrote as a time is taken as its day.
Iterator iterate(icalrecurrencetype r, TimePoint start)
{
    if (!icaltime_is_null_time(r.until)) {
        r.until.is_date = 1;
        r.until.hour = r.until.minute = r.until.second = 0;
        r.until.zone = nullptr;
    }
    return Iterator(icalrecur_iterator_new(r, dateOf(start)));
}

const char* unitName(icalrecurrencetype_frequency f)
{
    switch (f) {
    case ICAL_SECONDLY_RECURRENCE:
        return "second";
    case ICAL_MINUTELY_RECURRENCE:
        return "minute";
    case ICAL_HOURLY_RECURRENCE:
        return "hour";
    case ICAL_DAILY_RECURRENCE:
        return "day";
    case ICAL_WEEKLY_RECURRENCE:
        return "week";
    case ICAL_MONTHLY_RECURRENCE:
        return "month";
    case ICAL_YEARLY_RECURRENCE:
        return "year";
    default:
        return "";
    }
}

std::string ordinal(int n)
{
    if (n == -1)
        return "last";
    if (n < 0)
        return ordinal(-n) + " from last";
    const int tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : n % 10 == 1              ? "st"
                         : n % 10 == 2              ? "nd"
                         : n % 10 == 3              ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

/// "Mon", "Mon and Thu", "Mon, Wed and Fri".
std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

} // namespace

std::optional<std::string> normalize(std::string_view text, std::string* why)
{
    auto refuse = [why](std::string reason) -> std::optional<std::string> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    std::string rule(text);
    if (lower(rule).starts_with("rrule:"))
        rule.erase(0, 6);
    // A rule is one line of printable ASCII; anything else could break the calendar text it goes into.
    if (rule.empty() || !std::all_of(rule.begin(), rule.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; }))
        return refuse("a repeat rule is an RRULE such as FREQ=WEEKLY;BYDAY=MO,TH or one of daily, weekly, "
                      "weekly:mon,thu, monthly, yearly");
    if (auto s = shortForm(rule))
        rule = *s;
    else if (lower(rule).starts_with("weekly:"))
        return refuse("weekly: takes days as mon,tue,wed,thu,fri,sat,sun, not \"" + rule.substr(7) + "\"");
    platform::requireLibrary(platform::Library::Ical, "Repeating tasks");
    auto r = parse(rule);
    if (!r || lower(rule).find("freq=") == std::string::npos)
        return refuse("\"" + std::string(text) +
                      "\" is no repeat rule: give an RRULE such as FREQ=WEEKLY;BYDAY=MO,TH or one of daily, "
                      "weekly, weekly:mon,thu, monthly, yearly");
    if (r->interval < 1)
        return refuse("a repeat rule's INTERVAL is 1 or more");
    std::string out = written(*r);
    if (out.empty())
        return refuse("the repeat rule could not be written");
    return out;
}

std::string summary(const std::string& rule)
{
    auto r = parse(rule);
    if (!r)
        return {};
    const std::string unit = unitName(r->freq);
    std::string text = r->interval > 1 ? "Every " + std::to_string(r->interval) + " " + unit + "s" : "Every " + unit;

    static const char* kDayNames[] = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::vector<std::string> days;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r->by_day[i] != kEnd; ++i) {
        const int weekday = icalrecurrencetype_day_day_of_week(r->by_day[i]);
        const int position = icalrecurrencetype_day_position(r->by_day[i]);
        const std::string name = weekday >= 1 && weekday <= 7 ? kDayNames[weekday] : "?";
        days.push_back(position == 0 ? name : "the " + ordinal(position) + " " + name);
    }
    std::vector<std::string> monthDays;
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && r->by_month_day[i] != kEnd; ++i)
        monthDays.push_back(r->by_month_day[i] == -1 ? "the last day" : "day " + std::to_string(r->by_month_day[i]));
    static const char* kMonthNames[] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string> months;
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && r->by_month[i] != kEnd; ++i) {
        const int m = r->by_month[i] & 0xff;
        months.push_back(m >= 1 && m <= 12 ? kMonthNames[m] : "?");
    }
    if (!months.empty())
        text += " in " + joined(months);
    if (!days.empty() || !monthDays.empty()) {
        days.insert(days.end(), monthDays.begin(), monthDays.end());
        text += " on " + joined(days);
    }
    if (r->count > 0)
        text += r->count == 1 ? ", once" : ", " + std::to_string(r->count) + " times";
    else if (!icaltime_is_null_time(r->until))
        text += ", until " +
                platform::calendar().shortDate(platform::calendar().make(r->until.year, r->until.month, r->until.day));
    return text;
}

std::vector<TimePoint> occurrences(const std::string& rule, TimePoint start, TimePoint from, TimePoint to,
                                   std::size_t limit)
{
    std::vector<TimePoint> out;
    auto r = parse(rule);
    if (!r)
        return out;
    const auto first = dayOf(dateOf(from)), last = dayOf(dateOf(to)), own = dayOf(dateOf(start));
    // The task's own day is the series' first occurrence even where the rule would not give it (a
    // weekly rule on Mondays for a task that starts on a Wednesday); libical leaves such a day out.
    if (own >= first && own <= last && limit > 0)
        out.push_back(start);
    Iterator it = iterate(*r, start);
    if (!it)
        return out;
    for (int step = 0; step < kMaxSteps && out.size() < limit; ++step) {
        const icaltimetype d = icalrecur_iterator_next(it.get());
        if (icaltime_is_null_time(d) || dayOf(d) > last)
            break;
        if (dayOf(d) >= first && dayOf(d) > own)
            out.push_back(at(d, start));
    }
    return out;
}

std::optional<Rest> rest(const std::string& rule, TimePoint start)
{
    auto r = parse(rule);
    if (!r)
        return std::nullopt;
    Iterator it = iterate(*r, start);
    if (!it)
        return std::nullopt;
    const auto today = dayOf(dateOf(start));
    for (int step = 0; step < kMaxSteps; ++step) {
        const icaltimetype d = icalrecur_iterator_next(it.get());
        if (icaltime_is_null_time(d))
            return std::nullopt;
        if (dayOf(d) <= today)
            continue;
        Rest next;
        next.start = at(d, start);
        if (r->count > 0)
            --r->count;
        next.rule = written(*r);
        return next;
    }
    return std::nullopt;
}

TimePoint movedDue(TimePoint oldStart, TimePoint due, TimePoint start)
{
    const platform::Calendar& cal = platform::calendar();
    const std::int64_t days = cal.dayNumber(due) - cal.dayNumber(oldStart);
    // Noon of the day, so that a change to or from summer time in between cannot move it a day.
    const platform::DateParts day = cal.parts(cal.startOfDay(start) + 12 * 3600.0 + double(days) * 86400.0);
    const platform::DateParts time = cal.parts(due);
    return cal.make(day.year, day.month, day.day, time.hour, time.minute, time.second);
}

std::vector<task> withOccurrences(const std::vector<task>& tasks, const std::map<std::string, std::string>& rules,
                                  TimePoint from, TimePoint to)
{
    std::vector<task> out;
    out.reserve(tasks.size());
    for (const task& t : tasks) {
        auto rule = rules.find(t.key);
        if (rule == rules.end()) {
            out.push_back(t);
            continue;
        }
        for (TimePoint start : occurrences(rule->second, t.date, from, to)) {
            task o = t;
            o.date = start;
            o.due = movedDue(t.date, t.due, start);
            out.push_back(std::move(o));
        }
    }
    return out;
}

} // namespace tamsel::recurrence
