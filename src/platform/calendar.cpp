// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/calendar.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

namespace tamsel::platform {

namespace {
// Answers calendar questions by moving one shared ICU calendar to an instant and reading its
// fields, or by setting fields and reading the instant back. ICU counts milliseconds while the
// instants here are in seconds, so values are scaled on the way in and out. One mutex guards the
// calendar, the short format and the caches. It is not recursive, so a public method that calls
// another must not hold it at that moment.
constexpr double kMsPerSecond = 1000.0;

// Caches grow with the number of distinct days in a task list, which is small; they are
// dropped whole if a pathological input makes them large.
constexpr size_t kCacheLimit = 200000;
} // namespace

// Setting the time and reading fields are separate steps on one mutable calendar, so a caller
// holds `mutex` from `setTime` through its last `field`; otherwise another thread could move the
// calendar in between.
struct Calendar::Impl
{
    mutable std::mutex mutex;
    std::unique_ptr<icu::TimeZone> zone;
    icu::Locale locale;
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::DateFormat> shortFormat;
    mutable std::unordered_map<double, std::string> shortCache;
    mutable std::unordered_map<double, std::string> fileCache;
    mutable std::unordered_map<std::int64_t, TimePoint> midnightCache; // key: y*10000+m*100+d

    void setTime(TimePoint t) const
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(t * kMsPerSecond, status);
    }
    int field(UCalendarDateFields f) const
    {
        UErrorCode status = U_ZERO_ERROR;
        return calendar->get(f, status);
    }
};

Calendar::Calendar(std::string timeZoneId, std::string localeId)
    : m_timeZoneId(std::move(timeZoneId)), m_localeId(std::move(localeId)), m_impl(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_impl->zone.reset(m_timeZoneId.empty()
                           ? icu::TimeZone::detectHostTimeZone()
                           : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(m_timeZoneId)));
    m_impl->locale = m_localeId.empty() ? icu::Locale::getDefault() : icu::Locale(m_localeId.c_str());
    m_impl->calendar = std::make_unique<icu::GregorianCalendar>(*m_impl->zone, m_impl->locale, status);
    if (U_FAILURE(status))
        m_impl->calendar = std::make_unique<icu::GregorianCalendar>(*m_impl->zone, icu::Locale::getUS(), status);
    m_impl->shortFormat.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, m_impl->locale));
    // The format needs the calendar's zone too; otherwise an instant near midnight could be
    // printed as a different day than `parts` gives.
    if (m_impl->shortFormat)
        m_impl->shortFormat->setTimeZone(*m_impl->zone);
}

// Defined here, where `Impl` is complete, because `unique_ptr` needs the full type to delete it.
Calendar::~Calendar() = default;

std::int64_t Calendar::dayNumber(TimePoint t) const
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->setTime(t);
    return m_impl->field(UCAL_JULIAN_DAY);
}

// Takes no lock itself, since `dayNumber` locks on each call. The sign is the reverse of a usual
// comparison: days 10 and 12 give 1.
int Calendar::compareDays(TimePoint first, TimePoint second) const
{
    std::int64_t a = dayNumber(first), b = dayNumber(second);
    return a < b ? 1 : (a == b ? 0 : -1);
}

DateParts Calendar::parts(TimePoint t) const
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->setTime(t);
    DateParts p;
    p.year = m_impl->field(UCAL_EXTENDED_YEAR);
    // ICU counts months from 0, so January becomes 1 here and `make` subtracts the 1 again.
    p.month = m_impl->field(UCAL_MONTH) + 1;
    p.day = m_impl->field(UCAL_DATE);
    p.hour = m_impl->field(UCAL_HOUR_OF_DAY);
    p.minute = m_impl->field(UCAL_MINUTE);
    p.second = m_impl->field(UCAL_SECOND);
    return p;
}

TimePoint Calendar::make(int year, int month, int day, int hour, int minute, int second) const
{
    std::lock_guard lock(m_impl->mutex);
    auto& cal = *m_impl->calendar;
    // Clearing drops what the previous use left, milliseconds included, which are not set below.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, year);
    cal.set(UCAL_MONTH, month - 1);
    cal.set(UCAL_DATE, day);
    cal.set(UCAL_HOUR_OF_DAY, hour);
    cal.set(UCAL_MINUTE, minute);
    cal.set(UCAL_SECOND, second);
    UErrorCode status = U_ZERO_ERROR;
    UDate ms = cal.getTime(status);
    // A failure gives 0.0, which is also the value of the epoch itself.
    return U_FAILURE(status) ? 0.0 : ms / kMsPerSecond;
}

TimePoint Calendar::startOfDay(TimePoint t) const
{
    DateParts p = parts(t);
    return make(p.year, p.month, p.day);
}

std::string Calendar::shortDate(TimePoint t) const
{
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->shortCache.find(t);
    if (it != m_impl->shortCache.end())
        return it->second;
    std::string out;
    if (m_impl->shortFormat) {
        icu::UnicodeString text;
        m_impl->shortFormat->format(t * kMsPerSecond, text);
        text.toUTF8String(out);
    }
    // The check comes before the insert, so a cache holds at most 200001 entries: the insert after
    // that empties it and starts again with one.
    if (m_impl->shortCache.size() > kCacheLimit)
        m_impl->shortCache.clear();
    m_impl->shortCache.emplace(t, out);
    return out;
}

