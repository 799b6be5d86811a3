#include "model/task_manager.h"

#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tamsel;

namespace {

// Reads the fields as local time in the calendar set at the time of the call, so call it after
// resetEnvironment for its days to agree with the test clock.
TimePoint day(int y, int m, int d, int hour = 0, int minute = 0)
{
    return platform::calendar().make(y, m, d, hour, minute);
}

// Tasks named after what they are: O/C/S2 for status 0/1/2, h for hidden, the due day last.
struct Fixture
{
    const char* name;
    std::int64_t status;
    bool hidden;
    TimePoint due;
};

// The due times sit on the edges of today: Otoday is at its first minute and Chtoday at its last,
// while O falls one minute before the day and S2 at the first instant after it. A view that
// compared spans of 24 hours instead of calendar days would pick the wrong ones.
std::vector<Fixture> fixtures()
{
    // Now is 2024-01-05 15:30 in New York.
    return {{"O", 0, false, day(2024, 1, 4, 23, 59)},
            {"C", 1, false, day(2024, 1, 3)},
            {"Oh", 0, true, day(2024, 2, 1)},
            {"Ch", 1, true, day(2023, 1, 5)},
            {"S2", 2, false, day(2024, 1, 6, 0, 0)},
            {"S2h", 2, true, day(2024, 1, 10)},
            {"Otoday", 0, false, day(2024, 1, 5, 0, 0)},
            {"Chtoday", 1, true, day(2024, 1, 5, 23, 59)}};
}

// The fixture's name serves as both key and task name, so findTask can select by the same text
// that names() reports.
void load(TaskManager& store, const std::vector<Fixture>& list)
{
    for (const Fixture& f : list)
        store.addTask(f.name, 0, f.name, "", Color{}, f.due, f.status, 0, "", "", f.hidden, 8, 0, 17, 0, "", "");
}

// Keeps list order and duplicates, so comparing the result checks order and how often a task was
// admitted as well as which tasks are there.
std::vector<std::string> names(const std::vector<task>& list)
{
    std::vector<std::string> out;
    for (const task& t : list)
        out.push_back(t.name);
    return out;
}

struct ViewCase
{
    std::int64_t view;
    std::vector<std::string> expected;
};
// gtest finds this overload by argument-dependent lookup and uses it in failure messages; it has
// to stay in the namespace of ViewCase to be found.
void PrintTo(const ViewCase& c, std::ostream* os)
{
    *os << "view " << c.view;
}

class TaskViewTest : public ::testing::TestWithParam<ViewCase>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

// Apart from the general test described below, views 0 to 2 take visible tasks, 3 to 5 hidden ones
// and 6 to 8 both. Within each group the first view takes every status, the second status 0 and
// the third status 1. View 9 takes tasks due today, hidden or not. The numbers -1 and 10, just
// outside the range, give an empty view.
TEST_P(TaskViewTest, ViewHoldsExactlyItsTasksInStoredOrder)
{
    TaskManager store;
    load(store, fixtures());
    store.refreshTasksInView(GetParam().view);
    EXPECT_EQ(names(store.tasksInView), GetParam().expected);
}

// Statuses 2 and up pass the general test for view status+1 when visible, so S2 (visible, status
// 2) is in view 3, and in views 6 and 9 a visible task can be admitted by both tests.
INSTANTIATE_TEST_SUITE_P(TenViews, TaskViewTest,
                         ::testing::Values(ViewCase{0, {"O", "C", "S2", "Otoday"}}, ViewCase{1, {"O", "Otoday"}},
                                           ViewCase{2, {"C"}}, ViewCase{3, {"Oh", "Ch", "S2", "S2h", "Chtoday"}},
                                           ViewCase{4, {"Oh"}}, ViewCase{5, {"Ch", "Chtoday"}},
                                           ViewCase{6, {"O", "C", "Oh", "Ch", "S2", "S2h", "Otoday", "Chtoday"}},
                                           ViewCase{7, {"O", "Oh", "Otoday"}}, ViewCase{8, {"C", "Ch", "Chtoday"}},
                                           ViewCase{9, {"Otoday", "Chtoday"}}, ViewCase{10, {"O"}}, ViewCase{-1, {}},
                                           ViewCase{11, {}}),
                         [](const auto& info) {
                             return "View" + std::string(info.param.view < 0 ? "Minus" : "") +
                                    std::to_string(std::abs(info.param.view));
                         });

// Each view with each task selected in turn: the selection stays on its task through a sort, a
// search that starts, narrows, finds nothing and ends, and a move. Its row in the view shows that
// task, and there is no row exactly when the view leaves the task out.
class TaskViewSelectionTest : public ::testing::TestWithParam<std::int64_t>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

TEST_P(TaskViewSelectionTest, SelectionStaysOnItsTaskAndItsRowShowsIt)
{
    const std::int64_t view = GetParam();
    for (const Fixture& f : fixtures()) {
        const std::string key = f.name;
        SCOPED_TRACE("selected " + key);
        // Each selection gets a new store, because the sort and the move below leave the full list
        // in another order.
        TaskManager store;
        load(store, fixtures());
        store.findTask(key);
        // Rebuilds the view, then checks the selection against the full list and its row against
        // the view. It returns the row so that a step can assert on it as well.
        auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            store.refreshTasksInView(view);
            EXPECT_EQ(store.selectedTask().key, key);
            const std::int64_t at = store.selected();
            EXPECT_GE(at, 0);
            // EXPECT_GE does not end the test, so this guard keeps a negative index from being
            // converted to a huge size_t.
            if (at >= 0) {
                EXPECT_EQ(store.fullList()[static_cast<std::size_t>(at)].key, key);
            }
            const std::vector<std::string> shown = names(store.tasksInView);
            const std::int64_t row = store.rowOfSelected(store.tasksInView);
            // Checks both directions: a row for a task the view leaves out fails, and so does a
            // missing row for a task it shows.
            EXPECT_EQ(row >= 0, std::count(shown.begin(), shown.end(), key) > 0);
            if (row >= 0) {
                EXPECT_EQ(store.tasksInView[static_cast<std::size_t>(row)].key, key);
            }
            return row;
        };
        check("loaded");
        store.sortTasks("NameCellID", false);
        check("sorted");
        // One letter first, then the whole key, so that the second search extends the first. For
        // Otoday, "O" leaves O, Oh, Otoday and Chtoday, since case is ignored, and the full key
        // then leaves Otoday alone.
        store.search(key.substr(0, 1));
        check("search started");
        store.search(key);
        EXPECT_GE(store.rowOfSelected(store.tasks), 0) << "the search result holds the task";
        check("search narrowed");
        store.search("zzzz");
        // No task matches, so every view is empty and the row must be -1, while check still finds
        // the selected task through the full list.
        EXPECT_EQ(check("nothing found"), -1);
        store.search("");
        check("search ended");
        // A move can change the task's place in the full list, and the selected index has to
        // follow it.
        store.moveTask(true);
        check("moved");
    }
}

