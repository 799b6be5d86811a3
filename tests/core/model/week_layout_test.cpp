// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/week_layout.h"

#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamsel;

namespace {

// Checks how tasks are placed in a week grid and how a move within it changes a task. add() fills
// the store, layoutWeek() turns it into named rows, day starts and cells, and cellNames() resolves
// the slot numbers in a cell to task names. Slots have meaning only against the store they came
// from, so both helpers share one.
class WeekLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }

    // The defaults describe a task that the layout shows; status 1 or hidden set to true keeps it
    // out.
    void add(const char* name, TimePoint date, const char* member, const char* client, std::int64_t status = 0,
             bool hidden = false)
    {
        store.addTask("", date, name, "", Color{}, date, status, 0, "", "", hidden, 9, 0, 10, 0, client, member);
    }
    std::vector<std::string> cellNames(const WeekLayout& w, std::size_t row, int day) const
    {
        std::vector<std::string> out;
        for (std::uint32_t slot : w.cell(row, day))
            out.push_back(store.taskInSlot(slot)->name);
        return out;
    }

    TaskManager store;
};

TEST_F(WeekLayoutTest, TheWeekStartsOnTheLocalesFirstDay)
{
    // Friday 5 January 2024: the US week began on Sunday 31 December, the German one on Monday 1 January.
    const platform::Calendar us("America/New_York", "en_US"), de("Europe/Berlin", "de_DE");
    EXPECT_EQ(weekStartOf(us.make(2024, 1, 5, 15), us), us.make(2023, 12, 31));
    EXPECT_EQ(weekStartOf(de.make(2024, 1, 5, 15), de), de.make(2024, 1, 1));
    EXPECT_EQ(weekStartOf(de.make(2024, 1, 7, 23, 59), de), de.make(2024, 1, 1)) << "Sunday ends the German week";
    EXPECT_EQ(weekStartOf(us.make(2024, 1, 7), us), us.make(2024, 1, 7));
    // Across the change to summer time the days are whole calendar days.
    const WeekLayout w = layoutWeek(store, us.make(2024, 3, 12), WeekGrouping::TeamMember, us);
    EXPECT_EQ(w.dayStarts[0], us.make(2024, 3, 10));
    // Clocks go forward on 10 March, so this day lasts 23 hours. Stepping by 24 hours would put
    // the later day starts at 01:00.
    EXPECT_EQ(w.dayStarts[1] - w.dayStarts[0], 23 * 3600.0);
    EXPECT_EQ(w.dayStarts[7], us.make(2024, 3, 17));
}

TEST_F(WeekLayoutTest, RowsByNameWithContactsAndUnassignedLastOpenTasksOnly)
{
    const auto& cal = platform::calendar();
    add("Mon job", cal.make(2024, 1, 1, 8), "bob", "Acme");
    add("Sat job", cal.make(2024, 1, 6, 23, 59), kUnassigned, "Acme");
    add("Early", cal.make(2024, 1, 1, 0), "Ann", "Globex");
    add("Closed", cal.make(2024, 1, 2), "Ann", "Globex", 1);
    add("Hidden", cal.make(2024, 1, 2), "Ann", "Globex", 0, true);
    // Midnight on 7 January is the first instant after the week, and the next task falls one hour
    // before the week begins on 31 December.
    add("Next Sunday", cal.make(2024, 1, 7), "Ann", "Globex");
    add("Last Saturday", cal.make(2023, 12, 30, 23), "Ann", "Globex");
    const WeekLayout w = layoutWeek(store, cal.make(2024, 1, 3), WeekGrouping::TeamMember, cal, {"Zed", "Ann"});
    // The order ignores case, since byte order would put bob after Zed. Ann is both a contact and
    // a task's member but gets one row, and Zed gets a row without tasks.
    EXPECT_EQ(w.rows, (std::vector<std::string>{"Ann", "bob", "Zed", kUnassigned}));
    EXPECT_EQ(cellNames(w, 0, 1), (std::vector<std::string>{"Early"}));
    EXPECT_EQ(cellNames(w, 1, 1), (std::vector<std::string>{"Mon job"}));
    EXPECT_EQ(cellNames(w, 3, 6), (std::vector<std::string>{"Sat job"}));
    std::size_t placed = 0;
    for (const auto& cell : w.cells)
        placed += cell.size();
    // Counting over the whole grid shows that the closed, hidden and out-of-week tasks landed in
    // no cell.
    EXPECT_EQ(placed, 3u);
    const WeekLayout byClient = layoutWeek(store, cal.make(2024, 1, 3), WeekGrouping::Client, cal);
    EXPECT_EQ(byClient.rows, (std::vector<std::string>{"Acme", "Globex"}));
    EXPECT_EQ(byClient.rowOf("Globex"), 1);
    EXPECT_EQ(byClient.rowOf("Nobody"), -1);
}

TEST_F(WeekLayoutTest, AMoveKeepsTheTimeOfDayAndShiftsTheDueDayByAsManyDays)
{
    const platform::Calendar cal("America/New_York", "en_US");
    task t;
    t.date = cal.make(2024, 3, 8, 14, 30); // Friday before the change to summer time
    t.due = cal.make(2024, 3, 12, 17);
    t.teamMember = "Ann";
    t.client = "Acme";
    const WeekLayout w = layoutWeek(store, cal.make(2024, 3, 12), WeekGrouping::TeamMember, cal);
    const task moved = movedInWeek(t, w, 2, "Bob", WeekGrouping::TeamMember, cal); // Tuesday 12 March
    // From 8 to 12 March is four days. Adding 96 hours instead would give 15:30, because an hour
    // is skipped on 10 March.
    EXPECT_EQ(moved.date, cal.make(2024, 3, 12, 14, 30));
    EXPECT_EQ(moved.due, cal.make(2024, 3, 16, 17));
    EXPECT_EQ(moved.teamMember, "Bob");
    EXPECT_EQ(moved.client, "Acme");
    // The grouping picks the field that takes the row name. This move starts again from t, which
    // the first move left unchanged, so the member is still Ann.
    const task toClient = movedInWeek(t, w, 2, "Globex", WeekGrouping::Client, cal);
    EXPECT_EQ(toClient.client, "Globex");
    EXPECT_EQ(toClient.teamMember, "Ann");
}

} // namespace
