// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/natural_date.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tamsel;

namespace {

// The clock stands at Friday 2024-01-05 15:30 in New York; Wednesday 2024-01-03 for the cases
// where the weekday of today matters.
constexpr TimePoint kFriday = tamsel::testing::kTestNow;
// Two days of 86400 seconds back. New York changes no clocks in between, so the time of day is
// still 15:30.
constexpr TimePoint kWednesday = kFriday - 2 * 86400;

// The length of `ymdhm` says what the phrase must name: 3 numbers for a day, 5 for a day and a
// time, 2 for a time alone. No vector at all means the text must be refused.
struct PhraseCase
{
    const char* locale;
    TimePoint now;
    std::string text;
    std::optional<std::vector<int>> ymdhm; // day, and hour and minute when the phrase names a time
};

class DatePhraseTest : public ::testing::TestWithParam<PhraseCase>
{
};

TEST_P(DatePhraseTest, ReadsThePhraseAgainstAFixedClock)
{
    const PhraseCase& c = GetParam();
    // The locale decides the weekday names, the short date form and the first day of the week, so
    // the same clock can give other answers in other rows.
    const platform::Calendar cal("America/New_York", c.locale);
    const auto phrase = parseDatePhrase(c.text, c.now, cal);
    // An assertion, because the code after it reads both sides: past this line either both hold a
    // value or the phrase was rightly refused and the test is done.
    ASSERT_EQ(phrase.has_value(), c.ymdhm.has_value()) << c.text;
    if (!phrase)
        return;
    const std::vector<int>& want = *c.ymdhm;
    if (want.size() >= 3) {
        ASSERT_TRUE(phrase->day) << c.text;
        EXPECT_EQ(*phrase->day, cal.make(want[0], want[1], want[2])) << c.text << " names midnight of the day";
    } else {
        // A phrase that names just a time must leave the day unset and not fill in today, so that
        // a caller can tell the two apart.
        EXPECT_FALSE(phrase->day) << c.text;
    }
    if (want.size() == 5 || want.size() == 2) {
        ASSERT_TRUE(phrase->time) << c.text;
        // Hour and minute are the last two numbers in both layouts: {2024, 1, 6, 9, 30} gives 9:30
        // and {12, 0} gives 12:00.
        EXPECT_EQ(*phrase->time, (PhraseTime{want[want.size() - 2], want.back()})) << c.text;
    } else {
        // "today" must not come back as today at 0:00; a missing time is different from midnight,
        // which "+1d 12am" names outright.
        EXPECT_FALSE(phrase->time) << c.text;
    }
}

// "next" means the week after the current one, so the first day of the week matters. From Friday
// the 5th, "next sun" is the 7th in the US, where a new week starts that day, but "nächsten So."
// is the 14th in Germany, where the 7th still ends the current week. From Wednesday the 3rd, "fri"
// is the 5th and "next fri" the 12th.
const PhraseCase kPhrases[] = {
    // Days, in English.
    {"en_US", kFriday, "today", std::vector{2024, 1, 5}},
    {"en_US", kFriday, "Tomorrow", std::vector{2024, 1, 6}},
    {"en_US", kFriday, "yesterday", std::vector{2024, 1, 4}},
    {"en_US", kFriday, "mon", std::vector{2024, 1, 8}},
    {"en_US", kFriday, "Monday", std::vector{2024, 1, 8}},
    {"en_US", kFriday, "fri", std::vector{2024, 1, 12}}, // today's weekday is the one a week on
    {"en_US", kWednesday, "fri", std::vector{2024, 1, 5}},
    {"en_US", kWednesday, "next fri", std::vector{2024, 1, 12}},
    {"en_US", kWednesday, "next mon", std::vector{2024, 1, 8}},
    {"en_US", kFriday, "next sun", std::vector{2024, 1, 7}}, // US weeks start on Sunday
    {"en_US", kFriday, "in 3 days", std::vector{2024, 1, 8}},
    {"en_US", kFriday, "in 1 day", std::vector{2024, 1, 6}},
    {"en_US", kFriday, "in 2 weeks", std::vector{2024, 1, 19}},
    {"en_US", kFriday, "in 1 month", std::vector{2024, 2, 5}},
    {"en_US", kFriday, "+2w", std::vector{2024, 1, 19}},
    {"en_US", kFriday, "+30d", std::vector{2024, 2, 4}},
    {"en_US", kFriday, "-1d", std::vector{2024, 1, 4}},
    {"en_US", kFriday, "next week", std::vector{2024, 1, 12}},
    {"en_US", kFriday, "1/8/24", std::vector{2024, 1, 8}},
    {"en_US", kFriday, "2024-02-29", std::vector{2024, 2, 29}},
    // Days with times, and times alone (today).
    {"en_US", kFriday, "tomorrow 9:30", std::vector{2024, 1, 6, 9, 30}},
    {"en_US", kFriday, "tomorrow 9", std::vector{2024, 1, 6, 9, 0}},
    {"en_US", kFriday, "tomorrow at 9", std::vector{2024, 1, 6, 9, 0}},
    {"en_US", kFriday, "fri 9am", std::vector{2024, 1, 12, 9, 0}},
    {"en_US", kFriday, "mon 2:15 pm", std::vector{2024, 1, 8, 14, 15}},
    {"en_US", kFriday, "today 14h", std::vector{2024, 1, 5, 14, 0}},
    {"en_US", kFriday, "+1d 12am", std::vector{2024, 1, 6, 0, 0}},
    {"en_US", kFriday, "12pm", std::vector{12, 0}},
    {"en_US", kFriday, "9", std::vector{9, 0}},
    {"en_US", kFriday, "14h30", std::vector{14, 30}},
    // German words, short dates and times; German weeks start on Monday.
    {"de_DE", kFriday, "morgen 14 Uhr", std::vector{2024, 1, 6, 14, 0}},
    {"de_DE", kFriday, "heute 9:30", std::vector{2024, 1, 5, 9, 30}},
    {"de_DE", kFriday, "Freitag", std::vector{2024, 1, 12}},
    {"de_DE", kFriday, "übermorgen", std::vector{2024, 1, 7}},
    {"de_DE", kWednesday, "Fr.", std::vector{2024, 1, 5}},
    {"de_DE", kWednesday, "nächsten Freitag", std::vector{2024, 1, 12}},
    {"de_DE", kFriday, "nächsten So.", std::vector{2024, 1, 14}},
    {"de_DE", kFriday, "in 3 Tagen", std::vector{2024, 1, 8}},
    {"de_DE", kFriday, "in 2 Wochen", std::vector{2024, 1, 19}},
    {"de_DE", kFriday, "08.01.24", std::vector{2024, 1, 8}},
    {"de_DE", kFriday, "08.01.24 14.30", std::vector{2024, 1, 8, 14, 30}},
    // Refused: not a phrase, or not all of the text is one.
    {"en_US", kFriday, "", std::nullopt},
    {"en_US", kFriday, "someday", std::nullopt},
    {"en_US", kFriday, "13/1/24", std::nullopt},
    {"en_US", kFriday, "2024-02-30", std::nullopt},
    {"en_US", kFriday, "25:00", std::nullopt},
    {"en_US", kFriday, "13pm", std::nullopt},
    {"en_US", kFriday, "9:5", std::nullopt},
    {"en_US", kFriday, "9:60", std::nullopt},
    {"en_US", kFriday, "-6", std::nullopt},
    {"en_US", kFriday, "9:-5", std::nullopt},
    {"en_US", kFriday, "in -3 days", std::nullopt},
    {"en_US", kFriday, "in days", std::nullopt},
    {"en_US", kFriday, "tomorrow tomorrow", std::nullopt},
    {"en_US", kFriday, "fri 9 sharp", std::nullopt},
    {"en_US", kFriday, "08.01.24", std::nullopt}, // the German form is not the US short date
    {"de_DE", kFriday, "do", std::nullopt},       // an undotted short form is a word
};
INSTANTIATE_TEST_SUITE_P(Phrases, DatePhraseTest, ::testing::ValuesIn(kPhrases));

TEST(QuickAddTest, FillsTheFieldsTheLineNames)
{
    const platform::Calendar cal("America/New_York", "en_US");
    struct Case
    {
        std::string line;
        std::string name;
        std::optional<int> day; // of January 2024
        std::optional<PhraseTime> start, end;
        std::optional<std::string> member, client;
    };
    // These lines turn on telling like from like: "+2w" is a day but "+Acme" a client, and the 3
    // in "Meet 3 people" stays in the name while the 9 after "fri" is a time. Day and time may
    // come in either order, as in "at 9 mon", and what is left over becomes the name.
    const Case cases[] = {
        {"Call Acme tomorrow 9:30 @Bob +Acme", "Call Acme", 6, PhraseTime{9, 30}, {}, "Bob", "Acme"},
        {"Ship order +2w @Ann", "Ship order", 19, {}, {}, "Ann", {}},
        {"Lunch 12-13:30 +Globex", "Lunch", {}, PhraseTime{12, 0}, PhraseTime{13, 30}, {}, "Globex"},
        {"Meet 3 people fri 9", "Meet 3 people", 12, PhraseTime{9, 0}, {}, {}, {}},
        {"Standup at 9 mon", "Standup", 8, PhraseTime{9, 0}, {}, {}, {}},
        {"Do laundry", "Do laundry", {}, {}, {}, {}, {}},
        {"Review 10am in 3 days", "Review", 8, PhraseTime{10, 0}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const QuickAdd q = parseQuickAdd(c.line, kFriday, cal);
        EXPECT_EQ(q.name, c.name) << c.line;
        EXPECT_EQ(q.day.has_value(), c.day.has_value()) << c.line;
        // The check above does not end the test when it fails, so both values are tested before
        // they are read.
        if (q.day && c.day) {
            EXPECT_EQ(*q.day, cal.make(2024, 1, *c.day)) << c.line;
        }
        EXPECT_EQ(q.start, c.start) << c.line;
        EXPECT_EQ(q.end, c.end) << c.line;
        EXPECT_EQ(q.teamMember, c.member) << c.line;
        EXPECT_EQ(q.client, c.client) << c.line;
    }
}

TEST(QuickAddTest, MovesTheDueDayWithALaterStartAndKeepsAnEndAfterTheStart)
{
    const platform::Calendar cal("America/New_York", "en_US");
    task t;
    // Start and due are the same moment on the 5th, so moving the start to the 6th by itself would
    // put it after the due day.
    t.date = t.due = kFriday;
    t.startHour = 8;
    t.endHour = 9;
    t.teamMember = t.client = kUnassigned;
    // The line gives a start but no end. The old end of 9:00 would lie before 9:30, so the end
    // moves to 10:30, which keeps the hour between 8:00 and 9:00.
    applyQuickAdd(parseQuickAdd("Call Acme tomorrow 9:30 @Bob", kFriday, cal), t, cal);
    EXPECT_EQ(t.name, "Call Acme");
    EXPECT_EQ(t.date, cal.make(2024, 1, 6));
    EXPECT_EQ(t.due, cal.make(2024, 1, 6)) << "a task may not start after it is due";
    EXPECT_EQ((std::vector<std::int64_t>{t.startHour, t.startMin, t.endHour, t.endMin}),
              (std::vector<std::int64_t>{9, 30, 10, 30}));
    EXPECT_EQ(t.teamMember, "Bob");
    // The line has no "+" word, and a field it does not name keeps the value the task had.
    EXPECT_EQ(t.client, kUnassigned);
}

} // namespace