// The end of Range is exclusive, so this runs views 0 to 9.
INSTANTIATE_TEST_SUITE_P(TenViews, TaskViewSelectionTest, ::testing::Range<std::int64_t>(0, 10));

class TaskViewsTest : public ::testing::Test
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
    TaskManager store;
};

TEST_F(TaskViewsTest, LargerStatusesAreAdmittedTwiceWhereBothTestsPass)
{
    // S5 passes the general test for view 5+1=6 and also view 6's own test, so it appears twice
    // there. S8today belongs to 8+1=9 in the same way: once in view 6, and twice in view 9 because
    // it is also due today.
    load(store, {{"S5", 5, false, day(2024, 1, 1)}, {"S8today", 8, false, day(2024, 1, 5, 12, 0)}});
    store.refreshTasksInView(6);
    EXPECT_EQ(names(store.tasksInView), (std::vector<std::string>{"S5", "S5", "S8today"}));
    store.refreshTasksInView(9);
    EXPECT_EQ(names(store.tasksInView), (std::vector<std::string>{"S8today", "S8today"}));
}

TEST_F(TaskViewsTest, DueTodayFollowsTheTimeZoneAndTheClock)
{
    // 2024-01-06 03:00 UTC is still 5 January in New York.
    load(store, {{"late", 0, false, 1704510000.0}, {"tomorrow", 0, false, day(2024, 1, 6, 0, 0)}});
    store.refreshTasksInView(9);
    EXPECT_EQ(names(store.tasksInView), (std::vector<std::string>{"late"}));
    // Moves the clock to local midnight without touching the tasks. The first one, due at 22:00 on
    // the 5th, is now yesterday's, so the same view must swap its content on the next refresh.
    tamsel::testing::environment().clock->set(day(2024, 1, 6, 0, 0));
    store.refreshTasksInView(9);
    EXPECT_EQ(names(store.tasksInView), (std::vector<std::string>{"tomorrow"}));
}

