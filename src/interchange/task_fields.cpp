// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/task_fields.h"

#include "platform/file_io.h"
#include "platform/services.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace tamsel::interchange {

std::string statusNameFor(std::int64_t status)
{
    return status == 0 ? "Open" : status == 1 ? "Closed" : "";
}

std::string priorityNameFor(std::int64_t priority)
{
    switch (priority) {
    case 0:
        return "Low";
    case 1:
        return "Medium";
    case 2:
        return "High";
    default:
        return "";
    }
}

std::string formatIsoLocal(TimePoint t)
{
    const platform::DateParts p = platform::calendar().parts(t);
    char buffer[48];
    // The year is padded to four digits because the readers take exactly four: year 5 is written
    // as "0005".
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buffer;
}

std::string formatIsoDate(TimePoint t)
{
    const platform::DateParts p = platform::calendar().parts(t);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buffer;
}

namespace {

// Reads exactly `count` digits, with no sign or blank allowed, and moves `pos` only on success. In
// "2024-1-05" the month would be "1-", so the read fails.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool readChar(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// `month` indexes the table and must be 1 to 12. By the leap rule 2000 has a 29 February and 1900
// has none.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

bool isRealDate(int year, int month, int day)
{
    // The order matters: the month is checked before `daysInMonth` uses it as an index.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool isStorableInstant(TimePoint t)
{
    // Both bounds are seconds since 1970 in UTC. The first number is the start of 0001-01-01 and
    // the second the start of 9999-12-31, each moved one day of 86400 seconds inward.
    constexpr double kEarliest = -62135596800.0 + 86400.0; // 0001-01-02 00:00 UTC
    constexpr double kLatest = 253402214400.0 - 86400.0;   // 9999-12-30 00:00 UTC
    return std::isfinite(t) && t >= kEarliest && t <= kLatest;
}

bool isRealTime(int hour, int minute, int second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

std::optional<TimePoint> parseIsoLocal(std::string_view text, bool* hasTime)
{
    // Cleared first, so that it is false on every failing return too.
    if (hasTime)
        *hasTime = false;
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, pos, 4, year) || !readChar(text, pos, '-') || !readDigits(text, pos, 2, month) ||
        !readChar(text, pos, '-') || !readDigits(text, pos, 2, day))
        return std::nullopt;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != ' ')
            return std::nullopt;
        ++pos;
        if (!readDigits(text, pos, 2, hour) || !readChar(text, pos, ':') || !readDigits(text, pos, 2, minute))
            return std::nullopt;
        // Seconds may be missing, but whatever follows the minutes must be a colon and two digits.
        // A zone suffix is therefore refused: "15:30Z" fails here and "15:30:00Z" at the length
        // check below.
        if (pos < text.size() && (!readChar(text, pos, ':') || !readDigits(text, pos, 2, second)))
            return std::nullopt;
        if (pos != text.size())
            return std::nullopt;
    }
    // `isRealTime` lets a leap second through, but it is refused here.
    if (!isRealDate(year, month, day) || !isRealTime(hour, minute, second) || second == 60)
        return std::nullopt;
    const TimePoint t = platform::calendar().make(year, month, day, hour, minute, second);
    // Checked after the conversion to an instant, since the calendar day alone does not tell.
    // "0001-01-01" is a real date, yet lies before the earliest storable instant.
    if (!isStorableInstant(t))
        return std::nullopt;
    // Spreadsheets write a day as its midnight.
    if (hasTime)
        *hasTime = hour != 0 || minute != 0 || second != 0;
    return t;
}

