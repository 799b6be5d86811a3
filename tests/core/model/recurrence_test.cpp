/*
 * Checks how repeat rules expand into days, what remains of a series after one occurrence, which
 * rule texts are accepted, and how a rule reads in words. Expansion is driven by a table of rule,
 * start, range and expected days, which one parameterised test walks through, turning each time
 * point into text so that a failure shows readable dates. The results depend on the shared
 * calendar, so each test resets the environment before calling the code under test. The table
 * itself is built earlier, while GoogleTest registers the tests and before any SetUp has run.
 */
#include "model/recurrence.h"

#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel::testing {
namespace {

// The tests' time zone is America/New_York: summer time began on 10 March 2024 and ended on
// 3 November 2024.
TimePoint local(int y, int m, int d, int h = 0, int min = 0)
{
    // Without an hour and minute this is midnight, so a range end such as local(2024, 1, 22) names
    // the first minute of that day, not its last.
    return platform::calendar().make(y, m, d, h, min);
}

std::string dayText(TimePoint t)
{
    // Splitting goes through the same calendar that local() builds with, so a time made as 9:30
    // reads back as 09:30 on either side of a clock change.
    const platform::DateParts p = platform::calendar().parts(t);
    // The text takes 16 characters and the terminator for a four-digit year; snprintf cuts off
    // anything that would not fit.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return text;
}

struct ExpansionCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* rule;
    // First occurrence of the series; its time of day is the one expected on each later day.
    TimePoint start;
    // The range limits what is returned, not where the series begins: occurrences before it are
    // left out of the result.
    TimePoint from;
    TimePoint to;
    // In the form dayText gives, in ascending order; the vectors are compared element by element,
    // so order and duplicates count.
    std::vector<std::string> expected;
};

class RuleExpansion : public ::testing::TestWithParam<ExpansionCase>
{
protected:
    // Runs before each case, so a calendar or setting changed by another test does not carry over
    // into the expansion.
    void SetUp() override { resetEnvironment(); }
};

TEST_P(RuleExpansion, GivesTheSeriesDaysInTheRange)
{
    const ExpansionCase& c = GetParam();
    std::vector<std::string> days;
    // All three time points go in unchanged, and whatever comes back is compared as it stands,
    // without sorting or filtering here.
    for (TimePoint t : recurrence::occurrences(c.rule, c.start, c.from, c.to))
        days.push_back(dayText(t));
    EXPECT_EQ(days, c.expected);
}