std::optional<TimePoint> Calendar::parseShortDate(std::string_view text) const
{
    if (text.empty())
        return std::nullopt;
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->shortFormat)
        return std::nullopt;
    // A private copy: leniency is a setting of the format, which `shortDate` shares.
    std::unique_ptr<icu::DateFormat> format(m_impl->shortFormat->clone());
    format->setLenient(false);
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int(text.size())));
    icu::ParsePosition pos(0);
    const UDate when = format->parse(input, pos);
    // The parse may stop early without an error, so the end position must also match. It counts
    // UTF-16 units, hence the comparison with `input` and not with the bytes of `text`.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length())
        return std::nullopt;
    // Midnight of the day read, in the time zone (the format parses in it already).
    UErrorCode status = U_ZERO_ERROR;
    m_impl->calendar->setTime(when, status);
    const int y = m_impl->field(UCAL_EXTENDED_YEAR), mo = m_impl->field(UCAL_MONTH), d = m_impl->field(UCAL_DATE);
    // Done on the calendar directly because `make` would lock the mutex already held here. The
    // month goes back as ICU gave it, still counted from 0.
    m_impl->calendar->clear();
    m_impl->calendar->set(y, mo, d, 0, 0, 0);
    const UDate midnight = m_impl->calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return midnight / kMsPerSecond;
}

int Calendar::weekday(TimePoint t) const
{
    // Julian day 0 was a Monday.
    return static_cast<int>((dayNumber(t) + 1) % 7);
}

int Calendar::firstDayOfWeek() const
{
    std::lock_guard lock(m_impl->mutex);
    UErrorCode status = U_ZERO_ERROR;
    const int first = m_impl->calendar->getFirstDayOfWeek(status); // UCAL_SUNDAY is 1
    return U_FAILURE(status) ? 0 : (first - 1) % 7;
}

std::string Calendar::fileDate(TimePoint t) const
{
    {
        // This lock ends with the block because `parts` takes the same mutex. Two threads may both
        // miss and format the same date; the second `emplace` then changes nothing.
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->fileCache.find(t);
        if (it != m_impl->fileCache.end())
            return it->second;
    }
    DateParts p = parts(t);
    // The remainder of a negative year is negative in C++; adding 100 brings it into 0 to 99, so
    // -5 gives 95.
    int yy = ((p.year % 100) + 100) % 100;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d/%d/%02d", p.month, p.day, yy);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->fileCache.size() > kCacheLimit)
        m_impl->fileCache.clear();
    m_impl->fileCache.emplace(t, buffer);
    return buffer;
}

std::optional<TimePoint> Calendar::parseFileDate(std::string_view text, TimePoint now) const
{
    // Strict field reading: digits only, one or two for month and day, two (or four) for the year.
    auto readNumber = [&](size_t& pos, size_t minDigits, size_t maxDigits) -> std::optional<int> {
        // `pos` is shared with the caller and stops after `maxDigits`, so in "123/5/24" the month
        // reads 12 and the "3" fails the test for a slash.
        size_t start = pos;
        int value = 0;
        while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
            value = value * 10 + (text[pos++] - '0');
        if (pos - start < minDigits)
            return std::nullopt;
        return value;
    };
    size_t pos = 0;
    auto month = readNumber(pos, 1, 2);
    if (!month || pos >= text.size() || text[pos++] != '/')
        return std::nullopt;
    auto day = readNumber(pos, 1, 2);
    if (!day || pos >= text.size() || text[pos++] != '/')
        return std::nullopt;
    size_t yearStart = pos;
    auto year = readNumber(pos, 2, 4);
    // The reader accepts two to four digits, so three are refused here, as is anything after the
    // year.
    if (!year || pos != text.size() || (pos - yearStart) == 3)
        return std::nullopt;
    int fullYear = *year;
    if (pos - yearStart == 2) {
        // The century window runs from 80 years before now to 20 years after.
        int nowYear = parts(now).year;
        int windowStart = nowYear - 80;
        // With `now` in 2026 the window starts at 1946 and its century at 1900: "46" stays 1946,
        // while "45" gives 1945, before the start, and becomes 2045.
        fullYear = windowStart - ((windowStart % 100) + 100) % 100 + *year;
        if (fullYear < windowStart)
            fullYear += 100;
    }
    // Ranges are checked here because `make` would roll 2/30 over into March. The month must pass
    // first, as it indexes `kDays`.
    if (*month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
    int maxDay = kDays[*month - 1] + ((*month == 2 && leap) ? 1 : 0);
    if (*day > maxDay)
        return std::nullopt;

    // Built from the full year, so "1/5/24" and "1/5/2024" can share the key 20240105.
    const std::int64_t cacheKey = std::int64_t(fullYear) * 10000 + *month * 100 + *day;
    {
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->midnightCache.find(cacheKey);
        if (it != m_impl->midnightCache.end())
            return it->second;
    }
    TimePoint midnight = make(fullYear, *month, *day);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->midnightCache.size() > kCacheLimit)
        m_impl->midnightCache.clear();
    m_impl->midnightCache.emplace(cacheKey, midnight);
    return midnight;
}

} // namespace tamsel::platform
