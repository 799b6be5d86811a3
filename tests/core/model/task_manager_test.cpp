// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/task_manager.h"

#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace tamsel;

namespace {

// Exercises the task store: adding, selecting, editing, hiding, cloning, deleting, moving and
// searching tasks, plus the default hours, the dark mode setting and colour inversion. Tests fill
// a store through addTask, pick a task by key or index, run an operation on that selection, then
// compare whole tasks or lists of names. The selection is an index into the full list, with -1 for
// none. While a search runs, tasks holds only the matches and backupTasks the full list, so the
// search tests look at both.
class TaskManagerTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so store is already constructed, and
    // empty, when this reset runs.
    void SetUp() override { tamsel::testing::resetEnvironment(); }

    // Adds a task with the given key and name; the other fields tell the tasks apart where needed.
    std::string add(const std::string& key, const std::string& name, bool hidden = false, std::int64_t status = 0)
    {
        // A status other than 0 is named "Closed". The hours 9:30 to 12:15 differ from the
        // standard 8:00 to 17:00, so a test can tell which of the two a task carries.
        return store.addTask(key, 1000.0, name, "desc of " + name, Color{0.1, 0.2, 0.3, 1.0}, 2000.0, status, 2,
                             status ? "Closed" : "Open", "High", hidden, 9, 30, 12, 15, "Acme", "Dana");
    }
    // Reduces a list to its names in order, so that one comparison checks content, order and
    // length together.
    std::vector<std::string> names(const std::vector<task>& list) const
    {
        std::vector<std::string> out;
        for (const task& t : list)
            out.push_back(t.name);
        return out;
    }

    TaskManager store;
};

TEST_F(TaskManagerTest, StartsEmptyWithTheStandardDefaults)
{
    EXPECT_TRUE(store.tasks.empty());
    // -1 stands for no selection, both here and as the result of a failed findTask.
    EXPECT_EQ(store.selected(), -1);
    EXPECT_EQ((std::vector<std::int64_t>{store.defaultStartHour, store.defaultStartMin, store.defaultEndHour,
                                         store.defaultEndMin}),
              (std::vector<std::int64_t>{8, 0, 17, 0}));
    EXPECT_FALSE(store.isSearching);
    // Both calls must return the same object, since the accessor hands out one shared store.
    EXPECT_EQ(&taskManager(), &taskManager());
}

