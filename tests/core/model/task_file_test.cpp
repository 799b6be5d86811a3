// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/task_file.h"

#include "platform/file_io.h"
#include "platform/services.h"
#include "support/log_capture.h"
#include "support/permission_override.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

// A full row of the file as the program writes it; `fields` override single fields by number.
std::string row(std::vector<std::pair<int, std::string>> overrides = {})
{
    // Positions matter, as the tests override by number: 0 date, 1 name, 2 description, 3 to 6
    // red, green, blue and alpha, 7 due date, 8 and 9 status and priority with their names in 10
    // and 11, 12 key, 13 hidden, 14 to 17 start and end time, 18 client, 19 team member.
    std::vector<std::string> f = {"1/5/24",
                                  "Call back",
                                  "Ring the client",
                                  "0.2",
                                  "0.4",
                                  "1.0",
                                  "0.5",
                                  "1/9/24",
                                  "0",
                                  "1",
                                  "Open",
                                  "High",
                                  "5A1B0C3D-0000-4000-8000-00000000000A",
                                  "false",
                                  "9",
                                  "30",
                                  "12",
                                  "15",
                                  "Acme",
                                  "Dana"};
    // Numbers must lie from 0 to 19, as the index is not checked. When a field is named twice the
    // later override wins.
    for (auto& [i, v] : overrides)
        f[static_cast<size_t>(i)] = v;
    std::string out;
    // A bar goes before every field but the first, so 20 fields give 19 bars. Values are inserted
    // raw: an override that holds a bar adds a field to the row.
    for (size_t i = 0; i < f.size(); ++i)
        out += (i ? "|" : "") + f[i];
    return out + "^";
}

// The first `n` fields of the standard row (n up to 20), or the row with extra fields beyond 20.
std::string rowOf(size_t n)
{
    std::string full = row();
    // Takes off the closing ^, which would otherwise stay attached to the last field and end up in
    // the middle of a lengthened row.
    full.pop_back();
    std::vector<std::string> f;
    size_t start = 0;
    // Plain splitting is enough here because the standard row has no bar inside a field.
    for (size_t bar; (bar = full.find('|', start)) != std::string::npos; start = bar + 1)
        f.push_back(full.substr(start, bar - start));
    // The last field has no bar after it, so the loop leaves it for this line.
    f.push_back(full.substr(start));
    // Only does something for n above 20; for a smaller n the resize below cuts the list instead.
    while (f.size() < n)
        f.push_back("extra");
    f.resize(n);
    std::string out;
    for (size_t i = 0; i < f.size(); ++i)
        out += (i ? "|" : "") + f[i];
    return out + "^";
}

TimePoint day(int y, int m, int d)
{
    // Midnight, which is also what a date read from the file gives, so the two can be compared
    // directly.
    return platform::calendar().make(y, m, d);
}

// Gives each test a fresh environment, an empty store and a path in its documents folder. No file
// exists at the path until a test writes one.
class TaskFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment belongs to the support code; the fixture only points to it.
        env = &tamsel::testing::resetEnvironment();
        path = env->documents / "tamsellist.txt";
    }
    // A test that ends before its planned failure is used up would otherwise make the first write
    // of a later test fail.
    void TearDown() override { platform::testing::failNextAtomicWrites(0); }
    bool logHasErrorLine() const { return log.countStartingWith("Error") > 0; }
    // Tests call this before a load or a write, the two moments at which the appearance affects
    // colours.
    void setDark(bool dark) { platform::settings().setString("AppleInterfaceStyle", dark ? "Dark" : "Light"); }

    tamsel::testing::Environment* env = nullptr;
    fs::path path;
    // Constructed with the fixture, before SetUp and the test body, so it is in place for whatever
    // they log.
    tamsel::testing::LogCapture log;
    TaskManager store;
};

// ---------------------------------------------------------------------------------------------
// Row layouts

struct LayoutCase
{
    // Number of fields in the tested row; the flags below say which groups of them must reach the
    // task.
    size_t fields;
    // True for 13 to 20 fields. Otherwise the loader must make up a key of its own.
    bool keepsKey;
    bool readsHidden; // field 13 is "false" in the standard row, so the case row sets it to "true"
    // All four time fields must be there, so this starts at 18 fields.
    bool readsHours;
    // Client and team member come only as a pair: with 19 fields the client is present but still
    // not taken.
    bool readsContacts;
};

// GoogleTest finds this by argument type and uses it in failure messages in place of a dump of the
// struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.fields << " fields";
}