TEST_F(TaskViewsTest, OverdueHoldsOpenTasksDueBeforeTodayAsTheClockMoves)
{
    // Due late on 4 January in New York is 5 January in UTC: overdue all the same. A status of 9
    // would pass the ten views' general test for view 10; it is not open.
    load(store, {{"lateNight", 0, false, day(2024, 1, 4, 23, 59)},
                 {"dueToday", 0, false, day(2024, 1, 5, 0, 0)},
                 {"closed", 1, false, day(2023, 12, 1)},
                 {"hidden", 0, true, day(2023, 12, 1)},
                 {"status9", 9, false, day(2023, 12, 1)}});
    store.refreshTasksInView(TaskManager::kOverdueView);
    EXPECT_EQ(names(store.tasksInView), (std::vector<std::string>{"lateNight"}));
    EXPECT_EQ(store.overdueCount(), 1u);
    tamsel::testing::environment().clock->set(day(2024, 1, 6, 0, 0));
    store.refreshTasksInView(TaskManager::kOverdueView);
    EXPECT_EQ(names(store.tasksInView), (std::vector<std::string>{"lateNight", "dueToday"}));
    EXPECT_EQ(store.overdueCount(), 2u);
    // The count is of the full list, whatever a search holds back.
    store.search("lateNight");
    EXPECT_EQ(store.overdueCount(), 2u);
}

TEST_F(TaskViewsTest, ViewReadsTheStoresTasksAndNeverKeepsADeletedOne)
{
    load(store, fixtures());
    store.refreshTasksInView(6);
    EXPECT_EQ(store.tasksInView, store.tasks) << "view 6 without a search is the full list";
    // The view holds the store's tasks, not copies: a change shows before the next rebuild.
    store.selectIndex(0);
    // This is a copy, so the rename reaches the store through editTask and not by writing to the
    // selected task directly.
    task renamed = store.selectedTask();
    renamed.name = "renamed";
    store.editTask(renamed);
    EXPECT_EQ(store.tasksInView[0].name, "renamed");
    // A deleted task leaves the view at once, so no row reads a freed task.
    const std::size_t rows = store.tasksInView.size();
    // selectIndex counts in the full list; the last entry is Chtoday, which view 6 also shows
    // last.
    store.selectIndex(static_cast<std::int64_t>(store.tasks.size()) - 1);
    store.deleteSelectedTask();
    // Checked before the next refreshTasksInView, since the delete itself has to take the row out.
    EXPECT_EQ(store.tasksInView.size(), rows - 1);
    EXPECT_EQ(store.tasksInView, store.tasks);
    store.refreshTasksInView(2);
    EXPECT_EQ(names(store.tasksInView), (std::vector<std::string>{"C"}));
}

// ---------------------------------------------------------------------------------------------
// Ordering

struct Row
{
    // The order of the members fixes how the tables below read: {"8:05", 8, 5} sets the name and
    // the start time and leaves the rest at their defaults. Reordering them would shift values
    // into other fields, often without a compile error.
    std::string name;
    std::int64_t startHour = 8, startMin = 0, endHour = 17, endMin = 0;
    TimePoint date = 0;
    std::int64_t status = 0, priority = 0;
    // An empty key makes loadRows use the name as the key.
    std::string client = "", teamMember = "", desc = "", key = "";
};