TEST_F(TaskManagerTest, AddGivesAFreshUpperCaseUuidOnlyToAnEmptyKey)
{
    const std::string fresh = add("", "a");
    // The whole string must match: the third group starts with 4 (the UUID version) and the fourth
    // with 8, 9, A or B (the variant).
    EXPECT_TRUE(
        std::regex_match(fresh, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << fresh;
    EXPECT_NE(add("", "b"), fresh);
    EXPECT_EQ(add("SAME", "c"), "SAME");
    EXPECT_EQ(add("SAME", "d"), "SAME") << "keys need not be unique";
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(store.selected(), -1) << "adding never selects";
}

TEST_F(TaskManagerTest, AddKeepsEveryValueAndSetsTheDefaultHours)
{
    store.addTask("K", 10.0, "n", "d", Color{0.1, 0.2, 0.3, 0.4}, 20.0, 3, 4, "sn", "pn", true, 9, 30, 12, 15, "c",
                  "t");
    const task& t = store.tasks.at(0);
    // The struct lists client and team member right after the description, while addTask takes
    // them last. That is why "c" and "t" stand in different places in the two calls.
    task expected{"K",  10.0, "n", "d", "c", "t", Color{0.1, 0.2, 0.3, 0.4}, 20.0, 3, 4, "sn",
                  "pn", true, 9,   30,  12,  15};
    EXPECT_EQ(t, expected);
    // Adding selected nothing, so this is a blank task. It carries the hours of the task just
    // added, 9:30 to 12:15, because addTask also stores them as the new defaults.
    const task blank = store.selectedTask();
    EXPECT_EQ((std::vector<std::int64_t>{blank.startHour, blank.startMin, blank.endHour, blank.endMin}),
              (std::vector<std::int64_t>{9, 30, 12, 15}));

    // A task already built goes in by the same rule: its values kept, a key made when it has none.
    task built = expected;
    built.key.clear();
    // Only the start hour changes, so the 7 read at the end can come from no task but this one.
    built.startHour = 7;
    const std::string key = store.addTask(built);
    EXPECT_FALSE(key.empty());
    EXPECT_TRUE(built.key.empty()) << "the caller's task is copied, not changed";
    // With the generated key copied in, the comparison of whole tasks covers the other fields too.
    built.key = key;
    EXPECT_EQ(store.tasks.at(1), built);
    EXPECT_EQ(store.selectedTask().startHour, 7);
}

TEST_F(TaskManagerTest, BlankTaskIsUnassignedAtTheCurrentInstantWithTheDefaultHours)
{
    auto& env = tamsel::testing::environment();
    const task first = store.selectedTask();
    EXPECT_EQ(first.key, "");
    EXPECT_EQ(first.client, "UnAssigned");
    EXPECT_EQ(first.teamMember, "UnAssigned");
    EXPECT_EQ(first.date, tamsel::testing::kTestNow);
    EXPECT_EQ(first.due, tamsel::testing::kTestNow);
    EXPECT_EQ(first.status, 0);
    EXPECT_FALSE(first.hidden);
    EXPECT_EQ(first.startHour, 8);
    EXPECT_EQ(first.endHour, 17);
    // Moves the test clock on by 60 seconds; a blank task kept from the first call would still
    // show the old instant.
    env.clock->advance(60);
    EXPECT_EQ(store.selectedTask().date, tamsel::testing::kTestNow + 60) << "made anew on every call";
}

TEST_F(TaskManagerTest, FindTaskSelectsTheLastTaskWithTheKey)
{
    add("A", "first");
    add("B", "other");
    add("A", "second");
    // The key "A" sits at indexes 0 and 2, and the later one wins.
    EXPECT_EQ(store.findTask("A"), 2);
    EXPECT_EQ(store.selectedTask().name, "second");
    // A failed lookup also clears the selection, so the earlier index 2 does not survive it.
    EXPECT_EQ(store.findTask("missing"), -1);
    EXPECT_EQ(store.selected(), -1);
    EXPECT_EQ(store.findTask("a"), -1) << "exact comparison";
}

TEST_F(TaskManagerTest, EditOverwritesFifteenFieldsButNeverKeyOrHidden)
{
    // The task starts out hidden, so an edit that reset the flag to false would show in the
    // comparison.
    add("K", "old", true);
    store.findTask("K");
    store.editTask(5.0, "new", "nd", Color{1, 0, 0, 1}, 6.0, 1, 3, "Closed", "Low", 7, 5, 8, 45, "c2", "t2");
    task expected{"K", 5.0, "new", "nd", "c2", "t2", Color{1, 0, 0, 1}, 6.0, 1, 3, "Closed", "Low", true, 7, 5, 8, 45};
    EXPECT_EQ(store.tasks[0], expected);
    // An edit stores its hours as the defaults for later tasks, just as adding does.
    EXPECT_EQ(store.defaultStartMin, 5);
}

TEST_F(TaskManagerTest, EditWithoutSelectionChangesNoTaskButTheDefaultHours)
{
    add("K", "kept");
    // Taken as a copy, since a reference would follow an edit and the comparison could never fail.
    const task before = store.tasks[0];
    store.editTask(5.0, "new", "nd", Color{}, 6.0, 1, 3, "", "", 6, 10, 7, 20, "", "");
    EXPECT_EQ(store.tasks[0], before);
    EXPECT_EQ((std::vector<std::int64_t>{store.defaultStartHour, store.defaultStartMin, store.defaultEndHour,
                                         store.defaultEndMin}),
              (std::vector<std::int64_t>{6, 10, 7, 20}));
}

TEST_F(TaskManagerTest, EditFromATaskAgreesWithThePositionalForm)
{
    // The key and the hidden flag differ on purpose from those of the stored task, so copying
    // either of them would be noticed.
    const task values{"OTHER-KEY", 5.0,   "new", "nd", "c2", "t2", Color{1, 0, 0.5, 1}, 6.0, 1, 3, "Closed",
                      "Low",       false, 7,     5,    8,    45};
    // With a selected hidden task, and without a selection (then only the default hours change).
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "no selection");
        TaskManager positional, fromTask;
        for (TaskManager* s : {&positional, &fromTask}) {
            s->addTask("K", 1000.0, "old", "od", Color{}, 2000.0, 0, 2, "Open", "High", true, 9, 30, 12, 15, "c", "t");
            // Index -1 clears the selection, which gives the second round its case without one.
            s->selectIndex(selected ? 0 : -1);
        }
        positional.editTask(values.date, values.name, values.desc, values.color, values.due, values.status,
                            values.priority, values.statusName, values.priorityName, values.startHour, values.startMin,
                            values.endHour, values.endMin, values.client, values.teamMember);
        fromTask.editTask(values);
        EXPECT_EQ(fromTask.tasks, positional.tasks);
        EXPECT_EQ(fromTask.tasks[0].key, "K");
        EXPECT_TRUE(fromTask.tasks[0].hidden);
        // Without a selection the name stays "old", yet the default hours checked next change in
        // both rounds.
        EXPECT_EQ(fromTask.tasks[0].name, selected ? "new" : "old");
        EXPECT_EQ((std::vector<std::int64_t>{fromTask.defaultStartHour, fromTask.defaultStartMin,
                                             fromTask.defaultEndHour, fromTask.defaultEndMin}),
                  (std::vector<std::int64_t>{7, 5, 8, 45}));
    }
}

