// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/calendar.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tamsel;

namespace {

// Pins down how instants and calendar days are turned into each other: reading and writing the
// dates used in files, choosing the century of a two-digit year, counting days across daylight
// saving changes, and building instants from fields out of range. Most checks use one New York
// calendar with US English; others add calendars to show what depends on zone or locale. Parsing
// takes its reference instant as an argument, so results do not hang on the machine's clock.
// Expected values are often built with make(), and parts() reads fields back so that an error
// shared by both sides still shows.
class CalendarTest : public ::testing::Test
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
    platform::Calendar cal{"America/New_York", "en_US"};
    const TimePoint now = tamsel::testing::kTestNow; // 2024-01-05 15:30
};

TEST_F(CalendarTest, ReadsFileDatesStrictly)
{
    struct Case
    {
        std::string text;
        // Holds year, month and day in that order; nullopt means the text must be refused.
        std::optional<std::vector<int>> ymd;
    };
    // Years have two or four digits, so "245", "4" and "20245" are refused, and "0024" means the
    // year 24 itself, without a century being added. 29 February exists in 2000 but not in 1900,
    // since a century year is a leap year only when 400 divides it. A space, a sign or a third
    // month digit is enough to refuse the text.
    const std::vector<Case> cases = {{"1/5/24", std::vector{2024, 1, 5}},
                                     {"01/05/24", std::vector{2024, 1, 5}},
                                     {"12/31/99", std::vector{1999, 12, 31}},
                                     {"2/29/24", std::vector{2024, 2, 29}},
                                     {"1/5/2024", std::vector{2024, 1, 5}},
                                     {"3/1/0024", std::vector{24, 3, 1}},
                                     {"2/29/23", std::nullopt},
                                     {"2/29/1900", std::nullopt},
                                     {"2/29/2000", std::vector{2000, 2, 29}},
                                     {"13/01/24", std::nullopt},
                                     {"0/5/24", std::nullopt},
                                     {"1/0/24", std::nullopt},
                                     {"4/31/24", std::nullopt},
                                     {"1/5/245", std::nullopt},
                                     {"1/5/4", std::nullopt},
                                     {"001/5/24", std::nullopt},
                                     {"1/5/24 ", std::nullopt},
                                     {" 1/5/24", std::nullopt},
                                     {"1-5-24", std::nullopt},
                                     {"1/5", std::nullopt},
                                     {"", std::nullopt},
                                     {"+1/5/24", std::nullopt},
                                     {"1/5/20245", std::nullopt}};
    for (const Case& c : cases) {
        auto parsed = cal.parseFileDate(c.text, now);
        // Once this holds, a parsed result implies that c.ymd has a value, so it can be
        // dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.ymd.has_value()) << "'" << c.text << "'";
        if (parsed) {
            const auto& ymd = *c.ymd;
            EXPECT_EQ(*parsed, cal.make(ymd[0], ymd[1], ymd[2])) << c.text << " is midnight of that day";
            const platform::DateParts p = cal.parts(*parsed);
            EXPECT_EQ((std::vector<int>{p.year, p.month, p.day, p.hour, p.minute}),
                      (std::vector<int>{ymd[0], ymd[1], ymd[2], 0, 0}))
                << c.text;
        }
    }
}

TEST_F(CalendarTest, TwoDigitYearsFallInTheWindowAroundNow)
{
    struct Case
    {
        int nowYear;
        std::string yy;
        int year;
    };
    // From 80 years before now to 19 after: the hundred years starting 80 years back.
    const std::vector<Case> cases = {{2024, "24", 2024}, {2024, "43", 2043}, {2024, "44", 1944}, {2024, "99", 1999},
                                     {2024, "00", 2000}, {2026, "45", 2045}, {2026, "46", 1946}, {2080, "99", 2099},
                                     {2080, "00", 2000}, {2080, "01", 2001}};
    for (const Case& c : cases) {
        auto parsed = cal.parseFileDate("6/15/" + c.yy, cal.make(c.nowYear, 6, 1));
        ASSERT_TRUE(parsed) << c.yy;
        EXPECT_EQ(cal.parts(*parsed).year, c.year) << "now " << c.nowYear << ", year " << c.yy;
    }
}