// The due date is always one day (86400 seconds) after the start date, so a case for DueCellID
// sets date and gets the same order: dates 100 and 50 become due times 86500 and 86450.
void loadRows(TaskManager& store, const std::vector<Row>& rows)
{
    for (const Row& r : rows)
        store.addTask(r.key.empty() ? r.name : r.key, r.date, r.name, r.desc, Color{}, r.date + 86400, r.status,
                      r.priority, "", "", false, r.startHour, r.startMin, r.endHour, r.endMin, r.client, r.teamMember);
}

// Results are compared by name, so a tie shows its order only where the names differ, as with s0
// and s0b. Two rows both called Zebra cannot show which came first;
// EverySortIsStableOverManyEqualKeys checks such ties by key.
struct SortCase
{
    std::string column;
    bool ascending;
    std::vector<Row> rows;
    std::vector<std::string> expected;
};
void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.column << (c.ascending ? " ascending" : " descending");
}

class TaskSortTest : public ::testing::TestWithParam<SortCase>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

// Ties keep their loaded order in both directions, so descending is not the reverse of ascending:
// s1, s0, s1b gives s1, s1b, s0. An unknown column leaves the list as loaded, and column names are
// case-sensitive, so namecellid counts as unknown.
TEST_P(TaskSortTest, OrdersAsTheColumnCompares)
{
    const SortCase& c = GetParam();
    TaskManager store;
    loadRows(store, c.rows);
    store.sortTasks(c.column, c.ascending);
    EXPECT_EQ(names(store.tasks), c.expected);
    // Stable: sorting again changes nothing.
    store.sortTasks(c.column, c.ascending);
    EXPECT_EQ(names(store.tasks), c.expected);
}