TEST_F(TaskManagerTest, OperationsWithoutSelectionDoNothing)
{
    add("A", "a");
    add("B", "b");
    const std::vector<task> before = store.tasks;
    // With two tasks the valid indexes are 0 and 1, so 2 is the first index past the end, 99 lies
    // far beyond it and -1 is no selection.
    for (std::int64_t sel : {-1, 2, 99}) {
        store.selectIndex(sel);
        store.hideSelectedTask();
        store.closeSelectedTask();
        store.cloneSelectedTask();
        store.deleteSelectedTask();
        store.moveTask(true);
        store.moveTask(false);
        EXPECT_FALSE(store.isSelectedTaskHidden());
        EXPECT_EQ(store.taskMessage(), "");
        EXPECT_EQ(store.tasks, before) << "selected " << sel;
    }
}

TEST_F(TaskManagerTest, HideUnhideAndClose)
{
    add("A", "a");
    store.findTask("A");
    store.hideSelectedTask();
    EXPECT_TRUE(store.isSelectedTaskHidden());
    store.unhideSelectedTask();
    EXPECT_FALSE(store.tasks[0].hidden);
    store.closeSelectedTask();
    // Closing sets the number and its display name together, so the two must stay in step.
    EXPECT_EQ(store.tasks[0].status, 1);
    EXPECT_EQ(store.tasks[0].statusName, "Closed");
    store.closeSelectedTask();
    EXPECT_EQ(store.tasks[0].status, 1) << "closing again sets the same values";
}

TEST_F(TaskManagerTest, CloneAppendsACopyWithANewKeyHiddenFlagIncluded)
{
    add("A", "a", true);
    add("B", "b");
    store.findTask("A");
    store.cloneSelectedTask();
    ASSERT_EQ(store.tasks.size(), 3u);
    // A copy, so its key can be overwritten below for the comparison without touching the store.
    task copy = store.tasks[2];
    EXPECT_NE(copy.key, "A");
    // 32 hexadecimal digits and 4 hyphens make 36 characters.
    EXPECT_EQ(copy.key.size(), 36u);
    copy.key = "A";
    EXPECT_EQ(copy, store.tasks[0]);
    EXPECT_EQ(store.selected(), 0) << "the selection stays on the original";
}

TEST_F(TaskManagerTest, DeleteRemovesTheSelectedTaskAndItsSelection)
{
    add("A", "a");
    add("B", "b");
    add("C", "c");
    store.findTask("B");
    store.deleteSelectedTask();
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(store.selected(), -1) << "no other task takes the deleted one's place";
    EXPECT_FALSE(store.hasSelection());
    // The first delete cleared the selection, so a repeated call must not remove a second task.
    store.deleteSelectedTask();
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"a", "c"}));
    // A task added into the freed record is a different task: the old selection does not reach it.
    store.findTask("C");
    store.deleteSelectedTask();
    add("D", "d");
    EXPECT_FALSE(store.hasSelection());
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"a", "d"}));
}

TEST_F(TaskManagerTest, MoveExchangesWithTheNeighbourAndStopsAtTheEnds)
{
    struct Case
    {
        std::string key;
        bool up;
        std::vector<std::string> expected;
    };
    // "A" up and "C" down are already at an end and change nothing; "B" up exchanges indexes 1 and
    // 0 and gives b, a, c.
    const std::vector<Case> cases = {{"A", true, {"a", "b", "c"}},
                                     {"C", false, {"a", "b", "c"}},
                                     {"B", true, {"b", "a", "c"}},
                                     {"B", false, {"a", "c", "b"}}};
    for (const Case& c : cases) {
        TaskManager s;
        // Each name is its key in lower case: 'B' - 'A' + 'a' gives 'b'.
        for (const char* k : {"A", "B", "C"})
            s.addTask(k, 0, std::string(1, static_cast<char>(k[0] - 'A' + 'a')), "", Color{}, 0, 0, 0, "", "", false, 8,
                      0, 17, 0, "", "");
        s.findTask(c.key);
        s.moveTask(c.up);
        EXPECT_EQ(names(s.tasks), c.expected) << c.key << (c.up ? " up" : " down");
        const std::string name(1, static_cast<char>(c.key[0] - 'A' + 'a'));
        // The wanted index is read from the expected order: for "B" up, "b" stands first, so the
        // selection must have gone from 1 to 0.
        const auto at = std::find(c.expected.begin(), c.expected.end(), name) - c.expected.begin();
        EXPECT_EQ(s.selected(), at) << "the selection moves with its task";
        EXPECT_EQ(s.selectedTask().key, c.key);
    }
}