// In EveryTwoWeeksOnTwoDaysSixTimes the start is Monday 1 January: that week gives the 1st and
// 4th, the week of the 8th is skipped, then come the 15th and 18th, the 29th and 1 February, where
// COUNT=6 stops it. The range end takes in its whole day: OnlyTheDaysInTheRange ends on 22 January
// at 00:00, yet 09:00 that day is expected. A month or year without the wanted day is skipped, not
// moved to a nearby date. The start belongs to the series even when the rule misses it, as
// Wednesday 3 January does for MO,TH.
INSTANTIATE_TEST_SUITE_P(Rules, RuleExpansion,
                         ::testing::Values(ExpansionCase{"MonthlyOnThe31stSkipsShortMonths",
                                                         "FREQ=MONTHLY",
                                                         local(2024, 1, 31, 9),
                                                         local(2024, 1, 1),
                                                         local(2024, 6, 30),
                                                         {"2024-01-31 09:00", "2024-03-31 09:00", "2024-05-31 09:00"}},
                                           ExpansionCase{"LastDayOfTheMonthIncludesTheLeapDay",
                                                         "FREQ=MONTHLY;BYMONTHDAY=-1",
                                                         local(2024, 1, 31),
                                                         local(2024, 1, 1),
                                                         local(2024, 3, 31),
                                                         {"2024-01-31 00:00", "2024-02-29 00:00", "2024-03-31 00:00"}},
                                           ExpansionCase{"YearlyOnALeapDayWaitsForTheNextLeapYear",
                                                         "FREQ=YEARLY",
                                                         local(2024, 2, 29, 8),
                                                         local(2024, 1, 1),
                                                         local(2028, 12, 31),
                                                         {"2024-02-29 08:00", "2028-02-29 08:00"}},
                                           ExpansionCase{"WeeklyKeepsItsHourAcrossTheSpringChange",
                                                         "FREQ=WEEKLY;COUNT=3",
                                                         local(2024, 3, 3, 9, 30),
                                                         local(2024, 1, 1),
                                                         local(2024, 12, 31),
                                                         {"2024-03-03 09:30", "2024-03-10 09:30", "2024-03-17 09:30"}},
                                           ExpansionCase{"DailyKeepsItsHourAcrossTheAutumnChange",
                                                         "FREQ=DAILY;COUNT=3",
                                                         local(2024, 11, 2, 23, 15),
                                                         local(2024, 1, 1),
                                                         local(2024, 12, 31),
                                                         {"2024-11-02 23:15", "2024-11-03 23:15", "2024-11-04 23:15"}},
                                           ExpansionCase{"UntilADateIncludesThatDay",
                                                         "FREQ=DAILY;UNTIL=20240110",
                                                         local(2024, 1, 8, 9),
                                                         local(2024, 1, 1),
                                                         local(2024, 1, 31),
                                                         {"2024-01-08 09:00", "2024-01-09 09:00", "2024-01-10 09:00"}},
                                           ExpansionCase{"UntilATimeIsTakenAsItsDay",
                                                         "FREQ=DAILY;UNTIL=20240110T120000Z",
                                                         local(2024, 1, 9),
                                                         local(2024, 1, 1),
                                                         local(2024, 1, 31),
                                                         {"2024-01-09 00:00", "2024-01-10 00:00"}},
                                           ExpansionCase{"EveryTwoWeeksOnTwoDaysSixTimes",
                                                         "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;COUNT=6",
                                                         local(2024, 1, 1, 10),
                                                         local(2024, 1, 1),
                                                         local(2024, 12, 31),
                                                         {"2024-01-01 10:00", "2024-01-04 10:00", "2024-01-15 10:00",
                                                          "2024-01-18 10:00", "2024-01-29 10:00", "2024-02-01 10:00"}},
                                           ExpansionCase{"MonthlyOnTheSecondTuesday",
                                                         "FREQ=MONTHLY;BYDAY=2TU",
                                                         local(2024, 1, 9),
                                                         local(2024, 1, 1),
                                                         local(2024, 3, 31),
                                                         {"2024-01-09 00:00", "2024-02-13 00:00", "2024-03-12 00:00"}},
                                           ExpansionCase{"OnlyTheDaysInTheRange",
                                                         "FREQ=WEEKLY",
                                                         local(2024, 1, 1, 9),
                                                         local(2024, 1, 10, 23, 59),
                                                         local(2024, 1, 22),
                                                         {"2024-01-15 09:00", "2024-01-22 09:00"}},
                                           ExpansionCase{"TheStartDayCountsWhenTheRuleWouldSkipIt",
                                                         "FREQ=WEEKLY;BYDAY=MO,TH",
                                                         local(2024, 1, 3, 9),
                                                         local(2024, 1, 1),
                                                         local(2024, 1, 8),
                                                         {"2024-01-03 09:00", "2024-01-04 09:00", "2024-01-08 09:00"}},
                                           ExpansionCase{"ARuleThatNeverFallsGivesOnlyTheStart",
                                                         "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
                                                         local(2024, 1, 1),
                                                         local(2024, 1, 1),
                                                         local(2030, 1, 1),
                                                         {"2024-01-01 00:00"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The given start counts as the occurrence just used up, and the result is the series that begins
// at the next one. Feeding each result back in walks the series until nothing is returned.
TEST(RecurrenceRest, CountsDownAndEndsAfterTheLastOccurrence)
{
    resetEnvironment();
    auto rest = recurrence::rest("FREQ=WEEKLY;COUNT=2", local(2024, 1, 31, 9));
    // Must stop the test on an empty result, because the next lines read through it.
    ASSERT_TRUE(rest);
    // 31 January plus seven days is 7 February at the same hour; COUNT drops from 2 to 1 because
    // the first occurrence is spent.
    EXPECT_EQ(dayText(rest->start), "2024-02-07 09:00");
    EXPECT_EQ(rest->rule, "FREQ=WEEKLY;COUNT=1");
    // With COUNT=1 the start is the last occurrence, so nothing remains.
    EXPECT_FALSE(recurrence::rest(rest->rule, rest->start));
    // UNTIL names the start's own day: that day is still in the series, but the next one, 1
    // February, is past it.
    EXPECT_FALSE(recurrence::rest("FREQ=DAILY;UNTIL=20240131", local(2024, 1, 31)));
    // An empty rule means no repetition, so there is no next occurrence either.
    EXPECT_FALSE(recurrence::rest("", local(2024, 1, 31)));
}

TEST(RecurrenceNormalize, TakesRulesAndShortFormsAndRefusesTheRest)
{
    resetEnvironment();
    // The right side is the one form a rule is stored in: upper case, no RRULE: prefix, and a
    // fixed order of parts. In the last pair COUNT and INTERVAL move ahead of BYDAY, whatever
    // order they came in.
    const std::pair<const char*, const char*> accepted[] = {
        {"daily", "FREQ=DAILY"},
        {"Weekly", "FREQ=WEEKLY"},
        {"weekly:mon,thu", "FREQ=WEEKLY;BYDAY=MO,TH"},
        {"monthly", "FREQ=MONTHLY"},
        {"yearly", "FREQ=YEARLY"},
        {"RRULE:FREQ=WEEKLY;BYDAY=MO,TH;INTERVAL=2;COUNT=6", "FREQ=WEEKLY;COUNT=6;INTERVAL=2;BYDAY=MO,TH"},
    };
    // A refused text becomes the word "refused", which matches no expected rule, so the case fails
    // with a message instead of reading an empty optional.
    for (const auto& [text, rule] : accepted)
        EXPECT_EQ(recurrence::normalize(text).value_or("refused"), rule) << text;
    // One unknown day spoils the whole list, a rule needs a FREQ, and an interval of 0 would never
    // advance. The text with a line break must be refused because in a calendar file it would
    // start a property of its own.
    for (const char* text : {"", "sometimes", "weekly:mon,someday", "FREQ=SOMETIMES", "BYDAY=MO",
                             "FREQ=DAILY\r\nSUMMARY:x", "FREQ=DAILY;INTERVAL=0"}) {
        // Declared inside the loop so that a reason left by an earlier text cannot satisfy the
        // check for this one.
        std::string why;
        EXPECT_FALSE(recurrence::normalize(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(RecurrenceSummary, SaysTheRuleInPlainWords)
{
    resetEnvironment();
    // An interval of 1 is left unsaid, COUNT=1 reads as "once", and two days are joined by "and"
    // alone while three take a comma first. UNTIL=20260301 appears as the short date 3/1/26, and
    // an empty rule gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;COUNT=6", "Every 2 weeks on Mon and Thu, 6 times"},
        {"FREQ=DAILY", "Every day"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "Every month on the last day"},
        {"FREQ=MONTHLY;BYDAY=2TU", "Every month on the 2nd Tue"},
        {"FREQ=YEARLY;BYMONTH=3;UNTIL=20260301", "Every year in Mar, until 3/1/26"},
        {"FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=1", "Every week on Mon, Wed and Fri, once"},
        {"", ""},
    };
    // The rule is added to the failure message, since two summaries alone would not tell which
    // case broke.
    for (const auto& [rule, text] : cases)
        EXPECT_EQ(recurrence::summary(rule), text) << rule;
}

} // namespace
} // namespace tamsel::testing