// Names with a NUL byte are built with an explicit length, because a plain literal would end at
// the NUL and the three names would collapse into one. In the end time cases "-1:0" comes first
// ascending, as the minus sign sorts before the digits, and descending puts "915" before "1700"
// because they compare as texts, not as numbers.
INSTANTIATE_TEST_SUITE_P(
    Columns, TaskSortTest,
    ::testing::Values(
        // Code point order: capitals before small letters, a prefix first; equal texts keep their order.
        SortCase{"NameCellID",
                 true,
                 {{"apple"}, {"Zebra"}, {"app"}, {"b1"}, {"Zebra", 1}, {"b1", 2}},
                 {"Zebra", "Zebra", "app", "apple", "b1", "b1"}},
        SortCase{"NameCellID",
                 false,
                 {{"apple"}, {"Zebra"}, {"app"}, {"b1", 1}, {"b1", 2}},
                 {"b1", "b1", "apple", "app", "Zebra"}},
        // Canonically equivalent: precomposed é and e + combining acute are equal, so they keep
        // their order; both sort after "ez" by their NFD forms (e, U+0301 > z).
        SortCase{"NameCellID",
                 true,
                 {{"caf\xC3\xA9"}, {"cafe\xCC\x81"}, {"cafez"}, {"caf\xC3\xA9s"}},
                 {"cafez", "caf\xC3\xA9", "cafe\xCC\x81", "caf\xC3\xA9s"}},
        // By code point of the NFD forms: é decomposes to e and a combining accent, ø does not.
        SortCase{"NameCellID",
                 true,
                 {{"\xE6\x97\xA5"}, {"\xC3\xA9"}, {"z"}, {"\xF0\x9F\x98\x80"}, {"\xC3\xB8"}},
                 {"\xC3\xA9", "z", "\xC3\xB8", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"}},
        SortCase{"NameCellID",
                 true,
                 {{std::string("a\0b", 3)}, {"a"}, {std::string("a\0", 2)}},
                 {"a", std::string("a\0", 2), std::string("a\0b", 3)}},
        SortCase{"DescCellID",
                 true,
                 {{"x", 8, 0, 17, 0, 0, 0, 0, "", "", "b"}, {"y", 8, 0, 17, 0, 0, 0, 0, "", "", "a"}},
                 {"y", "x"}},
        // Long texts alike in their first 24 bytes and more, one of them a prefix of the others.
        SortCase{"NameCellID",
                 false,
                 {{"Quarterly report for the board, part b"},
                  {"Quarterly report for the board"},
                  {"Quarterly report for the board, part a"},
                  {"Quarterly report for the"}},
                 {"Quarterly report for the board, part b", "Quarterly report for the board, part a",
                  "Quarterly report for the board", "Quarterly report for the"}},
        SortCase{"ClientCellID",
                 false,
                 {{"x", 8, 0, 17, 0, 0, 0, 0, "Acme"}, {"y", 8, 0, 17, 0, 0, 0, 0, "Zed"}},
                 {"y", "x"}},
        SortCase{"TeamMemberCellID",
                 true,
                 {{"x", 8, 0, 17, 0, 0, 0, 0, "", "bo"}, {"y", 8, 0, 17, 0, 0, 0, 0, "", "Al"}},
                 {"y", "x"}},
        SortCase{"KeyCellID",
                 true,
                 {{"x", 8, 0, 17, 0, 0, 0, 0, "", "", "", "K2"}, {"y", 8, 0, 17, 0, 0, 0, 0, "", "", "", "K10"}},
                 {"y", "x"}},
        SortCase{"StatusCellID",
                 true,
                 {{"s1", 8, 0, 17, 0, 0, 1},
                  {"s0", 8, 0, 17, 0, 0, 0},
                  {"s-1", 8, 0, 17, 0, 0, -1},
                  {"s0b", 8, 0, 17, 0, 0, 0}},
                 {"s-1", "s0", "s0b", "s1"}},
        SortCase{"StatusCellID",
                 false,
                 {{"s1", 8, 0, 17, 0, 0, 1}, {"s0", 8, 0, 17, 0, 0, 0}, {"s1b", 8, 0, 17, 0, 0, 1}},
                 {"s1", "s1b", "s0"}},
        SortCase{"PriorityCellID", true, {{"p10", 8, 0, 17, 0, 0, 0, 10}, {"p9", 8, 0, 17, 0, 0, 0, 9}}, {"p9", "p10"}},
        SortCase{
            "PriorityCellID", false, {{"p9", 8, 0, 17, 0, 0, 0, 9}, {"p10", 8, 0, 17, 0, 0, 0, 10}}, {"p10", "p9"}},
        // Dates compare as full instants, not days.
        SortCase{"DateCellID",
                 true,
                 {{"noon", 8, 0, 17, 0, 43200}, {"dawn", 8, 0, 17, 0, 3600}, {"same", 8, 0, 17, 0, 3600}},
                 {"dawn", "same", "noon"}},
        SortCase{"DateCellID",
                 false,
                 {{"dawn", 8, 0, 17, 0, 3600}, {"noon", 8, 0, 17, 0, 43200}, {"same", 8, 0, 17, 0, 3600}},
                 {"noon", "dawn", "same"}},
        SortCase{"DueCellID", true, {{"later", 8, 0, 17, 0, 100}, {"sooner", 8, 0, 17, 0, 50}}, {"sooner", "later"}},
        // The time columns compare texts: ascending "10:0" < "8:0" and "8:30" < "8:5".
        SortCase{"StartTimeID",
                 true,
                 {{"8:00", 8, 0}, {"10:00", 10, 0}, {"8:05", 8, 5}, {"8:30", 8, 30}},
                 {"10:00", "8:00", "8:30", "8:05"}},
        // Descending compares the digits: "85" before "830", "100" before "10".
        SortCase{"StartTimeID",
                 false,
                 {{"8:30", 8, 30}, {"8:05", 8, 5}, {"1:00", 1, 0}, {"10:00", 10, 0}},
                 {"8:05", "8:30", "10:00", "1:00"}},
        SortCase{"EndTimeID",
                 true,
                 {{"17:00", 8, 0, 17, 0}, {"9:15", 8, 0, 9, 15}, {"-1:0", 8, 0, -1, 0}},
                 {"-1:0", "17:00", "9:15"}},
        SortCase{"EndTimeID", false, {{"17:00", 8, 0, 17, 0}, {"9:15", 8, 0, 9, 15}}, {"9:15", "17:00"}},
        SortCase{"NoSuchCellID", true, {{"b"}, {"a"}}, {"b", "a"}},
        SortCase{"namecellid", true, {{"b"}, {"a"}}, {"b", "a"}}),
    [](const auto& info) {
        // The index keeps the names unique where a column recurs. The column is cut at its first
        // capital I, so the first case is 0_NameCellAsc; namecellid has none, find returns npos
        // and substr keeps the whole text.
        return std::to_string(info.index) + "_" + info.param.column.substr(0, info.param.column.find('I')) +
               (info.param.ascending ? "Asc" : "Desc");
    });

TEST_F(TaskViewsTest, EverySortIsStableOverManyEqualKeys)
{
    // 300 tasks in 3 groups per column: within each group the previous order must survive.
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i) {
        Row r;
        // The same group number goes into every sorted field, so each column must produce the same
        // three groups and one check serves them all.
        r.name = "g" + std::to_string(i % 3);
        // Starting at 1000 gives every key four digits, so comparing keys as text matches the load
        // order; K9 and K10 would not.
        r.key = "K" + std::to_string(1000 + i);
        r.desc = r.client = r.teamMember = r.name;
        // Hours 0 to 2 have one digit, so the text comparison of the time columns agrees with the
        // numeric order here.
        r.startHour = r.endHour = i % 3;
        r.date = (i % 3) * 1000.0;
        r.status = r.priority = i % 3;
        rows.push_back(r);
    }
    for (const char* column : {"NameCellID", "DescCellID", "ClientCellID", "TeamMemberCellID", "StatusCellID",
                               "PriorityCellID", "DateCellID", "DueCellID", "StartTimeID", "EndTimeID"}) {
        for (bool ascending : {true, false}) {
            // Each column and direction starts from the loaded order, since the key check below
            // relies on it.
            TaskManager s;
            loadRows(s, rows);
            s.sortTasks(column, ascending);
            for (size_t i = 1; i < s.tasks.size(); ++i) {
                const bool sameGroup = s.tasks[i - 1].name == s.tasks[i].name;
                if (sameGroup) {
                    // Keys must rise within a group for descending sorts too, which a sort that
                    // simply reversed the ascending result would fail.
                    ASSERT_LT(s.tasks[i - 1].key, s.tasks[i].key)
                        << column << (ascending ? " asc" : " desc") << " at " << i;
                }
            }
            // Neighbours in the loaded order are never of the same group, so a sort that did
            // nothing would pass the loop above. Descending has to bring g2 to the front, which
            // exposes that.
            EXPECT_EQ(s.tasks.front().name, ascending ? "g0" : "g2") << column;
        }
    }
}

TEST_F(TaskViewsTest, SortDuringASearchReordersOnlyTheResults)
{
    loadRows(store, {{"b apple"}, {"c"}, {"a apple"}, {"d apple"}});
    store.search("apple");
    store.sortTasks("NameCellID", true);
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"a apple", "b apple", "d apple"}));
    EXPECT_EQ(names(store.backupTasks), (std::vector<std::string>{"b apple", "c", "a apple", "d apple"}));
    // The refresh filters the full list again, so the results return to stored order and the sort
    // made during the search is lost.
    store.refreshSearchResults();
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"b apple", "a apple", "d apple"}));
    store.search("");
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"b apple", "c", "a apple", "d apple"}));
}