TEST_F(TaskManagerTest, DuringASearchOperationsActOnTheFullList)
{
    add("A", "apple");
    add("B", "banana");
    add("C", "cherry");
    add("D", "date");
    store.findTask("C"); // index 2 of the full list
    store.search("nan"); // tasks: banana only
    ASSERT_EQ(names(store.tasks), (std::vector<std::string>{"banana"}));
    // Index 2 is looked up in the full list; tasks has a single entry at this point.
    EXPECT_EQ(store.selectedTask().name, "cherry");

    store.hideSelectedTask();
    EXPECT_TRUE(store.backupTasks[2].hidden);
    EXPECT_FALSE(store.tasks[0].hidden) << "the shown banana is not the selected task";

    store.editTask(0, "cherry pie", "", Color{}, 0, 0, 0, "", "", 8, 0, 17, 0, "", "");
    EXPECT_EQ(store.backupTasks[2].name, "cherry pie");

    // The clone goes to the end of the full list as its fifth task, and the displayed result is
    // left as it is.
    store.cloneSelectedTask();
    EXPECT_EQ(store.backupTasks.size(), 5u);
    EXPECT_EQ(store.tasks.size(), 1u) << "the clone shows after the search is refreshed";

    // Exchanges full-list indexes 2 and 1, not rows of the result, so banana now has index 2,
    // where the next checks look for it.
    store.moveTask(true);
    EXPECT_EQ(names(store.backupTasks),
              (std::vector<std::string>{"apple", "cherry pie", "banana", "date", "cherry pie"}));

    store.findTask("B");
    store.closeSelectedTask();
    EXPECT_EQ(store.backupTasks[2].status, 1);
    EXPECT_EQ(store.tasks[0].status, 1) << "the shown copy of the closed task follows";

    store.deleteSelectedTask();
    EXPECT_EQ(names(store.backupTasks), (std::vector<std::string>{"apple", "cherry pie", "date", "cherry pie"}));
    // Banana was the only match for "nan", so filtering again leaves nothing.
    store.refreshSearchResults();
    EXPECT_TRUE(store.tasks.empty());
    // An empty term ends the search and puts the full list back into tasks, with the changes made
    // meanwhile.
    store.search("");
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"apple", "cherry pie", "date", "cherry pie"}));
}

TEST_F(TaskManagerTest, AddDuringASearchLandsInTheFullList)
{
    add("A", "apple");
    // Matches nothing, so the result is empty before the add and stays empty until it is
    // refreshed.
    store.search("zzz");
    add("B", "zzz new");
    EXPECT_TRUE(store.tasks.empty());
    store.refreshSearchResults();
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"zzz new"}));
}

TEST_F(TaskManagerTest, DarkModeIsTheExactSettingDark)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Dark", true}, {"dark", false}, {"Light", false}, {"", false}};
    EXPECT_FALSE(store.isDarkMode()) << "absent";
    for (const auto& [value, dark] : cases) {
        platform::settings().setString("AppleInterfaceStyle", value);
        EXPECT_EQ(store.isDarkMode(), dark) << value;
    }
    // A number stored under the same name is not the text "Dark", so it counts as light.
    platform::settings().setInt("AppleInterfaceStyle", 1);
    EXPECT_FALSE(store.isDarkMode());
}

TEST_F(TaskManagerTest, ColourInversionKeepsAlpha)
{
    const Color c{0.2, 0.4, 1.0, 0.5};
    // Each colour channel becomes 1 minus its value, so 0.2 gives 0.8 and 1.0 gives 0.0. These are
    // compared with a rounding tolerance, while alpha is carried over and must be exactly equal.
    const Color dark = c.inverted();
    EXPECT_DOUBLE_EQ(dark.red, 0.8);
    EXPECT_DOUBLE_EQ(dark.green, 0.6);
    EXPECT_DOUBLE_EQ(dark.blue, 0.0);
    EXPECT_EQ(dark.alpha, 0.5);
}

} // namespace