class TaskFileLayoutTest : public TaskFileTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Loads a full row followed by one of the tested length, then checks the second task group by
// group. The first row has its own key and hours, so a value taken from it can be told from one
// read out of the tested row.
TEST_P(TaskFileLayoutTest, RowLayoutTakesItsFieldsAndDefaultsTheRest)
{
    const LayoutCase c = GetParam();
    // A first row with hours 7:15 to 16:45 sets the defaults that shorter rows take.
    std::string text = row({{12, "FIRST"}, {14, "7"}, {15, "15"}, {16, "16"}, {17, "45"}});
    std::string tested = rowOf(c.fields);
    // Rows of 12 or 13 fields have no "|false", and replace() at npos would throw. The bar is part
    // of the match so that only a field's beginning is replaced.
    if (c.fields > 13)
        tested.replace(tested.find("|false"), 6, "|true");
    text += tested;

    TaskFile file(path);
    file.loadTaskFile(text, store);
    // Also guards the access to the second task below.
    ASSERT_EQ(store.tasks.size(), 2u);
    const task& t = store.tasks[1];
    EXPECT_EQ(t.name, "Call back");
    EXPECT_EQ(t.desc, "Ring the client");
    EXPECT_EQ(t.date, day(2024, 1, 5));
    EXPECT_EQ(t.due, day(2024, 1, 9));
    EXPECT_EQ(t.color, (Color{0.2, 0.4, 1.0, 0.5}));
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.priority, 1);
    EXPECT_EQ(t.statusName, "Open");
    EXPECT_EQ(t.priorityName, "High");
    if (c.keepsKey)
        EXPECT_EQ(t.key, "5A1B0C3D-0000-4000-8000-00000000000A");
    else {
        // 36 characters is the length of a UUID in text form: 32 hex digits and four hyphens.
        EXPECT_EQ(t.key.size(), 36u);
        EXPECT_NE(t.key, "5A1B0C3D-0000-4000-8000-00000000000A");
        // A second store and a second TaskFile share nothing with the first load, so an equal key
        // must follow from the text itself and not from chance or a counter kept in either object.
        TaskManager again;
        TaskFile(path).loadTaskFile(text, again);
        EXPECT_EQ(again.tasks.at(1).key, t.key) << "the same new key at each load of the same file";
    }
    EXPECT_EQ(t.hidden, c.readsHidden);
    // Without its own hours the row takes 7:15 to 16:45 from the row before it, not the store's
    // 8:00 to 17:00.
    if (c.readsHours)
        EXPECT_EQ((std::vector<std::int64_t>{t.startHour, t.startMin, t.endHour, t.endMin}),
                  (std::vector<std::int64_t>{9, 30, 12, 15}));
    else
        EXPECT_EQ((std::vector<std::int64_t>{t.startHour, t.startMin, t.endHour, t.endMin}),
                  (std::vector<std::int64_t>{7, 15, 16, 45}));
    EXPECT_EQ(t.client, c.readsContacts ? "Acme" : "");
    EXPECT_EQ(t.teamMember, c.readsContacts ? "Dana" : "");
    // None of these lengths may be set aside as unreadable, not even those above 20.
    EXPECT_EQ(file.keptRowCount(), 0u);
}

// Rows of 21 and 25 fields fall back to the 12-field reading: their first 12 fields count, and
// key, hidden flag, hours and contacts are ignored although present. A length of 16 is not listed
// because such a row is kept as unreadable, which a later test checks.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TaskFileLayoutTest,
    ::testing::Values(LayoutCase{12, false, false, false, false}, LayoutCase{13, true, false, false, false},
                      LayoutCase{14, true, true, false, false}, LayoutCase{18, true, true, true, false},
                      LayoutCase{19, true, true, true, false}, LayoutCase{20, true, true, true, true},
                      LayoutCase{21, false, false, false, false}, LayoutCase{25, false, false, false, false}),
    [](const auto& info) { return std::to_string(info.param.fields) + "Fields"; });