// ---------------------------------------------------------------------------------------------
// Search

TEST_F(TaskViewsTest, SearchMatchesNameDescriptionClientOrTeamMemberIgnoringCase)
{
    struct Case
    {
        const char* term;
        bool matches;
    };
    // The status name and the key hold words found in no other field, so the cases "overdue" and
    // "keyword" prove that these two fields are not searched. The term "e\nsec" shows that a match
    // may run across a line break.
    task t;
    t.name = "Call Back";
    t.desc = "about the INVOICE\nsecond line";
    t.client = "Acme Corp";
    t.teamMember = "Dana Lee";
    t.statusName = "Overdue";
    t.key = "KEYWORD";
    const std::vector<Case> cases = {{"call", true},     {"BACK", true},   {"invoice", true}, {"e\nsec", true},
                                     {"acme c", true},   {"dana", true},   {"LEE", true},     {"overdue", false},
                                     {"keyword", false}, {"calls", false}, {"", true}};
    for (const Case& c : cases)
        EXPECT_EQ(TaskManager::taskMatchesSearch(t, c.term), c.matches) << c.term;
}

TEST_F(TaskViewsTest, SearchFoldsCaseBeyondAscii)
{
    struct Case
    {
        std::string haystack;
        std::string term;
        bool matches;
    };
    // Lower-case forms are compared, not full case folds, so ß does not match SS. Lower-casing can
    // change the byte length: KELVIN SIGN takes three bytes and k takes one. Some literals are
    // split because a hex escape swallows all hex digits after it, so "\x9C" directly followed by
    // "ber" would read b and e as part of the escape.
    const std::vector<Case> cases = {
        {"CAF\xC3\x89 noir", "caf\xC3\xA9", true}, // É and é
        {"caf\xC3\xA9", "CAF\xC3\x89", true},
        {"\xC3\x9C"
         "ber caf\xC3\xA9",
         "ber", true}, // ASCII term in a non-ASCII text
        {"\xC3\x9C"
         "ber",
         "bier", false},
        {"10 \xE2\x84\xAA", "10 k", true},      // KELVIN SIGN lower-cases to k
        {"\xC4\xB0stanbul", "istanbul", false}, // İ lower-cases to i and a combining dot
        {"\xC4\xB0stanbul", "i\xCC\x87stanbul", true},
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86", true}, // ΣΟΦΙΑ, σοφ
        {"stra\xC3\x9F"
         "e",
         "STRASSE", false}};
    for (const Case& c : cases) {
        task t;
        t.desc = c.haystack;
        EXPECT_EQ(TaskManager::taskMatchesSearch(t, c.term), c.matches) << c.haystack << " / " << c.term;
    }
}

