// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/merge.h"

#include "interchange/formats.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tamsel::interchange {
namespace {

// Checks how imported tasks merge into a list that already holds some: records match by key, the
// others are appended, and a summary reports what happened to each. Tests in the fixture start
// from alpha, beta and gamma under keys A, B and C, in that order, and later read slots by index,
// so beta has to stay in slot 1. Import records are built by this helper or parsed by importTasks.
// Plans from planMerge are held against mergeTasks, so the dry run and the real merge must agree.
task named(const std::string& key, const std::string& name)
{
    task t;
    t.key = key;
    t.name = name;
    t.client = t.teamMember = kUnassigned;
    t.startHour = 9;
    t.endHour = 10;
    return t;
}

// A template, so it takes the visible list and the backup list alike. Order is kept, so comparing
// the result also checks positions and count.
template <typename List> std::vector<std::string> names(const List& list)
{
    std::vector<std::string> out;
    for (const task& t : list)
        out.push_back(t.name);
    return out;
}

class MergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        // Elements of an initializer list are const, so each is copied into t, and that copy is
        // moved into the store.
        for (task t : {named("A", "alpha"), named("B", "beta"), named("C", "gamma")})
            store.appendTask(std::move(t));
    }
    TaskManager store;
};

TEST_F(MergeTest, KnownKeysAreOverwrittenInPlaceOthersAddedNothingDeleted)
{
    task beta = named("B", "beta again");
    beta.hidden = true;
    beta.status = 1;
    task keyless = named("", "no key");
    keyless.startHour = 14;
    // Changes follow the import order, not the list order: beta updates slot 1, zeta and the
    // keyless task land in slots 3 and 4, and alpha equals what is stored.
    const MergeSummary s = mergeTasks(store, {beta, named("Z", "zeta"), keyless, named("A", "alpha")});

    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta again", "gamma", "zeta", "no key"}));
    EXPECT_TRUE(store.tasks[1].hidden); // every field, hidden too
    EXPECT_EQ(store.tasks[1].status, 1);
    EXPECT_EQ(store.tasks[3].key, "Z");
    // 32 hex digits and 4 hyphens.
    EXPECT_EQ(store.tasks[4].key.size(), 36u); // a fresh UUID
    EXPECT_EQ(s.changes[2].key, store.tasks[4].key);
    EXPECT_EQ(s.added, 2u);
    EXPECT_EQ(s.updated, 1u);
    EXPECT_EQ(s.unchanged, 1u);
    EXPECT_EQ(s.changes[0].kind, MergeChange::Kind::Updated);
    // Not the order of assignment above, where hidden was set before status.
    EXPECT_EQ(s.changes[0].fields, (std::vector<std::string>{"name", "status", "hidden"}));
    EXPECT_EQ(s.changes[3].kind, MergeChange::Kind::Unchanged);
    EXPECT_EQ(s.text(), "Imported 4 tasks: 2 added, 1 updated, 1 unchanged");
    // That task is the unchanged alpha, so the 14 of the keyless task before it does not stay.
    EXPECT_EQ(store.defaultStartHour, 9); // the last merged task's hours
}

TEST_F(MergeTest, AKeyTwiceInTheImportAddsOnceThenUpdates)
{
    // The second record has to find the task the first one just added, leaving 3 + 1 = 4 tasks.
    const MergeSummary s = mergeTasks(store, {named("N", "first"), named("N", "second")});
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta", "gamma", "second"}));
    EXPECT_EQ(s.added, 1u);
    EXPECT_EQ(s.updated, 1u);
    EXPECT_EQ(s.text(), "Imported 2 tasks: 1 added, 1 updated");
}

TEST_F(MergeTest, OfTasksSharingAKeyTheLastIsTheOneUpdated)
{
    // Key A now sits in slots 0 and 3; only slot 3 may change.
    store.appendTask(named("A", "alpha twin"));
    mergeTasks(store, {named("A", "new alpha")});
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta", "gamma", "new alpha"}));
}