TEST_F(TaskFileTest, OnlyTheExactWordTrueHides)
{
    // Case, a leading space and other affirmative words all leave the task visible; none of them
    // makes the row unreadable.
    const std::vector<std::pair<std::string, bool>> cases = {{"true", true},   {"True", false}, {"TRUE", false},
                                                             {"false", false}, {"", false},     {"yes", false},
                                                             {" true", false}};
    std::string text;
    for (const auto& [word, hidden] : cases)
        text += row({{13, word}});
    TaskFile file(path);
    file.loadTaskFile(text, store);
    // The rows all carry the same key, so this also shows that a load does not merge or drop tasks
    // with equal keys.
    ASSERT_EQ(store.tasks.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(store.tasks[i].hidden, cases[i].second) << "field 13: '" << cases[i].first << "'";
}

TEST_F(TaskFileTest, DefaultHoursAfterLoadAreThoseOfTheLastRowWithHours)
{
    TaskFile file(path);
    // The first row sets 6:05 to 20:10. The second stops at the hidden flag, so it has no hours
    // and must leave those defaults alone.
    file.loadTaskFile(row({{14, "6"}, {15, "5"}, {16, "20"}, {17, "10"}}) + rowOf(14), store);
    EXPECT_EQ(store.selectedTask().startHour, 6);
    EXPECT_EQ(store.selectedTask().endMin, 10);

    TaskManager other;
    // Neither row has hours, so the store's initial 8:00 to 17:00 must still stand after the load.
    TaskFile(path).loadTaskFile(rowOf(12) + rowOf(13), other);
    EXPECT_EQ((std::vector<std::int64_t>{other.defaultStartHour, other.defaultStartMin, other.defaultEndHour,
                                         other.defaultEndMin}),
              (std::vector<std::int64_t>{8, 0, 17, 0}));
}

TEST_F(TaskFileTest, NumbersAndDatesAreReadStrictly)
{
    struct Case
    {
        // Position in the row, as row() numbers it.
        int field;
        std::string text;
        // False means that the whole row is set aside, not that the single field falls back to a
        // default.
        bool readable;
    };
    // Being close to a number is not enough. The C function strtod would take " 0.5", "nan", "inf"
    // and "0x1p-2", and all four are refused here. 2/30/24 has the right shape but names no day,
    // and 99999999999999999999 is beyond a 64-bit integer. A leading + or a leading zero in a date
    // is accepted, though not written back that way.
    const std::vector<Case> cases = {{0, "01/05/24", true}, {0, "1/5/2024", true}, {0, "13/01/24", false},
                                     {0, "2/30/24", false}, {0, "1/5/24 ", false}, {0, "1-5-24", false},
                                     {0, "", false},        {3, "-0.25", true},    {3, "+1", true},
                                     {3, "1e-3", true},     {3, " 0.5", false},    {3, "0,5", false},
                                     {3, "nan", false},     {3, "inf", false},     {3, "0x1p-2", false},
                                     {3, "", false},        {8, "-3", true},       {8, "+2", true},
                                     {8, "2.0", false},     {8, "1 ", false},      {8, "99999999999999999999", false},
                                     {14, "x", false},      {17, "", false}};
    for (const Case& c : cases) {
        // Each case needs its own store, as a load appends to what is already there.
        TaskManager s;
        TaskFile file(path);
        file.loadTaskFile(row({{c.field, c.text}}), s);
        EXPECT_EQ(s.tasks.size(), c.readable ? 1u : 0u) << "field " << c.field << " '" << c.text << "'";
        // Checked beside the task count because a refused row must be kept for the next write, not
        // dropped.
        EXPECT_EQ(file.keptRowCount(), c.readable ? 0u : 1u) << "field " << c.field << " '" << c.text << "'";
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(TaskFileTest, EmptyStoreWritesZeroBytesThatLoadAsEmpty)
{
    TaskFile file(path);
    ASSERT_TRUE(file.writeTaskFile(store));
    ASSERT_TRUE(fs::exists(path));
    // There is no header and no closing line, so an empty list is a file of no bytes; it exists
    // all the same.
    EXPECT_EQ(fs::file_size(path), 0u);
    file.loadTaskFile(file.readTaskFile(), store);
    EXPECT_TRUE(store.tasks.empty());
}

TEST_F(TaskFileTest, ProgramWrittenRowsAreWrittenBackByteForByte)
{
    // Line breaks inside a description are stored as they are, since only ^ ends a row. The last
    // row has a colour with the full run of digits and a two-digit year from the last century.
    const std::string text = row() + row({{1, "Second"}, {2, "line one\nline two\nline three"}, {13, "true"}}) +
                             row({{3, "0.2627450980392157"}, {4, "0.0"}, {5, "1.0"}, {7, "12/31/99"}});
    writeBytes(path, text);
    TaskFile file(path);
    file.loadTaskFile(file.readTaskFile(), store);
    ASSERT_EQ(store.tasks.size(), 3u);
    EXPECT_EQ(store.tasks[1].desc, "line one\nline two\nline three");
    // With the tests' present in 2024, the two digits 99 stand for 1999, not 2099.
    EXPECT_EQ(store.tasks[2].due, day(1999, 12, 31));
    ASSERT_TRUE(file.writeTaskFile(store));
    EXPECT_EQ(readBytes(path), text);
}

// A task deleted before a load leaves a free slot in the store, which the load's first row takes.
TEST_F(TaskFileTest, LoadIntoAStoreWithAFreedSlotAppendsEveryRowInOrder)
{
    const std::string first = row({{1, "First"}, {12, "5A1B0C3D-0000-4000-8000-000000000001"}});
    const std::string second = row({{1, "Second"}, {12, "5A1B0C3D-0000-4000-8000-000000000002"}});
    const std::string third = row({{1, "Third"}, {12, "5A1B0C3D-0000-4000-8000-000000000003"}, {13, "true"}});
    TaskFile file(path);
    // Fills two slots in the store, so that deleting the first leaves one free ahead of a task
    // still in use.
    file.loadTaskFile(std::string(first + second), store);
    store.selectIndex(0);
    store.deleteSelectedTask();
    // A load adds to the store and does not clear it, so Second stays and Third must come after
    // it, not in the freed place before it.
    file.loadTaskFile(std::string(third), store);

    ASSERT_EQ(store.tasks.size(), 2u);
    EXPECT_EQ(store.tasks[0].name, "Second");
    EXPECT_EQ(store.tasks[1].name, "Third");
    // Key, hidden flag and team member are checked as well as the name, because a reused slot
    // could still hold values of the deleted task.
    EXPECT_EQ(store.tasks[1].key, "5A1B0C3D-0000-4000-8000-000000000003");
    EXPECT_TRUE(store.tasks[1].hidden);
    EXPECT_EQ(store.tasks[1].teamMember, "Dana");
    // The text must follow the order of the tasks, not that of the slots, and contain nothing of
    // the deleted row.
    EXPECT_EQ(file.taskFileText(store), second + third);
}

// A loaded row may go back by copying only where composing it would give the same bytes: rows in
// another form are written in the program's form, and a changed task is written as it now is.
TEST_F(TaskFileTest, OnlyUnchangedRowsInTheWritersFormAreWrittenAsRead)
{
    // The first and last rows are in the writer's own form; those between differ from it in one
    // respect each, so each checks one reason why a row may not simply be copied.
    const std::vector<std::string> rows = {row(),
                                           row({{0, "01/05/24"}}),      // leading zero in a date
                                           row({{3, "0.20"}}),          // a longer decimal than needed
                                           row({{8, "+0"}}),            // a sign on a number
                                           row({{15, "030"}}),          // a leading zero on a minute
                                           row({{13, "TRUE"}}),         // a hidden flag in another spelling
                                           row({{1, "pipe \\p here"}}), // an escape
                                           rowOf(18),                   // no client and team member
                                           row({{1, "Unchanged last"}})};
    std::string text;
    for (const std::string& r : rows)
        text += r;
    writeBytes(path, text);
    TaskFile file(path);
    file.loadTaskFile(file.readTaskFile(), store);
    ASSERT_EQ(store.tasks.size(), rows.size());
    // The same tasks in a store that never saw the file: everything composed.
    TaskManager composed;
    // The explicit copy leaves the loaded store untouched, so both stores hold equal tasks and
    // differ only in where these came from.
    for (const task& t : store.tasks)
        composed.appendTask(task(t));
    // This TaskFile has no path and has read nothing, so it has no earlier text to copy from and
    // must compose every row.
    const std::string expected = TaskFile(std::nullopt).taskFileText(composed);
    EXPECT_EQ(file.taskFileText(store), expected);
    EXPECT_EQ(expected.substr(0, row().size()), row()) << "the program's own row is unchanged";

    // Changes through each kind of store operation are written, not the row as read.
    store.selectIndex(0);
    // Closing changes two fields, status to 1 and its name to "Closed"; the expected row below
    // shows both.
    store.closeSelectedTask();
    // The last row is picked because it was in the writer's form and so could be copied until this
    // change.
    store.selectIndex(static_cast<std::int64_t>(rows.size()) - 1);
    store.hideSelectedTask();
    const std::string written = file.taskFileText(store);
    const std::string closed = row({{8, "1"}, {10, "Closed"}});
    EXPECT_EQ(written.substr(0, closed.size()), closed);
    const std::string hidden = row({{1, "Unchanged last"}, {13, "true"}});
    // Compared from the end, as the rows between need not have the length they had when read.
    EXPECT_EQ(written.substr(written.size() - hidden.size()), hidden);
}

TEST_F(TaskFileTest, ComponentsAreShortestDecimalsWithAPoint)
{
    // 67/255 needs 16 digits to read back as the same double, while 0.1 needs one. A whole
    // mantissa gets ".0" even before an exponent, so 1e-7 becomes 1.0e-07.
    const std::vector<std::pair<double, std::string>> cases = {
        {1.0, "1.0"},      {0.0, "0.0"},         {0.5, "0.5"},   {67.0 / 255.0, "0.2627450980392157"},
        {1e-7, "1.0e-07"}, {2.5e-10, "2.5e-10"}, {-0.0, "-0.0"}, {0.1, "0.1"}};
    for (const auto& [value, expected] : cases) {
        TaskManager s;
        s.addTask("K", day(2024, 1, 5), "n", "", Color{value, 0.0, 1.0, 1.0}, day(2024, 1, 5), 0, 0, "", "", false, 8,
                  0, 17, 0, "", "");
        const std::string text = TaskFile(path).taskFileText(s);
        // The whole row is compared, which also fixes how empty texts look: two bars with nothing
        // between them, and a bar right before the ^ for an empty team member.
        EXPECT_EQ(text, "1/5/24|n||" + expected + "|0.0|1.0|1.0|1/5/24|0|0|||K|false|8|0|17|0||^") << value;
        TaskManager back;
        TaskFile(path).loadTaskFile(text, back);
        ASSERT_EQ(back.tasks.size(), 1u);
        // Exact equality is intended, as the shortest decimal must give back the very same double.
        // For -0.0 this would pass with 0.0 too, so there only the text comparison proves the
        // sign.
        EXPECT_EQ(back.tasks[0].color.red, value);
    }
}

TEST_F(TaskFileTest, DarkAppearanceInvertsOnLoadAndTurnsBackOnWrite)
{
    // These values make the way back hard: in doubles 1.0 - (1.0 - 0.1) is 0.09999999999999998, so
    // inverting twice and printing the result would not give "0.1" again.
    const std::string text = row({{3, "0.2"}, {4, "0.4"}, {5, "1.0"}, {6, "0.5"}}) +
                             row({{3, "0.1"}, {4, "0.2627450980392157"}, {5, "0.0"}, {6, "1.0"}});
    writeBytes(path, text);
    // Set before the load, which is when the colours are inverted.
    setDark(true);
    TaskFile file(path);
    file.loadTaskFile(file.readTaskFile(), store);
    ASSERT_EQ(store.tasks.size(), 2u);
    EXPECT_TRUE(file.invertedColors);
    // Red, green and blue become one minus their value, here 0.8, 0.6 and 0.0, while alpha stays
    // 0.5. The subtraction is written out so that the expected doubles carry the same rounding as
    // the loaded ones.
    EXPECT_EQ(store.tasks[0].color, (Color{1.0 - 0.2, 1.0 - 0.4, 0.0, 0.5}));
    ASSERT_TRUE(file.writeTaskFile(store));
    EXPECT_EQ(readBytes(path), text) << "the light colours are written back exactly";

    // Back to light: the reload holds the file's colours and writes them as held.
    setDark(false);
    // A new store, as the old one still holds inverted colours and a load would only append to it.
    TaskManager light;
    file.loadTaskFile(file.readTaskFile(), light);
    // The same TaskFile was inverted a moment ago, so the load must also be able to clear the
    // flag.
    EXPECT_FALSE(file.invertedColors);
    EXPECT_EQ(light.tasks[0].color, (Color{0.2, 0.4, 1.0, 0.5}));
    ASSERT_TRUE(file.writeTaskFile(light));
    EXPECT_EQ(readBytes(path), text);
}

TEST_F(TaskFileTest, HeldDarkColourIsWrittenAsItsLightForm)
{
    TaskFile file(path);
    // Set by hand to stand for colours held in dark form without a load, so there is no text read
    // earlier that the writer could use.
    file.invertedColors = true;
    store.addTask("K", day(2024, 1, 5), "n", "", Color{0.8, 1.0, 0.0, 0.25}, day(2024, 1, 5), 0, 0, "", "", false, 8, 0,
                  17, 0, "", "");
    // The double 1.0 - 0.8 is 0.19999999999999996, yet the row must say 0.2: the writer may not
    // print the bare difference. Alpha passes through as 0.25.
    EXPECT_EQ(file.taskFileText(store), "1/5/24|n||0.2|0.0|1.0|0.25|1/5/24|0|0|||K|false|8|0|17|0||^");
}

TEST_F(TaskFileTest, WriteSetsInvertedColorsToTheAppearanceOnlyOnSuccess)
{
    TaskFile file(path);
    setDark(true);
    // Covers just the next write, so the second call below succeeds without further setup.
    platform::testing::failNextAtomicWrites(1);
    EXPECT_FALSE(file.writeTaskFile(store));
    // The flag describes the colours as they are held; after a failed write it must keep its old
    // value, or the next write would treat them wrongly.
    EXPECT_FALSE(file.invertedColors);
    EXPECT_TRUE(file.writeTaskFile(store));
    EXPECT_TRUE(file.invertedColors);
}

TEST_F(TaskFileTest, DatesAreWrittenMonthDayYearWhateverTheLocale)
{
    // The German locale orders and separates dates differently, while the time zone stays that of
    // the other tests, so day() gives the same instants.
    platform::setCalendar(std::make_shared<platform::Calendar>("America/New_York", "de_DE"));
    // Proves that the locale has taken effect; without this the test could pass with the ordinary
    // calendar.
    ASSERT_EQ(platform::calendar().shortDate(day(2024, 1, 5)), "05.01.24");
    // 3600 * 15 seconds moves the date to 15:00, so the reload can show that only the day is
    // stored.
    store.addTask("K", day(2024, 1, 5) + 3600 * 15, "n", "", Color{}, day(2024, 11, 23), 0, 0, "", "", false, 8, 0, 17,
                  0, "", "");
    TaskFile file(path);
    ASSERT_TRUE(file.writeTaskFile(store));
    // Seven characters cover the first field and its bar, enough to tell 1/5/24 from 05.01.24.
    EXPECT_EQ(readBytes(path).substr(0, 7), "1/5/24|");
    TaskManager back;
    file.loadTaskFile(file.readTaskFile(), back);
    ASSERT_EQ(back.tasks.size(), 1u);
    EXPECT_EQ(back.tasks[0].date, day(2024, 1, 5)) << "the time of day does not survive";
    EXPECT_EQ(back.tasks[0].due, day(2024, 11, 23));
}

TEST_F(TaskFileTest, YearsOutsideTheTwoDigitWindowKeepTheirCentury)
{
    // Now is 2024: two digits cover 1944 to 2043.
    const std::vector<std::pair<TimePoint, std::string>> cases = {{day(2043, 12, 31), "12/31/43"},
                                                                  {day(1944, 1, 1), "1/1/44"},
                                                                  {day(2044, 3, 1), "3/1/2044"},
                                                                  {day(1943, 12, 31), "12/31/1943"},
                                                                  {day(1900, 2, 3), "2/3/1900"}};
    for (const auto& [when, expected] : cases) {
        TaskManager s;
        s.addTask("K", when, "n", "", Color{}, when, 0, 0, "", "", false, 8, 0, 17, 0, "", "");
        TaskFile file(path);
        const std::string text = file.taskFileText(s);
        // The first field is everything before the first bar, which is the task's date.
        EXPECT_EQ(text.substr(0, text.find('|')), expected);
        TaskManager back;
        file.loadTaskFile(text, back);
        ASSERT_EQ(back.tasks.size(), 1u) << expected;
        // Two digits are used only where reading them gives the same year. For 2044 they would be
        // 44, which reads as 1944, so the year must be written in full; 2043 is the last that can
        // be shortened.
        EXPECT_EQ(back.tasks[0].date, when) << expected;
    }
}

// ---------------------------------------------------------------------------------------------
// Separators inside texts

TEST_F(TaskFileTest, SeparatorsInTextsSurviveAWriteAndARead)
{
    // The list covers the two separators, the DLE character that takes part in escaping, and texts
    // in which these touch each other or end the field. "\x10" and "f" are separate literals
    // because a hex escape takes every hex digit after it, and "\x10f" would be read as one
    // character.
    const std::vector<std::string> texts = {"a|b",
                                            "x^y",
                                            "^|^",
                                            "|",
                                            "tab\there",
                                            "\x10",
                                            "\x10"
                                            "f",
                                            "ends with \x10",
                                            "multi\nline | with ^ both",
                                            "naïve 日本 😀"};
    // Each text goes into all the free-text fields at once: key, name, description, both status
    // and priority names, client and team member. The description holds it twice with a line break
    // between.
    for (const std::string& s : texts)
        store.addTask(s, day(2024, 1, 5), s, s + "\n" + s, Color{}, day(2024, 1, 5), 0, 0, s, s, false, 8, 0, 17, 0, s,
                      s);
    TaskFile file(path);
    ASSERT_TRUE(file.writeTaskFile(store));
    TaskManager back;
    file.loadTaskFile(file.readTaskFile(), back);
    // Compares whole tasks, so a separator that shifted a single field would show up even if the
    // number of rows were right.
    EXPECT_EQ(back.tasks, store.tasks);
    EXPECT_EQ(file.keptRowCount(), 0u);
}

TEST_F(TaskFileTest, FilesWithoutEscapesReadAsTheyAlwaysDid)
{
    // A lone DLE, or one before an ordinary letter, is text; an unescaped bar splits the row.
    const std::string text = row({{1, "ctrl \x10x and \x10"}}) + row({{19, "Dana|Lee"}});
    // The bar in "Dana|Lee" turns the second row's 20 fields into 21, which is one of the lengths
    // that lose key, hours and contacts.
    TaskFile file(path);
    file.loadTaskFile(text, store);
    ASSERT_EQ(store.tasks.size(), 2u);
    EXPECT_EQ(store.tasks[0].name, "ctrl \x10x and \x10");
    // 21 fields: a new key, not hidden, default hours, no contacts.
    EXPECT_NE(store.tasks[1].key, "5A1B0C3D-0000-4000-8000-00000000000A");
    EXPECT_EQ(store.tasks[1].teamMember, "");
}

// ---------------------------------------------------------------------------------------------
// Rows the loader cannot read

TEST_F(TaskFileTest, UnreadableRowsAreKeptInTheirPlace)
{
    const std::string a = row({{1, "A"}, {12, "KA"}});
    const std::string b = row({{1, "B"}, {12, "KB"}});
    const std::string c = row({{1, "C"}, {12, "KC"}});
    // Three kinds of unreadable row follow: too few fields, a start time without an end time, and
    // a date in words. The text also ends in a row that was cut off before its ^.
    const std::string shortRow = "only|three|fields^";
    const std::string sixteen = rowOf(16);
    const std::string badDate = row({{0, "5 Jan 2024"}, {1, "bad date"}});
    const std::string text = shortRow + a + sixteen + b + badDate + c + "cut|short";
    writeBytes(path, text);

    TaskFile file(path);
    file.loadTaskFile(file.readTaskFile(), store);
    ASSERT_EQ(store.tasks.size(), 3u);
    // The short row, the one with 16 fields, the bad date and the cut end. The last counts
    // although nothing closes it.
    EXPECT_EQ(file.keptRowCount(), 4u);
    ASSERT_TRUE(file.writeTaskFile(store));
    EXPECT_EQ(readBytes(path), text) << "an unchanged list writes the same file";

    // Removing B moves the rows that followed it behind A; an added task goes before the cut row.
    store.findTask("KB");
    store.deleteSelectedTask();
    store.addTask("KD", day(2024, 1, 5), "D", "", Color{}, day(2024, 1, 5), 0, 0, "", "", false, 8, 0, 17, 0, "", "");
    ASSERT_TRUE(file.writeTaskFile(store));
    // Written out in full because this row is composed and not copied; Color{} appears as four
    // times 1.0.
    const std::string d = "1/5/24|D||1.0|1.0|1.0|1.0|1/5/24|0|0|||KD|false|8|0|17|0||^";
    // The bad date stood behind B and now stands behind C's predecessor A, after the 16-field row
    // that was already there. The cut row must stay last: a row written after it would run into
    // it, as it has no ^ of its own.
    EXPECT_EQ(readBytes(path), shortRow + a + sixteen + badDate + c + d + "cut|short");

    // They stay across further writes and a fresh load.
    TaskFile again(path);
    // A fresh pair reads the file just written, so the kept rows have to come from the disk and
    // not from memory.
    TaskManager reloaded;
    again.loadTaskFile(again.readTaskFile(), reloaded);
    EXPECT_EQ(reloaded.tasks.size(), 3u);
    ASSERT_TRUE(again.writeTaskFile(reloaded));
    EXPECT_EQ(readBytes(path), shortRow + a + sixteen + badDate + c + d + "cut|short");
}

TEST_F(TaskFileTest, KeptRowsFollowTheNearestRemainingTaskOrTheStart)
{
    const std::string a = row({{1, "A"}, {12, "KA"}});
    const std::string b = row({{1, "B"}, {12, "KB"}});
    const std::string bad = "x|y^";
    TaskFile file(path);
    // The bad row comes directly after B, and that is the place it has to hold on to.
    file.loadTaskFile(a + b + bad, store);
    store.sortTasks("NameCellID", false); // B before A
    // The bad row moves with B when the order changes, instead of staying at the end of the file.
    EXPECT_EQ(file.taskFileText(store), b + bad + a);
    store.findTask("KB");
    store.deleteSelectedTask();
    // With B gone the row falls back to A, the task that stood before B in the file.
    EXPECT_EQ(file.taskFileText(store), a + bad);
    store.findTask("KA");
    store.deleteSelectedTask();
    // No task is left to follow, so the row stands at the start, and here it is the whole file. An
    // empty list must not wipe it out.
    EXPECT_EQ(file.taskFileText(store), bad);
}

// ---------------------------------------------------------------------------------------------
// Reading and the file on disk

TEST_F(TaskFileTest, MissingFileReadsAsEmptyAndTheWriteCreatesIt)
{
    TaskFile file(path);
    EXPECT_EQ(file.readTaskFile(), "");
    // Empty text alone does not say why nothing was read; the status separates a file that does
    // not exist from one that could not be read.
    EXPECT_EQ(file.lastReadStatus(), platform::ReadStatus::Missing);
    // With no file there is nothing to save, so no path may be reported.
    EXPECT_FALSE(file.takeKeptAside());
    store.addTask("", day(2024, 1, 5), "n", "", Color{}, day(2024, 1, 5), 0, 0, "", "", false, 8, 0, 17, 0, "", "");
    ASSERT_TRUE(file.writeTaskFile(store));
    EXPECT_EQ(readBytes(path), file.taskFileText(store));
}

TEST_F(TaskFileTest, ByteOrderMarkIsDropped)
{
    // The three bytes are the UTF-8 byte order mark. Left in place they would become part of the
    // first date, and the strict date reading would refuse the row.
    writeBytes(path, "\xEF\xBB\xBF" + row());
    TaskFile file(path);
    file.loadTaskFile(file.readTaskFile(), store);
    EXPECT_EQ(store.tasks.size(), 1u);
}

TEST_F(TaskFileTest, FileThatIsNotUtf8IsKeptAsideBeforeAnyWrite)
{
    // The single byte E9 is a letter in Latin-1, but in UTF-8 it opens a sequence of three bytes,
    // and the bar that follows cannot continue one.
    const std::string latin1 = row({{1, "Caf\xE9"}});
    writeBytes(path, latin1);
    TaskFile file(path);
    EXPECT_EQ(file.readTaskFile(), "");
    EXPECT_EQ(file.lastReadStatus(), platform::ReadStatus::Unreadable);
    EXPECT_TRUE(logHasErrorLine());
    // Taking the path also clears it, which is why the second call returns nothing.
    auto kept = file.takeKeptAside();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(file.takeKeptAside()) << "reported once";
    // Staying in the same folder keeps the saved file where its owner will look for it.
    EXPECT_EQ(kept->parent_path(), path.parent_path());
    EXPECT_EQ(readBytes(*kept), latin1);

    // Follows what the program does after such a read: it goes on with an empty list and then
    // saves a new task.
    file.loadTaskFile("", store);
    store.addTask("", day(2024, 1, 5), "new", "", Color{}, day(2024, 1, 5), 0, 0, "", "", false, 8, 0, 17, 0, "", "");
    ASSERT_TRUE(file.writeTaskFile(store));
    // Checked again after the write, which may only create a new file at the old path and not
    // touch the one kept aside.
    EXPECT_EQ(readBytes(*kept), latin1);
    EXPECT_NE(readBytes(path).find("|new|"), std::string::npos);
}

TEST_F(TaskFileTest, FileWithoutReadPermissionIsKeptAside)
{
    tamsel::testing::WithoutPermissionOverride asAUser; // so that permissions stop root too
    ASSERT_TRUE(asAUser.active());
    writeBytes(path, row());
    ::chmod(path.c_str(), 0200);
    // Mode 0200 allows writing but not reading. Renaming depends on the permissions of the folder
    // and not on those of the file, so the move aside can still succeed.
    TaskFile file(path);
    EXPECT_EQ(file.readTaskFile(), "");
    auto kept = file.takeKeptAside();
    ASSERT_TRUE(kept);
    ::chmod(kept->c_str(), 0600);
    // Possible only after the chmod above gave read permission back. The content must be whole
    // even though the program could not look at it.
    EXPECT_EQ(readBytes(*kept), row());
}

TEST_F(TaskFileTest, UnreadableFileThatCannotBeMovedIsNeverOverwritten)
{
    // A folder in the place of the file can be read neither as a file nor be replaced by a
    // rename; making its parent read-only stops the move aside as well.
    tamsel::testing::WithoutPermissionOverride asAUser; // so that permissions stop root too
    ASSERT_TRUE(asAUser.active());
    // A folder of its own, so that taking away its write permission does not affect the documents
    // folder.
    const fs::path dir = env->home / "locked";
    fs::create_directories(dir);
    const fs::path locked = dir / "tamsellist.txt";
    // The bytes FF and FE cannot occur in UTF-8, so this regular file opens but its content is
    // refused.
    writeBytes(locked, "\xFF\xFE not text");
    ::chmod(dir.c_str(), 0500);
    // With mode 0500 on the folder its entries can be opened but not renamed, so the read fails
    // and so does the attempt to save the file.
    TaskFile file(locked);
    EXPECT_EQ(file.readTaskFile(), "");
    // No path may be reported as long as the file has not been moved.
    EXPECT_FALSE(file.takeKeptAside());
    ::chmod(dir.c_str(), 0700);
    store.addTask("", day(2024, 1, 5), "n", "", Color{}, day(2024, 1, 5), 0, 0, "", "", false, 8, 0, 17, 0, "", "");
    // Now the move is possible: the write first moves the old bytes aside, then writes.
    ASSERT_TRUE(file.writeTaskFile(store));
    // The move that failed during the read was made up for by the write, and its path is now
    // reported in the usual way.
    auto kept = file.takeKeptAside();
    ASSERT_TRUE(kept);
    EXPECT_EQ(readBytes(*kept), "\xFF\xFE not text");
}

TEST_F(TaskFileTest, APipeInThePlaceOfTheFileIsNeitherWaitedForNorReplaced)
{
    // Made in place of the list file. Nothing ever opens the other end, so a blocking open would
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TaskFile file(path);
    EXPECT_EQ(file.readTaskFile(), ""); // opening it for reading would wait for a writer for ever
    EXPECT_EQ(file.lastReadStatus(), platform::ReadStatus::Unreadable);
    EXPECT_NE(file.lastError().find("not a regular file"), std::string::npos) << file.lastError();
    // Unlike a file with bad content, a pipe holds no list to save and is not moved aside.
    EXPECT_FALSE(file.takeKeptAside());
    store.addTask("", day(2024, 1, 5), "n", "", Color{}, day(2024, 1, 5), 0, 0, "", "", false, 8, 0, 17, 0, "", "");
    // The write must refuse as well, since replacing the path by a rename would remove the pipe.
    EXPECT_FALSE(file.writeTaskFile(store));
    struct stat st
    {
    };
    // lstat looks at the path itself and does not open it, so the check cannot block either.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(TaskFileTest, FailedWriteLeavesThePreviousFileWhole)
{
    const std::string before = row() + row({{1, "second"}});
    writeBytes(path, before);
    TaskFile file(path);
    // Read before the failing write, so the store holds both rows and the comparison below is
    // against a known file.
    file.loadTaskFile(file.readTaskFile(), store);
    store.addTask("", day(2024, 1, 5), "lost?", "", Color{}, day(2024, 1, 5), 0, 0, "", "", false, 8, 0, 17, 0, "", "");
    platform::testing::failNextAtomicWrites(1);
    EXPECT_FALSE(file.writeTaskFile(store));
    EXPECT_TRUE(logHasErrorLine());
    EXPECT_FALSE(file.lastError().empty());
    EXPECT_EQ(readBytes(path), before);
    // The list is written under another name and then put in place, so a failed attempt must also
    // clear away its unfinished file.
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_EQ(store.tasks.size(), 3u) << "the store keeps its tasks";
    // The planned failure was used up by the first attempt; the added task is still in the store
    // and reaches the file now.
    ASSERT_TRUE(file.writeTaskFile(store)) << "the next change writes again";
    EXPECT_NE(readBytes(path).find("lost?"), std::string::npos);
}

// A list of megabytes goes to the file in pieces: long runs of unchanged rows straight from the
// text read, the rest through the writer's buffer, which fills and empties several times.
TEST_F(TaskFileTest, ALargeListIsWrittenInPiecesAsItWouldBeComposed)
{
    constexpr int kRows = 20000; // about 3 MB
    // Row numbers of the three places that break up the run of copied rows: one not in the
    // writer's form, one followed by an unreadable row, and one whose task is changed after the
    // load.
    constexpr int kOtherForm = 3000, kKeptAfter = 7000, kClosed = 15000;
    auto rowNumbered = [](int i, std::vector<std::pair<int, std::string>> more = {}) {
        // Name and key go in front of the caller's overrides, so that an override of the same
        // field would win.
        more.insert(more.begin(), {{1, "Task " + std::to_string(i)}, {12, "K" + std::to_string(i)}});
        return row(more);
    };
    const std::string kept = "only|three|fields^";
    // Built side by side: the file as it is read, and the file that the write must produce.
    std::string before, expected;
    for (int i = 0; i < kRows; ++i) {
        // The longer decimal 0.20 stands only in the input; the expected text has the standard 0.2
        // at this row.
        before += i == kOtherForm ? rowNumbered(i, {{3, "0.20"}}) : rowNumbered(i);
        // Only the expected text shows the task as closed, since it is closed in the store after
        // the load.
        expected += i == kClosed ? rowNumbered(i, {{8, "1"}, {10, "Closed"}}) : rowNumbered(i);
        if (i == kKeptAfter) {
            before += kept;
            expected += kept;
        }
    }
    before += "cut|short";
    expected += "cut|short";
    writeBytes(path, before);
    TaskFile file(path);
    file.loadTaskFile(file.readTaskFile(), store);
    ASSERT_EQ(store.tasks.size(), static_cast<std::size_t>(kRows));
    // The short row in the middle and the cut end.
    ASSERT_EQ(file.keptRowCount(), 2u);
    // The row number can serve as an index because the kept row in front of it is not a task and
    // does not shift the numbering.
    store.selectIndex(kClosed);
    store.closeSelectedTask();

    // The failure comes first, while the file still has its original content, so the comparison
    // shows that no piece of the new list reached it.
    platform::testing::failNextAtomicWrites(1);
    EXPECT_FALSE(file.writeTaskFile(store));
    EXPECT_EQ(readBytes(path), before) << "a write that fails half way leaves the file as it was";
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    ASSERT_TRUE(file.writeTaskFile(store));
    EXPECT_EQ(readBytes(path), expected);
    // The text built in memory and the one written in pieces must agree byte for byte.
    EXPECT_EQ(file.taskFileText(store), expected);
}

TEST_F(TaskFileTest, SymbolicLinkKeepsPointingAtItsTargetWithItsPermissions)
{
    const fs::path target = env->home / "synced" / "list.txt";
    // The real file lies outside the documents folder, and the path the program knows is only a
    // link to it.
    writeBytes(target, row());
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, path);
    TaskFile file(path);
    file.loadTaskFile(file.readTaskFile(), store);
    store.addTask("", day(2024, 1, 5), "added", "", Color{}, day(2024, 1, 5), 0, 0, "", "", false, 8, 0, 17, 0, "", "");
    ASSERT_TRUE(file.writeTaskFile(store));
    // Renaming a new file onto the link would turn it into a regular file and leave the target
    // with its old content; this check and the next exclude both.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_NE(readBytes(target).find("|added|"), std::string::npos);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask removes the file type from the mode. 0640 is not what a newly created file usually
    // gets, so the write must carry it over from the old file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TaskFileTest, WriteUnderAHeldUpdateLockDoesNotWaitForItself)
{
    TaskFile file(path);
    // Held by the same object that writes below. If the write waited for the lock again, the test
    // would hang here instead of failing.
    TaskFile::UpdateLock guard(file);
    EXPECT_TRUE(guard.locked());
    EXPECT_TRUE(file.writeTaskFile(store));
}

TEST_F(TaskFileTest, NoDocumentsFolderReadsNothingAndWritesNothing)
{
    TaskFile file(std::nullopt);
    EXPECT_EQ(file.readTaskFile(), "");
    setDark(true);
    // Having no path counts as success, not as a failed write.
    EXPECT_TRUE(file.writeTaskFile(store));
    // The flag follows the appearance just as it does after a write to a real file.
    EXPECT_TRUE(file.invertedColors);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(TaskFileTest, DefaultPathIsInTheDocumentsFolder)
{
    EXPECT_EQ(TaskFile::defaultPath(), env->documents / "tamsellist.txt");
}

// ---------------------------------------------------------------------------------------------
// Loading during a search

TEST_F(TaskFileTest, ReloadDuringASearchHoldsExactlyTheFileAndSearchesAgain)
{
    // The search text "ap" matches the first and third names but not the second, so the filtered
    // list differs from the file in its middle.
    const std::string text =
        row({{1, "apple"}, {12, "K1"}}) + row({{1, "banana"}, {12, "K2"}}) + row({{1, "apricot"}, {12, "K3"}});
    writeBytes(path, text);
    TaskFile file(path);
    file.loadTaskFile(file.readTaskFile(), store);
    store.search("ap");
    ASSERT_EQ(store.tasks.size(), 2u);

    // The reload replaces the list, unlike loadTaskFile, which appends: three tasks are expected
    // below, not six.
    ASSERT_TRUE(file.reloadTaskFile(store));
    EXPECT_TRUE(store.isSearching);
    // During a search the full list is held here while tasks holds only the matches, so the reload
    // has to fill both.
    ASSERT_EQ(store.backupTasks.size(), 3u);
    EXPECT_EQ(store.backupTasks[1].name, "banana");
    ASSERT_EQ(store.tasks.size(), 2u);
    EXPECT_EQ(store.tasks[1].name, "apricot");
    // An empty search text ends the search and brings the full list back.
    store.search("");
    EXPECT_EQ(store.tasks.size(), 3u);
    ASSERT_TRUE(file.writeTaskFile(store));
    // All three rows are back in their first order, banana included, although it was filtered out
    // during the reload.
    EXPECT_EQ(readBytes(path), text);
}

TEST_F(TaskFileTest, ReloadOfAnUnreadableFileKeepsTheStore)
{
    TaskFile file(path);
    file.loadTaskFile(row(), store);
    // C3 opens a two-byte character that never comes, so the file is not valid UTF-8.
    writeBytes(path, "\xC3");
    EXPECT_FALSE(file.reloadTaskFile(store));
    // The task loaded earlier must survive: emptying the store before the read had succeeded would
    // lose it.
    EXPECT_EQ(store.tasks.size(), 1u);
    // The reload saves the unreadable bytes in the same way as a plain read does.
    EXPECT_TRUE(file.takeKeptAside());
}

} // namespace