TEST_F(TaskViewsTest, SearchStartsNarrowsAndEndsKeepingTheFullListAside)
{
    loadRows(store, {{"alpha"}, {"beta"}, {"alphabet"}, {"gamma"}});
    // A copy of the tasks, so later comparisons cover every compared field and the order, not just
    // the names.
    const std::vector<task> full = store.tasks;
    // beta does not match "al", so the selection lies outside the results from the first search on
    // and must survive until the search ends.
    store.findTask("beta");
    store.search("al");
    EXPECT_TRUE(store.isSearching);
    EXPECT_EQ(store.searchTerm, "al");
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "alphabet"}));
    EXPECT_EQ(store.backupTasks, full);
    store.search("alphab");
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alphabet"}));
    store.search("a"); // a wider term filters afresh from the full list
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta", "alphabet", "gamma"}));
    store.search("zzz");
    EXPECT_TRUE(store.tasks.empty());
    EXPECT_EQ(store.selectedTask().name, "beta") << "the selection indexes the full list";
    store.search("");
    EXPECT_FALSE(store.isSearching);
    EXPECT_EQ(store.searchTerm, "zzz") << "the term keeps its text";
    EXPECT_EQ(store.tasks, full);
    EXPECT_EQ(store.selected(), 1);
    store.search(""); // ending when none is active changes nothing
    EXPECT_EQ(store.tasks, full);
}