std::string shortestDecimal(double value)
{
    char buffer[40];
    // Without a precision argument `to_chars` writes the shortest text that reads back exactly,
    // with a point whatever the locale. The buffer holds any double, so the "0" is only a
    // fallback.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<double> parseDecimal(std::string_view text)
{
    // `from_chars` does not take a leading plus sign.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || !(text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9')))
        return std::nullopt; // from_chars would also take "inf" and "nan"
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Stopping before the end refuses "1.5x", the error code refuses "1e999" as out of range, and
    // the finite check catches "-inf", which passes the test of the first character.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    std::int64_t v = 0;
    // `from_chars` takes no blanks and no plus sign, and reports a number beyond 64 bits as an
    // error, so such text gives nothing rather than a cut-off value.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::string formatColor(const Color& c)
{
    return shortestDecimal(c.red) + "," + shortestDecimal(c.green) + "," + shortestDecimal(c.blue) + "," +
           shortestDecimal(c.alpha);
}

std::optional<Color> parseColor(std::string_view text)
{
    double parts[4];
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at a comma and the fourth takes all the rest. A fifth number
        // is refused that way: the last part of "1,0,0,1,0" is "1,0", which is no decimal.
        const std::size_t comma = i < 3 ? text.find(',') : std::string_view::npos;
        if (i < 3 && comma == std::string_view::npos)
            return std::nullopt;
        auto v = parseDecimal(text.substr(0, comma));
        if (!v || *v < 0.0 || *v > 1.0)
            return std::nullopt;
        parts[i] = *v;
        text = i < 3 ? text.substr(comma + 1) : std::string_view();
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

// With a blank date of 10 January and no start given, a due day of 5 January starts the task on
// the 5th, and one of 20 January starts it on the 10th. Days that are both given are kept as they
// are, whatever their order.
void settleDates(task& t, std::optional<TimePoint> date, std::optional<TimePoint> due, const task& blank)
{
    if (date)
        t.date = *date;
    else if (due && *due < blank.date)
        t.date = *due;
    else
        t.date = blank.date;
    t.due = due ? *due : date ? *date : blank.due;
}

void timeOfDay(TimePoint t, std::int64_t& hour, std::int64_t& minute)
{
    const platform::DateParts p = platform::calendar().parts(t);
    hour = p.hour;
    minute = p.minute;
}

// Reads the task's start and due days, so these must be settled before the call. If only a start
// of 15:00 was given and the end is 10:00, the end becomes 23:59; if only an end of 08:00 was
// given and the start is 9:00, the start becomes 0:00. Equal times stay.
void keepEndAfterStart(task& t, bool startGiven, bool endGiven)
{
    const platform::Calendar& cal = platform::calendar();
    if (startGiven == endGiven || cal.startOfDay(t.date) != cal.startOfDay(t.due))
        return;
    if (t.endHour * 60 + t.endMin >= t.startHour * 60 + t.startMin)
        return;
    if (!endGiven) {
        t.endHour = 23;
        t.endMin = 59;
    } else {
        t.startHour = 0;
        t.startMin = 0;
    }
}

std::optional<bool> parseFlag(std::string_view text)
{
    std::string lower(text);
    // Only ASCII letters are lowered, so the result does not depend on the locale.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (lower == "true" || lower == "yes" || lower == "1")
        return true;
    if (lower == "false" || lower == "no" || lower == "0")
        return false;
    return std::nullopt;
}

std::optional<std::size_t> firstNonUtf8Line(std::string_view text)
{
    if (platform::isValidUtf8(text))
        return std::nullopt;
    // Only on the way to an error message: find the line by decoding from the start.
    std::size_t line = 1;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead byte tells the length of the sequence. 0 marks a byte that cannot start one,
        // such as a continuation byte.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length is checked before the slice is validated, so a sequence cut off by the end of
        // the text counts as bad. Validating the whole slice also finds wrong continuation bytes.
        if (len == 0 || i + len > n || !platform::isValidUtf8(text.substr(i, len)))
            return line;
        // Counted only after the character has passed, so a bad sequence just before a line break
        // is reported on its own line, not the next.
        if (c == '\n')
            ++line;
        i += len;
    }
    return line;
}

} // namespace tamsel::interchange
