// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ui_util.h"

#include "model/task_columns.h"
#include "platform/services.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel {
namespace {

// Checks the helpers that compare calendar days and turn times and descriptions into display text,
// then the cell texts of a task row. GoogleTest builds a new fixture object for each test, so the
// log capture is in place before SetUp resets the environment. The parameterized fixtures inherit
// that setup and run each table entry through a single assertion.
class UIUtilTest : public ::testing::Test
{
protected:
    void SetUp() override { testing::resetEnvironment(); }

    static TimePoint at(int y, int m, int d, int h, int min) { return platform::calendar().make(y, m, d, h, min); }
    bool logged(const std::string& line) const { return log.contains(line); }

    testing::LogCapture log;
};

TEST_F(UIUtilTest, SameDayOrEarlierComparesCalendarDaysAndLogsTheOrder)
{
    EXPECT_TRUE(uiUtil().isSameDayOrEarlier(at(2024, 1, 5, 23, 59), at(2024, 1, 6, 0, 1)));
    EXPECT_TRUE(logged("ASCENDING"));
    // The first time is ten hours later than the second, yet the result is true because both fall
    // on 5 January.
    EXPECT_TRUE(uiUtil().isSameDayOrEarlier(at(2024, 1, 5, 18, 0), at(2024, 1, 5, 8, 0)));
    EXPECT_TRUE(logged("SAME"));
    EXPECT_FALSE(uiUtil().isSameDayOrEarlier(at(2024, 1, 5, 8, 0), at(2024, 1, 4, 23, 0)));
    EXPECT_TRUE(logged("DESCENDING"));
}

TEST_F(UIUtilTest, CompareDaysIsZeroWithinOneLocalDayAndSignedAcrossDays)
{
    EXPECT_EQ(uiUtil().compareDays(at(2024, 3, 10, 0, 30), at(2024, 3, 10, 23, 30)), 0);
    EXPECT_EQ(uiUtil().compareDays(at(2024, 3, 10, 23, 30), at(2024, 3, 10, 0, 30)), 0);
    // The sign is positive when the second argument is the later day. Two hours across midnight
    // count as 1, while 23 hours inside one day count as 0.
    EXPECT_EQ(uiUtil().compareDays(at(2024, 3, 9, 23, 0), at(2024, 3, 10, 1, 0)), 1);
    EXPECT_EQ(uiUtil().compareDays(at(2024, 3, 11, 1, 0), at(2024, 3, 10, 23, 0)), -1);
    // 23:30 local is already the next day in UTC: the local day decides.
    EXPECT_EQ(uiUtil().compareDays(at(2024, 3, 12, 23, 30), at(2024, 3, 13, 0, 30)), 1);
}

struct TimeTextCase
{
    int hour, minute;
    const char* text;
};

class TimeTextTest : public UIUtilTest, public ::testing::WithParamInterface<TimeTextCase>
{
};

TEST_P(TimeTextTest, ShowsTheTwelveHourClock)
{
    EXPECT_EQ(uiUtil().timeText(GetParam().hour, GetParam().minute), GetParam().text);
}

// Hours 0 and 12 both show as 12, told apart by AM and PM. Hours after 12 lose 12, so 17 becomes
// 05 and 23 becomes 11.
INSTANTIATE_TEST_SUITE_P(Examples, TimeTextTest,
                         ::testing::Values(TimeTextCase{0, 0, "12:00AM"}, TimeTextCase{0, 5, "12:05AM"},
                                           TimeTextCase{8, 0, "08:00AM"}, TimeTextCase{9, 5, "09:05AM"},
                                           TimeTextCase{11, 59, "11:59AM"}, TimeTextCase{12, 0, "12:00PM"},
                                           TimeTextCase{12, 30, "12:30PM"}, TimeTextCase{17, 0, "05:00PM"},
                                           TimeTextCase{23, 7, "11:07PM"}));

struct TruncateCase
{
    const char* text;
    const char* result;
};

class TruncateTest : public UIUtilTest, public ::testing::WithParamInterface<TruncateCase>
{
};

TEST_P(TruncateTest, CutsAtTheFirstLoneLineFeed)
{
    EXPECT_EQ(uiUtil().truncateAtNewline(GetParam().text), GetParam().result);
}

// A CR LF pair is kept whole, so in the last case the pair survives and the line feed after it
// makes the cut. The dots appear even when nothing follows the break. The literal with the
// combining mark is split because a hex escape takes in every hex digit after it, and would
// swallow the b.
INSTANTIATE_TEST_SUITE_P(
    Examples, TruncateTest,
    ::testing::Values(TruncateCase{"Buy milk\nand eggs", "Buy milk..."}, TruncateCase{"Buy milk", "Buy milk"},
                      TruncateCase{"Ends here\n", "Ends here..."}, TruncateCase{"\nstarts with a break", "..."},
                      TruncateCase{"", ""}, TruncateCase{"Windows\r\nline", "Windows\r\nline"},
                      TruncateCase{"Windows\r\nline\nthird", "Windows\r\nline..."},
                      TruncateCase{"Caf\xC3\xA9 \xF0\x9F\x98\x80\nmore", "Caf\xC3\xA9 \xF0\x9F\x98\x80..."},
                      // A combining mark after a line feed does not join it; a lone CR ends no line.
                      TruncateCase{"a\n\xCC\x81"
                                   "b",
                                   "a..."},
                      TruncateCase{"a\rb\nc", "a\rb..."}, TruncateCase{"\r\n\r\n", "\r\n\r\n"},
                      TruncateCase{"\r\n\n", "\r\n..."}));

TEST_F(UIUtilTest, CellTextsFollowTheColumnOrder)
{
    task t;
    // The date is at midnight while the second cell expects 08:05, so the time columns must come
    // from startHour and startMin.
    t.date = at(2024, 1, 5, 0, 0);
    t.due = at(2024, 12, 31, 0, 0);
    t.name = "Call back";
    t.client = "Acme";
    t.teamMember = "Ann";
    t.desc = "first\nsecond";
    t.statusName = "Open";
    t.priorityName = "High";
    t.key = "K";
    t.startHour = 8;
    t.startMin = 5;
    t.endHour = 17;
    t.endMin = 0;
    const std::vector<std::string> expected = {"1/5/24",   "08:05", "17:00", "Call back", "Acme", "Ann",
                                               "first...", "Open",  "High",  "12/31/24",  "K"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cellText(t, i), expected[i]) << "column " << kColumnIds[i];
    // The columns use indexes 0 to 10, so 11 is the first past the end and gives empty text.
    EXPECT_EQ(cellText(t, 11), "");
    EXPECT_EQ(columnPosition("DueCellID"), 9u);
    EXPECT_FALSE(columnPosition("NoSuchID"));
}

} // namespace
} // namespace tamsel