// A longer term is looked for among the last matches only while that is the same as filtering the
// full list afresh: not after a change to the tasks, nor after a sort of the result.
TEST_F(TaskViewsTest, LongerTermFindsWhatFilteringAfreshWould)
{
    loadRows(store, {{"red one"}, {"blue"}, {"red two"}, {"Red Three"}});
    store.search("re");
    // blue is not among the matches for "re", yet findTask still reaches it. Once renamed it
    // matches "red", but a search that looked through the previous matches alone would miss it.
    store.findTask("blue");
    store.editTask(0, "reddish", "", Color{}, 0, 0, 0, "", "", 8, 0, 17, 0, "", "");
    store.search("red");
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"red one", "reddish", "red two", "Red Three"}));
    store.findTask("red two");
    // The clone goes to the end of the full list, so the next result holds "red two" twice with
    // "Red Three" between them.
    store.cloneSelectedTask();
    store.search("red t");
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"red two", "Red Three", "red two"}));
    store.sortTasks("NameCellID", false);
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"red two", "red two", "Red Three"}));
    // The same term again after a sort: reusing the previous matches would keep the sorted order,
    // so the full list has to be filtered anew.
    store.search("red t");
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"red two", "Red Three", "red two"}))
        << "the full list's order again";
    store.search("RED TWO");
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"red two", "red two"}));
}

// The search reads the tasks' fields at first and builds its lower-cased copy a share per search,
// so a long list is for a while partly in the copy; whatever state it is in, and after edits that
// make the copy's old texts pile up until it is rewritten, the result is what testing each task
// of the full list gives.
TEST_F(TaskViewsTest, SearchOfALongListFindsWhatTestingEachTaskGives)
{
    const char* const words[] = {"Call",
                                 "CAB",
                                 "calm",
                                 "Caf\xC3\x89",
                                 "\xC3\x9C"
                                 "ber",
                                 "cart",
                                 "Scale"};
    for (int i = 0; i < 40000; ++i) {
        const std::string w = words[i % 7];
        store.addTask("", 0, w + " " + std::to_string(i), std::string(40, 'x') + words[(i / 7) % 7], Color{}, 0, 0, 0,
                      "", "", false, 8, 0, 17, 0, i % 3 ? "" : "Client CAL", words[(i / 3) % 7]);
    }
    auto expected = [&](const std::string& term) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t slot : store.fullList().slotOrder())
            if (TaskManager::taskMatchesSearch(*store.taskInSlot(slot), term))
                out.push_back(slot);
        return out;
    };
    auto editAll = [&](int round) {
        for (std::uint32_t slot : store.fullList().slotOrder())
            store.updateSlot(slot, [&](task& t) { t.desc = words[(slot + round) % 7] + std::string(60, 'y'); });
    };
    int round = 0;
    for (const char* term : {"c", "ca", "cal", "ca", "caf\xC3\xA9", "CA", "c", "\xC3\xBC", "edit", "ca", "cal", "edit",
                             "a", "al", "cal", "c"}) {
        if (std::string(term) == "edit") {
            editAll(++round);
            store.refreshSearchResults();
            EXPECT_EQ(store.tasks.slotOrder(), expected(store.searchTerm)) << "after edit " << round;
            continue;
        }
        store.search(term);
        EXPECT_EQ(store.tasks.slotOrder(), expected(term)) << term;
    }
    EXPECT_FALSE(store.tasks.empty());
}

TEST_F(TaskViewsTest, RefreshSearchResultsFollowsEditsClonesAndDeletes)
{
    loadRows(store, {{"red one"}, {"blue"}, {"red two"}});
    store.search("red");
    store.findTask("blue");
    // blue becomes a match during the search, and the refresh must put it at its place in the full
    // list, between the other two, not at the end.
    store.editTask(0, "red now", "", Color{}, 0, 0, 0, "", "", 8, 0, 17, 0, "", "");
    store.refreshSearchResults();
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"red one", "red now", "red two"}));
    store.findTask("red one");
    store.cloneSelectedTask();
    store.refreshSearchResults();
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"red one", "red now", "red two", "red one"}));
    // Cloning leaves the selection on the original, so this deletes the "red one" at the front and
    // the clone at the end remains.
    store.deleteSelectedTask();
    store.refreshSearchResults();
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"red now", "red two", "red one"}));
    store.refreshTasksInView(0);
    EXPECT_EQ(names(store.tasksInView), names(store.tasks)) << "views read the search result";
    TaskManager idle;
    loadRows(idle, {{"x"}});
    idle.refreshSearchResults();
    EXPECT_EQ(names(idle.tasks), (std::vector<std::string>{"x"})) << "no search: nothing happens";
}

} // namespace