TEST_F(MergeTest, APlanChangesNothingAndMatchesTheMerge)
{
    const std::vector<task> imported = {named("C", "gamma 2"), named("", "new")};
    const MergeSummary plan = planMerge(store, imported);
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(plan.text(), "Imported 2 tasks: 1 added, 1 updated");
    // The plan generates no key for a task it would add.
    EXPECT_EQ(plan.changes[1].key, "");
    EXPECT_EQ(mergeTasks(store, imported).text(), plan.text());
}

TEST_F(MergeTest, DuringASearchTheFullListTakesTheTasksAndTheSearchIsApplied)
{
    store.search("a"); // alpha, beta, gamma all match
    store.search("gam");
    ASSERT_EQ(names(store.tasks), (std::vector<std::string>{"gamma"}));
    // Alpha is outside the search result but is still matched by key. Its new name contains "gam",
    // so it becomes visible, while "unrelated" goes only to the full list.
    mergeTasks(store, {named("A", "gamma ray"), named("", "unrelated")});
    EXPECT_EQ(names(store.backupTasks), (std::vector<std::string>{"gamma ray", "beta", "gamma", "unrelated"}));
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"gamma ray", "gamma"}));
}

TEST_F(MergeTest, AnUpdateKeepsTheTasksOwnTimesWhereTheRecordGaveNone)
{
    // B runs 9:00 to 10:00 on its day; the blank task ends at 8:00.
    const TimePoint day = platform::calendar().make(2024, 1, 15);
    store.updateSlot(store.fullList().slotAt(1), [&](task& t) { t.date = t.due = day; });
    task blank = store.blankTask();
    blank.startHour = blank.endHour = 8;
    const std::string dayOnly = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:B\r\nSUMMARY:beta\r\n"
                                "DTSTART;VALUE=DATE:20240115\r\nDUE;VALUE=DATE:20240115\r\nEND:VTODO\r\n"
                                "END:VCALENDAR\r\n";
    // 14:45 UTC is 9:45 in New York in January, so only the end moves.
    const std::string dueAt = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:B\r\nSUMMARY:beta\r\n"
                              "DTSTART;VALUE=DATE:20240115\r\nDUE:20240115T144500Z\r\nEND:VTODO\r\n"
                              "END:VCALENDAR\r\n";
    // 16:30 UTC is 11:30, past the stored end of 10:00.
    const std::string laterStart = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:B\r\nSUMMARY:beta\r\n"
                                   "DTSTART:20240115T163000Z\r\nDUE;VALUE=DATE:20240115\r\nEND:VTODO\r\n"
                                   "END:VCALENDAR\r\n";
    struct Case
    {
        Format format;
        std::string text;
        std::int64_t startHour, startMin, endHour, endMin;
    };
    const std::vector<Case> cases = {
        {Format::Ics, dayOnly, 9, 0, 10, 0},
        {Format::Ics, dueAt, 9, 0, 9, 45},
        // its own end would come before the start the record gives: due by the end of the day
        {Format::Ics, laterStart, 11, 30, 23, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Not const, because the merge below moves from it; the plan has to read it first.
        ImportResult imported = importTasks(c.format, c.text, blank);
        // the dry run says what the import does
        const std::vector<std::string> fields = planMerge(store, imported).changes.at(0).fields;
        // "end" is listed exactly when the expected end differs from 10:00: for 9:45 and 23:59,
        // not for the day-only record.
        EXPECT_EQ(std::find(fields.begin(), fields.end(), "end") != fields.end(), c.endHour != 10 || c.endMin != 0);
        mergeTasks(store, std::move(imported));
        const task& b = store.tasks[1];
        EXPECT_EQ(std::vector<std::int64_t>({b.startHour, b.startMin, b.endHour, b.endMin}),
                  std::vector<std::int64_t>({c.startHour, c.startMin, c.endHour, c.endMin}));
        // Puts back 9:00 to 10:00, or the 9:45 end of one case would be the starting point of the
        // next.
        store.updateSlot(store.fullList().slotAt(1), [](task& t) {
            t.startHour = 9;
            t.startMin = 0;
            t.endHour = 10;
            t.endMin = 0;
        });
    }
}

} // namespace
} // namespace tamsel::interchange