TEST_F(CalendarTest, FileDateIsMonthDayTwoDigitYearInAnyLocale)
{
    platform::Calendar german("America/New_York", "de_DE");
    platform::Calendar british("Europe/London", "en_GB");
    // The time of day is dropped: one minute before midnight still gives the 5th.
    EXPECT_EQ(cal.fileDate(cal.make(2024, 1, 5, 23, 59)), "1/5/24");
    EXPECT_EQ(german.fileDate(german.make(2024, 11, 23)), "11/23/24");
    // shortDate follows the locale, while fileDate above gives the same month-first form under
    // German settings.
    EXPECT_EQ(german.shortDate(german.make(2024, 11, 23)), "23.11.24");
    // The year is padded to two digits ("09"), month and day are not.
    EXPECT_EQ(british.fileDate(british.make(2009, 3, 7)), "3/7/09");
    EXPECT_EQ(cal.shortDate(cal.make(2024, 1, 5)), "1/5/24");
    // These years lie between 1944 and 2043, the window around now, so two digits are enough to
    // get them back. 13:00 goes in and midnight comes out.
    for (int y : {1999, 2000, 2024, 2043})
        EXPECT_EQ(cal.parseFileDate(cal.fileDate(cal.make(y, 7, 4, 13, 0)), now), cal.make(y, 7, 4)) << y;
}

TEST_F(CalendarTest, DaysFollowTheTimeZoneAcrossDaylightSaving)
{
    // 10 March 2024 has 23 hours in New York, 3 November 25.
    const TimePoint springMidnight = cal.make(2024, 3, 10);
    // One second before the 23 hours are over it is still the 10th; at 23 hours the next day
    // begins. Dividing by 24 hours would get this wrong.
    EXPECT_EQ(cal.dayNumber(springMidnight + 23 * 3600 - 1), cal.dayNumber(springMidnight));
    EXPECT_EQ(cal.dayNumber(springMidnight + 23 * 3600), cal.dayNumber(springMidnight) + 1);
    const TimePoint fallMidnight = cal.make(2024, 11, 3);
    EXPECT_EQ(cal.dayNumber(fallMidnight + 25 * 3600 - 1), cal.dayNumber(fallMidnight));
    // With one hour repeated, 24 hours after midnight is 23:00 on the same day, so the start is
    // still that midnight. An hour later is the next midnight, which is its own start.
    EXPECT_EQ(cal.startOfDay(fallMidnight + 24 * 3600), fallMidnight);
    EXPECT_EQ(cal.startOfDay(fallMidnight + 25 * 3600), fallMidnight + 25 * 3600);
    // The same instant is another day elsewhere.
    platform::Calendar tokyo("Asia/Tokyo", "ja_JP");
    // Tokyo is fourteen hours ahead of New York in January, so 15:30 on the 5th in New York is
    // 05:30 on the 6th there.
    EXPECT_EQ(tokyo.dayNumber(now) - cal.dayNumber(now), 1);
}

TEST_F(CalendarTest, CompareDaysIgnoresTheTimeOfDay)
{
    struct Case
    {
        TimePoint first, second;
        int expected;
    };
    // The result is positive when the second day is later. Two minutes across midnight count as 1,
    // ten hours within one day as 0.
    const std::vector<Case> cases = {{cal.make(2024, 1, 5, 23, 59), cal.make(2024, 1, 6, 0, 1), 1},
                                     {cal.make(2024, 1, 5, 18, 0), cal.make(2024, 1, 5, 8, 0), 0},
                                     {cal.make(2024, 1, 5, 8, 0), cal.make(2024, 1, 5, 18, 0), 0},
                                     {cal.make(2024, 1, 5), cal.make(2024, 1, 4, 23, 59), -1},
                                     {cal.make(2023, 12, 31), cal.make(2024, 1, 1), 1}};
    for (const Case& c : cases)
        EXPECT_EQ(cal.compareDays(c.first, c.second), c.expected);
}

TEST_F(CalendarTest, MakeRollsOverOutOfRangeFields)
{
    EXPECT_EQ(cal.make(2024, 1, 32), cal.make(2024, 2, 1));
    EXPECT_EQ(cal.make(2024, 13, 1), cal.make(2025, 1, 1));
    // Day 0 is the day before the 1st, here 29 February because 2024 is a leap year.
    EXPECT_EQ(cal.make(2024, 3, 0), cal.make(2024, 2, 29));
}

} // namespace
