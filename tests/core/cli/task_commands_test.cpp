// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cli/cli_runner.h"
#include "cloud/cloud_sync.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace tamsel::testing {
namespace {

namespace fs = std::filesystem;

/// One row of a task list file, written as the program writes it, so that a load and a write
/// give back the same bytes.
struct Row
{
    // Rows are built with designated initialisers, which must follow this order of declaration.
    // Fields left out take the defaults below, which describe an open, visible task.
    std::string key{};
    std::string name{};
    std::string date = "1/5/24";
    std::string due = "1/6/24";
    std::string desc{};
    // Red, green, blue and alpha, already joined as four fields of the file.
    std::string color = "1.0|1.0|1.0|1.0";
    std::string status = "0";
    std::string priority = "0";
    std::string statusName = "Open";
    std::string priorityName = "Normal";
    std::string hidden = "false";
    // Start hour, start minute, end hour and end minute: "9|30|12|15" is 09:30 to 12:15.
    std::string hours = "8|0|17|0";
    std::string client = "UnAssigned";
    std::string teamMember = "UnAssigned";

    // Joins the twenty fields in the order of the file, which differs from the order of
    // declaration: the key comes thirteenth, after the priority's name. Texts are not escaped
    // here, so a Row must not hold a | or ^ in its texts.
    std::string text() const
    {
        return date + "|" + name + "|" + desc + "|" + color + "|" + due + "|" + status + "|" + priority + "|" +
               statusName + "|" + priorityName + "|" + key + "|" + hidden + "|" + hours + "|" + client + "|" +
               teamMember + "^";
    }
};

// Rows follow each other with no line break, as each ends in its own ^. No rows give an empty
// file.
std::string fileOf(const std::vector<Row>& rows)
{
    std::string s;
    for (const Row& r : rows)
        s += r.text();
    return s;
}

/// The last tab-separated cell of each output line: the task's key.
std::vector<std::string> keysOf(const std::string& output)
{
    // Without a tab, rfind gives npos, and adding one wraps to 0, so the whole line is taken as
    // the key. List output works because the program keeps each task on one line.
    std::vector<std::string> keys;
    for (const std::string& line : outputLines(output))
        keys.push_back(line.substr(line.rfind('\t') + 1));
    return keys;
}

class TaskCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetEnvironment();
        file = environment().documents / "tasks.txt";
    }

    // Puts --file in front of the command so that the test's list is used instead of the default
    // one. The arguments are taken by value, so the caller's vector stays as it was.
    CliResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--file", file.string()});
        return runCli(args);
    }

    void writeTasks(const std::vector<Row>& rows) { writeBytes(file, fileOf(rows)); }

    fs::path file;
};

// Three tasks stored out of date order; B is hidden, C is closed.
const Row kA{.key = "A", .name = "Alpha", .date = "1/7/24", .due = "1/8/24", .hours = "9|30|12|15"};
// Has the earliest start date, the only description and a lower-case name, which the search and
// sort cases below depend on.
const Row kB{.key = "B", .name = "bravo", .date = "1/5/24", .desc = "two\nlines", .hidden = "true"};
const Row kC{.key = "C",
             .name = "Charlie",
             .date = "1/6/24",
             .status = "1",
             .statusName = "Closed",
             .client = "Acme",
             .teamMember = "Zoe"};

// ---------------------------------------------------------------------------------------------
// list

TEST_F(TaskCommandsTest, ListPrintsTheElevenCellsInStartDateOrderWithoutWriting)
{
    // B is hidden and so left out, while the closed C is shown: the default view takes open and
    // closed tasks alike. C starts on 1/6 and A on 1/7, so the output reverses their order in the
    // file.
    writeTasks({kA, kB, kC});
    const std::string before = readBytes(file);
    const CliResult r = run({"list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1/6/24\t08:00\t17:00\tCharlie\tAcme\tZoe\t\tClosed\tNormal\t1/6/24\tC\n"
                     "1/7/24\t09:30\t12:15\tAlpha\tUnAssigned\tUnAssigned\t\tOpen\tNormal\t1/8/24\tA\n");
    // Sorting happens in memory; the file still holds A, B, C afterwards.
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(TaskCommandsTest, ListViewsSearchAndSort)
{
    // Of the three tasks, view 1 shows the open visible A, view 2 the closed C, view 3 the hidden
    // B, and view 6 all of them.
    writeTasks({kA, kB, kC});
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> keys;
    };
    // Searches ignore case and look beyond the name: LINES is found in B's description and acme in
    // C's client. Sorting by name does heed case, so Alpha and Charlie come before bravo. B and C
    // tie on start time and due date, and keep their date order even when the sort is descending.
    const Case cases[] = {
        {{"list", "--view", "1"}, {"A"}},
        {{"list", "--view=2"}, {"C"}},
        {{"list", "--view", "3"}, {"B"}},
        {{"list", "--view", "6"}, {"B", "C", "A"}},
        {{"list", "--view", "6", "--search", "LINES"}, {"B"}},
        {{"list", "--view", "6", "--search", "a"}, {"B", "C", "A"}},
        {{"list", "--view", "6", "--search", "acme"}, {"C"}},
        {{"list", "--view", "6", "--sort", "NameCellID"}, {"A", "C", "B"}},
        {{"list", "--view", "6", "--sort", "NameCellID:desc"}, {"B", "C", "A"}},
        {{"list", "--view", "6", "--sort", "StartTimeID:desc"}, {"A", "B", "C"}},
        {{"list", "--view", "6", "--sort", "DueCellID:desc"}, {"A", "B", "C"}},
        {{"list", "--view", "6", "--sort", "NameCellID", "--search", "h"}, {"A", "C"}},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The keys are compared in order, so this checks both which tasks are shown and how they
        // are sorted.
        EXPECT_EQ(keysOf(r.out), c.keys) << c.args.back();
    }
}

TEST_F(TaskCommandsTest, ListViewNineShowsTasksDueToday)
{
    // The program runs on the real clock, so "today" is today's date here too.
    const std::string today = platform::calendar().fileDate(static_cast<double>(std::time(nullptr)));
    // The task is hidden as well as due today, which shows that view 9 does not leave hidden tasks
    // out.
    writeTasks({kA, Row{.key = "T", .name = "Today", .date = today, .due = today, .hidden = "true"}});
    const CliResult r = run({"list", "--view", "9"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(keysOf(r.out), std::vector<std::string>{"T"});
}

TEST_F(TaskCommandsTest, ListPutsEachCellOnOneLine)
{
    // A tab, a line feed and a lone carriage return each become one space, and a carriage return
    // with its line feed becomes one space together. Otherwise a text could add cells or lines,
    // and a reader such as keysOf would pick the wrong key.
    writeTasks({Row{.key = "K", .name = "tab\there\nand\r\nthere", .client = "x\ry"}});
    const CliResult r = run({"list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1/5/24\t08:00\t17:00\ttab here and there\tx y\tUnAssigned\t\tOpen\tNormal\t1/6/24\tK\n");
}

TEST_F(TaskCommandsTest, ListJsonHoldsEveryField)
{
    Row row = kB;
    row.color = "0.2|0.4|1.0|0.5";
    // 3 is more than add and edit accept, but a value already in the file is read and printed as
    // it is.
    row.priority = "3";
    writeTasks({row, kA});
    // The display colours are inverted in the dark appearance; the output still gives the task's colour.
    platform::settings().setString("AppleInterfaceStyle", "Dark");
    const CliResult r = run({"list", "--view", "6", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    ASSERT_EQ(json.size(), 2u);
    // The whole object is compared, so a field missing from the output or added to it fails the
    // test. The task has no repeat rule, and accordingly there is no "repeat" field.
    const nlohmann::json expected = {
        {"key", "B"},
        {"date", "2024-01-05T00:00:00"},
        {"name", "bravo"},
        {"desc", "two\nlines"},
        {"client", "UnAssigned"},
        {"teamMember", "UnAssigned"},
        {"color", {{"red", 0.2}, {"green", 0.4}, {"blue", 1.0}, {"alpha", 0.5}}},
        {"due", "2024-01-06T00:00:00"},
        {"status", 0},
        {"priority", 3},
        {"statusName", "Open"},
        {"priorityName", "Normal"},
        {"hidden", true},
        {"startHour", 8},
        {"startMin", 0},
        {"endHour", 17},
        {"endMin", 0},
    };
    EXPECT_EQ(json[0], expected);
    EXPECT_EQ(json[1]["key"], "A");
    EXPECT_EQ(json[1]["startMin"], 30);

    // An empty list must still be valid JSON, an empty array rather than no output.
    writeTasks({});
    const CliResult empty = run({"list", "--json"});
    EXPECT_EQ(empty.out, "[]\n");
}

// ---------------------------------------------------------------------------------------------
// add and edit

TEST_F(TaskCommandsTest, AddWritesEveryFieldGivenAndPrintsTheKey)
{
    // The date carries the time 10:00 but --start says 08:05, and the expected row holds 8|5: a
    // time given by its own option wins.
    writeTasks({kA});
    const CliResult r = run({"add",
                             "--name",
                             "Call back",
                             "--desc",
                             "ring\ntwice",
                             "--date",
                             "2024-01-06T10:00",
                             "--due=2024-01-09",
                             "--start",
                             "08:05",
                             "--end",
                             "17:00",
                             "--client",
                             "Acme",
                             "--team-member",
                             "Zoe",
                             "--status",
                             "0",
                             "--priority",
                             "2",
                             "--priority-name",
                             "High",
                             "--color",
                             "#FF000080",
                             "--hidden"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The output is exactly one key of 36 characters and a line feed, so a script can use it
    // directly.
    ASSERT_TRUE(std::regex_match(r.out, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\n")))
        << r.out;
    const std::string key = r.out.substr(0, 36);
    // The last two digits of the colour are the alpha: hexadecimal 80 is 128, and 128 / 255 gives
    // 0.5019607843137255.
    const Row added{.key = key,
                    .name = "Call back",
                    .date = "1/6/24",
                    .due = "1/9/24",
                    .desc = "ring\ntwice",
                    .color = "1.0|0.0|0.0|0.5019607843137255",
                    .priority = "2",
                    .priorityName = "High",
                    .hidden = "true",
                    .hours = "8|5|17|0",
                    .client = "Acme",
                    .teamMember = "Zoe"};
    // The new row is last although it starts on 1/6 and A on 1/7. An added task goes to the end,
    // and the order by date comes with the next load.
    EXPECT_EQ(readBytes(file), fileOf({kA, added}));
}

TEST_F(TaskCommandsTest, AddWithoutFieldsTakesTheNewTaskDefaults)
{
    // The default hours are those of the last task read, as for the add form.
    writeTasks({kA});
    const CliResult r = run({"add", "--name", "Plain", "--date", "2024-02-01"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With no due date given, the start date is used. The priority's name stays empty, unlike the
    // "Normal" that Row has by default, and the hours are those of A.
    const Row added{.key = r.out.substr(0, 36),
                    .name = "Plain",
                    .date = "2/1/24",
                    .due = "2/1/24",
                    .priorityName = "",
                    .hours = "9|30|12|15"};
    EXPECT_EQ(readBytes(file), fileOf({kA, added}));
}

TEST_F(TaskCommandsTest, DatesTakePhrasesAndListShowsTheOverdueView)
{
    // The program runs on the real clock: the days are worked out from today here too.
    const auto& cal = platform::calendar();
    const platform::DateParts p = cal.parts(static_cast<double>(std::time(nullptr)));
    // The day may run past the end of the month, for instance 30 + 3, so this counts on make()
    // carrying it into the next month.
    const auto dayFile = [&](int days) { return cal.fileDate(cal.make(p.year, p.month, p.day + days)); };
    // Typed in the short date form, to check that a date as the program shows it is accepted
    // beside the phrases.
    const std::string in20 = cal.shortDate(cal.make(p.year, p.month, p.day + 20));
    writeTasks({});
    CliResult r = run({"add", "--name", "Soon", "--date", "tomorrow 9:30", "--due", "in 3 days"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"add", "--name", "Late", "--date", "-3d", "--due", "yesterday"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Phrases count from today, not from the start date: three weeks are 21 days, one day after
    // this start in 20 days, so the due date is still valid.
    r = run({"add", "--name", "Later", "--date", in20, "--due", "+3w"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each row: start day, name, description, colour, due day, status, ...
    const std::string text = readBytes(file);
    // The name follows the start date directly in the file, which ties each date to its own task.
    for (const std::string& start : {dayFile(1) + "|Soon|", dayFile(-3) + "|Late|", dayFile(20) + "|Later|"})
        EXPECT_NE(text.find(start), std::string::npos) << start << " in " << text;
    // The status 0 follows the due date, so a start date on the same day cannot match by mistake.
    for (const std::string& due : {"|" + dayFile(3) + "|0|", "|" + dayFile(-1) + "|0|", "|" + dayFile(21) + "|0|"})
        EXPECT_NE(text.find(due), std::string::npos) << due << " in " << text;
    // The word and the number name the same view. Only Late, due yesterday, is past its date.
    for (const char* view : {"overdue", "10"}) {
        r = run({"list", "--view", view});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Late"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Soon"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Later"), std::string::npos) << r.out;
    }
}

TEST_F(TaskCommandsTest, AddRefusesAKeyAlreadyInUse)
{
    // Hidden and closed tasks are in the list because the check for a used key must look beyond
    // what the default view shows.
    writeTasks({kA, kB, kC});
    const std::string before = readBytes(file);
    for (const std::string key : {"A", "B", "C"}) { // B is hidden, C closed: every task counts
        const CliResult r = run({"add", "--name", "Twin", "--key", key});
        EXPECT_EQ(r.status, 1) << key;
        EXPECT_NE(r.err.find("a task with the key " + key + " already exists"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(readBytes(file), before);

    // A free key is accepted and printed back, the same output as for a generated one.
    const CliResult fresh = run({"add", "--name", "New", "--key", "D"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "D\n");
    EXPECT_EQ(keysOf(run({"list", "--view", "6"}).out).size(), 4u);
}

TEST_F(TaskCommandsTest, EditChangesOnlyTheGivenFields)
{
    // The file holds A before C, and the expected result has C first: an edit writes the list in
    // start date order.
    writeTasks({kA, kC});
    const CliResult r = run({"edit", "C", "--name", "Charles", "--end", "18:45", "--status", "0", "--color",
                             "0.5,0.25,0", "--hidden", "true"});
    ASSERT_EQ(r.status, 0) << r.err;
    Row edited = kC;
    edited.name = "Charles";
    edited.hours = "8|0|18|45";
    edited.status = "0";
    // Not given on the command line: the status name follows the status number.
    edited.statusName = "Open";
    // Three numbers leave out the alpha, which then becomes 1.0.
    edited.color = "0.5|0.25|0.0|1.0";
    edited.hidden = "true";
    EXPECT_EQ(readBytes(file), fileOf({edited, kA}));
}

TEST_F(TaskCommandsTest, ColoursSurviveAChangeInTheDarkAppearance)
{
    // A fraction with many digits shows whether the stored value itself was kept. Inverting it for
    // the dark appearance and back could alter the last digits.
    Row row = kA;
    row.color = "0.2627450980392157|0.1|0.9|1.0";
    writeTasks({row});
    platform::settings().setString("AppleInterfaceStyle", "Dark");
    ASSERT_EQ(run({"edit", "A", "--name", "Renamed"}).status, 0);
    ASSERT_EQ(run({"add", "--name", "New", "--date", "2024-01-08", "--color", "#336699"}).status, 0);
    const std::string written = readBytes(file);
    // Only the first row, up to its terminator, is compared here; the task added after it has a
    // generated key.
    EXPECT_EQ(written.substr(0, written.find('^') + 1),
              "1/7/24|Renamed||0.2627450980392157|0.1|0.9|1.0|1/8/24|0|0|Open|Normal|A|false|9|30|12|15|UnAssigned|"
              "UnAssigned^");
    // Hexadecimal 33, 66 and 99 are 51, 102 and 153, which divided by 255 give 0.2, 0.4 and 0.6,
    // not their inverted values.
    EXPECT_NE(written.find("|New||0.2|0.4|0.6|1.0|"), std::string::npos) << written;
}

TEST_F(TaskCommandsTest, TimesGivenWithTheDatesBecomeTheStartAndEndTimes)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string times; // startHour|startMin|endHour|endMin as written
    };
    // In the second case the seconds of 07:05:59 are dropped, and as its due date has no time, the
    // end keeps the default 17:00.
    const Case cases[] = {
        {{"--date", "2027-01-08T10:30", "--due", "2027-01-08T16:00"}, "10|30|16|0"},
        {{"--date", "2027-01-08 07:05:59", "--due", "2027-01-09"}, "7|5|17|0"},
        // An explicit time of day is what the user asked for.
        {{"--date", "2027-01-08T10:30", "--start", "09:15", "--due", "2027-01-08T16:00", "--end", "18:45"},
         "9|15|18|45"},
        // A phrase's time counts like an ISO one.
        {{"--date", "tomorrow 9:30", "--due", "in 3 days 14h"}, "9|30|14|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        writeTasks({});
        std::vector<std::string> args = {"add", "--name", "y"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The hours follow the hidden field in the file, so the search text begins with "|false|"
        // to match them at that place.
        const std::string written = readBytes(file);
        EXPECT_NE(written.find("|false|" + c.times + "|"), std::string::npos) << written;
    }
    // An edit given a date and time moves the start time as well.
    writeTasks({kA});
    // Only the start moves, from 9:30 to 6:45. No due date was given, so the end stays at 12:15.
    ASSERT_EQ(run({"edit", "A", "--date", "2024-01-07T06:45"}).status, 0);
    EXPECT_NE(readBytes(file).find("|false|6|45|12|15|"), std::string::npos) << readBytes(file);
}

TEST_F(TaskCommandsTest, BadFieldValuesAreRefusedWithoutWriting)
{
    writeTasks({kA});
    const std::string before = readBytes(file);
    // A command that must fail, a part of its message and its exit status.
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
        int status = 2; // malformed is a wrong command line; a well-formed value refused is 1
    };
    // The date order is checked against the stored task too: A starts on 1/7, so an edit giving
    // just a due date of 1/6 is refused.
    const Case cases[] = {
        {{"add", "--date", "2024-02-30"}, "--date needs a date"},
        {{"add", "--date", "13/1/24"}, "--date needs a date"},
        {{"add", "--due", "2024-01-01T25:00"}, "--due needs a date"},
        {{"add", "--start", "8"}, "--start needs a time of day"},
        {{"add", "--end", "24:00"}, "--end needs a time of day"},
        {{"add", "--status", "open"}, "--status needs a whole number"},
        {{"add", "--priority", "1.5"}, "--priority needs a whole number"},
        {{"add", "--color", "red"}, "--color needs"},
        {{"add", "--color", "0.5,1.5,0"}, "--color needs"},
        {{"add", "--date", "2024-03-02", "--due", "2024-03-01"}, "Select a Start Date prior to Due Date", 1},
        {{"edit", "A", "--due", "2024-01-06"}, "Select a Due Date after Start Date", 1},
        // The views pick tasks by status number: 5 would put a task in the hidden-closed view too.
        {{"add", "--status", "5"}, "--status takes 0 (open) or 1 (closed), not 5", 1},
        {{"edit", "A", "--status", "-1"}, "--status takes 0 (open) or 1 (closed), not -1", 1},
        {{"add", "--priority", "3"}, "--priority takes 0 (low), 1 (medium) or 2 (high), not 3", 1},
        {{"edit", "A", "--hidden", "maybe"}, "--hidden needs true or false"},
        {{"edit", "A"}, "nothing to change"},
        {{"add", "--name"}, "--name needs a value"},
        {{"add", "--name", "a", "--name", "b"}, "--name given more than once"},
        {{"add", "--bogus", "1"}, "unknown option --bogus"},
        {{"add", "stray"}, "unexpected argument \"stray\""},
        {{"list", "--view", "11"}, "--view needs a view number from 0 to 10 or overdue"},
        {{"list", "--view", "late"}, "--view needs a view number from 0 to 10 or overdue"},
        {{"add", "--date", "someday"}, "--date needs a date"},
        {{"list", "--sort", "ColourID"}, "unknown column \"ColourID\""},
        {{"list", "--sort", "NameCellID:up"}, "--sort takes"},
        {{"list", "--json=yes"}, "--json takes no value"},
        {{"hide"}, "missing argument (expected KEY)"},
        {{"move", "A"}, "missing argument (expected KEY up|down)"},
        {{"move", "A", "sideways"}, "move takes up or down"},
        {{"close", "A", "B"}, "too many arguments"},
    };
    // All cases run on the same file, which is compared once after the loop, so a write by any of
    // them would show.
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.message;
    }
    EXPECT_EQ(readBytes(file), before);
}

// ---------------------------------------------------------------------------------------------
// Commands on one task

TEST_F(TaskCommandsTest, CommandsOnOneTaskWriteTheListInStartDateOrder)
{
    // The same as kB, which is hidden already; the name makes the expected rows easier to read.
    Row hiddenB = kB;
    Row shownB = kB;
    shownB.hidden = "false";
    Row hiddenA = kA;
    hiddenA.hidden = "true";
    Row closedA = kA;
    // Closing changes two fields, the number and the name, so the expected row needs both.
    closedA.status = "1";
    closedA.statusName = "Closed";
    // C starting on the same day as B: the two can trade places.
    Row sameDayC = kC;
    sameDayC.date = kB.date;
    struct Case
    {
        std::vector<Row> stored;
        std::vector<std::string> args;
        std::vector<Row> expected;
    };
    // On disk A, B, C; loaded and sorted by start date: B (1/5), C (1/6), A (1/7).
    const std::vector<Row> abc{kA, kB, kC};
    // On disk A, B, C; loaded and sorted: B, C (both 1/5, in the order of the file), A (1/7).
    const std::vector<Row> sameDay{kA, kB, sameDayC};
    // Each command writes the whole list in start date order, whatever order it was stored in.
    // Moving the first task up or the last one down succeeds and changes no place, but the sorted
    // order is still written.
    const Case cases[] = {
        {abc, {"hide", "A"}, {hiddenB, kC, hiddenA}},
        {abc, {"unhide", "B"}, {shownB, kC, kA}},
        {abc, {"close", "A"}, {hiddenB, kC, closedA}},
        {abc, {"delete", "C"}, {hiddenB, kA}},
        {sameDay, {"move", "C", "up"}, {sameDayC, hiddenB, kA}},
        {sameDay, {"move", "B", "down"}, {sameDayC, hiddenB, kA}},
        {sameDay, {"move", "B", "up"}, {hiddenB, sameDayC, kA}},
        {abc, {"move", "A", "down"}, {hiddenB, kC, kA}},
    };
    for (const Case& c : cases) {
        // Every case starts from its own stored rows, since the case before has rewritten the
        // file.
        writeTasks(c.stored);
        const CliResult r = run(c.args);
        ASSERT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(readBytes(file), fileOf(c.expected)) << c.args[0] << " " << c.args[1];
    }
}

TEST_F(TaskCommandsTest, MovePastATaskOfAnotherStartDayIsRefused)
{
    // Every load sorts by start date, so such a move would be undone by the next command.
    for (const auto& args :
         {std::vector<std::string>{"move", "C", "up"}, std::vector<std::string>{"move", "C", "down"}}) {
        // Once sorted, C on 1/6 lies between B on 1/5 and A on 1/7, so both directions meet a task
        // of another day.
        writeTasks({kA, kB, kC});
        const CliResult r = run(args);
        EXPECT_EQ(r.status, 1) << args[2];
        EXPECT_NE(r.err.find("start on different days"), std::string::npos) << r.err;
        // Still in the stored order A, B, C. Even the sorting that a successful command would have
        // written is absent, so a refused move writes nothing.
        EXPECT_EQ(readBytes(file), fileOf({kA, kB, kC})) << args[2];
        EXPECT_EQ(keysOf(run({"list", "--view", "6"}).out), (std::vector<std::string>{"B", "C", "A"}));
    }
}

TEST_F(TaskCommandsTest, ClonePutsACopyWithANewKeyRightAfterItsSource)
{
    writeTasks({kA, kB});
    const CliResult r = run({"clone", "B"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A key of 36 characters and its line feed.
    ASSERT_EQ(r.out.size(), 37u) << r.out;
    Row copy = kB;
    copy.key = r.out.substr(0, 36);
    EXPECT_NE(copy.key, "B");
    // The copy keeps every other field of its source, here the hidden flag and the two-line
    // description as well, and stands directly behind it, before A.
    EXPECT_EQ(readBytes(file), fileOf({kB, copy, kA}));
}

TEST_F(TaskCommandsTest, DeleteAlsoDeletesTheCloudCopy)
{
    writeTasks({kA, kC});
    // Both tasks pushed to the local cloud database, as the window's push does.
    TaskManager& store = taskManager();
    for (const Row* r : {&kA, &kC})
        store.addTask(r->key, kTestNow, r->name, "", Color{}, kTestNow, 0, 0, "Open", "", false, 8, 0, 17, 0, "", "");
    // Starts an asynchronous sync and works through the main thread's queue until its callback has
    // run. The callback writes to the two local variables by reference, so it must have run before
    // this returns; the check on drainUntil reports when it has not.
    auto runToEnd = [&](auto start) {
        bool done = false, outcome = false;
        start([&](bool ok) {
            outcome = ok;
            done = true;
        });
        EXPECT_TRUE(environment().mainThread->drainUntil([&] { return done; }));
        return outcome;
    };
    cloud::CloudSync sync(store);
    ASSERT_TRUE(runToEnd([&](auto done) { sync.syncToCloud(done); }));

    const CliResult r = run({"delete", "A"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(file), fileOf({kC}));

    // Empties the store that the sync object works on. What it holds after the pull can then only
    // have come from the cloud copy, where A must be missing.
    store = TaskManager{};
    runToEnd([&](auto done) { sync.updateFromCloud(done); });
    ASSERT_EQ(store.tasks.size(), 1u);
    EXPECT_EQ(store.tasks[0].key, "C");
}

TEST_F(TaskCommandsTest, ClosingATaskThatIsNotOpenIsRefused)
{
    // Status 2 is neither open nor closed. It is refused with the same message as the closed C, so
    // a close goes by the task not being open rather than by its being closed.
    Row statusTwo = kA;
    statusTwo.key = "S2";
    statusTwo.status = "2";
    writeTasks({kC, statusTwo});
    const std::string before = readBytes(file);
    for (const std::string key : {"C", "S2"}) {
        const CliResult r = run({"close", key});
        EXPECT_EQ(r.status, 1) << key;
        EXPECT_NE(r.err.find("Task already closed"), std::string::npos) << r.err;
    }
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(TaskCommandsTest, ShareTextOfATask)
{
    writeTasks({Row{.key = "K1",
                    .name = "Call back",
                    .date = "1/5/24",
                    .due = "1/9/24",
                    .desc = "first\nsecond",
                    .hours = "8|5|17|0"}});
    platform::settings().setString("storeLink", "https://example.org/tamsel");
    // Shared twice because each message gets a fresh Message Key, while the rest of the text stays
    // the same.
    const CliResult first = run({"share", "K1"});
    const CliResult second = run({"share", "K1"});
    ASSERT_EQ(first.status, 0) << first.err;
    // Must match the whole output, so extra text before or after fails too. The group captures the
    // Message Key, the one part that cannot be known beforehand.
    const std::regex message("ToDo\n\nTask: Call back\nStart Date: 1/5/24\nStart Time: 08:05\nEnd Time: 17:00\n"
                             "Due Date: 1/9/24\nDescription: first\nsecond\n\nClient:UnAssigned\n"
                             "Team Member:UnAssigned\n\nTask Key: K1\nMessage Key: ([0-9A-F-]{36})\n\n"
                             "Sent with Tamsel. Download from the App Store for Mac:\n\nhttps://example.org/tamsel\n");
    std::smatch a, b;
    ASSERT_TRUE(std::regex_match(first.out, a, message)) << first.out;
    ASSERT_TRUE(std::regex_match(second.out, b, message)) << second.out;
    EXPECT_NE(a[1].str(), b[1].str());
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(TaskCommandsTest, UnknownKeyFailsWithoutWriting)
{
    writeTasks({kA, kB, kC});
    const std::string before = readBytes(file);
    // Commands that take a key, each with otherwise valid arguments, so that the unknown key is
    // the one reason to fail.
    for (const auto& args : std::vector<std::vector<std::string>>{{"edit", "NOPE", "--name", "x"},
                                                                  {"hide", "NOPE"},
                                                                  {"unhide", "NOPE"},
                                                                  {"close", "NOPE"},
                                                                  {"clone", "NOPE"},
                                                                  {"delete", "NOPE"},
                                                                  {"move", "NOPE", "up"},
                                                                  {"share", "NOPE"}}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("no task with the key NOPE"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(TaskCommandsTest, UnreadableFileStopsEveryCommandAndStaysWhereItIs)
{
    // The byte FF cannot occur in UTF-8. The first row is sound, which shows that the file is
    // refused as a whole instead of being read in part.
    const std::string notUtf8 = kA.text() + "\xff\xfe broken^";
    writeBytes(file, notUtf8);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"list"}, {"add", "--name", "x"}, {"hide", "A"}, {"delete", "A"}, {"share", "A"}}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("cannot read " + file.string()), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_EQ(readBytes(file), notUtf8);
    // Only the list and its lock file may be in the folder: no backup copy, no temporary file and
    // no list moved aside.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_TRUE(entry.path() == file || entry.path() == file.parent_path() / ".tasks.txt.lock") << entry.path();

    // A folder where the file should be cannot be read either.
    fs::remove(file);
    // A folder has the right name but cannot be read as a file. The add must fail and not replace
    // it.
    fs::create_directory(file);
    const CliResult r = run({"add", "--name", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(TaskCommandsTest, ADevicePipeOrLinkToOneIsNeitherReadNorReplaced)
{
    const fs::path folder = file.parent_path();
    // Making a device node usually needs special rights. The result decides whether the device
    // cases are run, so that the test also works for an ordinary user.
    const bool devices = ::mknod((folder / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0666), 0);
    // The target is relative to the link's own folder, so it leads to the pipe beside it.
    fs::create_symlink("pipe", folder / "pipe-link");
    // A node, the command to run on it and the file type it must still have afterwards.
    struct Case
    {
        std::string node;
        std::vector<std::string> args;
        mode_t type;
    };
    std::vector<Case> cases = {{"pipe", {"list"}, S_IFIFO}, {"pipe-link", {"add", "--name", "x"}, S_IFIFO}};
    if (devices) {
        fs::create_symlink("device", folder / "device-link");
        cases.push_back({"device", {"add", "--name", "x"}, S_IFCHR});
        cases.push_back({"device-link", {"add", "--name", "x"}, S_IFCHR});
    } else {
        std::cout << "making a device node is not permitted here: the device cases are skipped\n";
    }
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--file", (folder / c.node).string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = runCli(args); // a pipe opened for reading would block here for ever
        EXPECT_EQ(r.status, 1) << c.node;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
        struct stat st
        {
        };
        // stat follows links, so for a link the type of its target is compared. The mask keeps the
        // type bits and drops the permissions.
        ASSERT_EQ(::stat((folder / c.node).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.node << " was replaced";
    }
}

TEST_F(TaskCommandsTest, RowsTheLoaderCannotReadSurviveAChange)
{
    // A byte-order mark from another editor, and a row too short to be a task.
    writeBytes(file, "\xEF\xBB\xBF" + kA.text() + "not|a|task^" + kC.text());
    // The mark does not spoil the first row: A is listed, and only the short row is missing.
    const CliResult listed = run({"list", "--view", "6"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(keysOf(listed.out), (std::vector<std::string>{"C", "A"}));

    ASSERT_EQ(run({"hide", "C"}).status, 0);
    Row hiddenC = kC;
    hiddenC.hidden = "true";
    // The write drops the byte-order mark, sorts the readable tasks by date and puts the
    // unreadable row after them, unchanged and with its terminator.
    EXPECT_EQ(readBytes(file), hiddenC.text() + kA.text() + "not|a|task^");
}

TEST_F(TaskCommandsTest, RowsTheLoaderCannotReadAreReportedOnStandardError)
{
    // A hand-edited file with a line feed after each terminator: only the first row still starts
    // with its date. The line feed after the last row holds nothing and is not counted.
    std::string fed;
    // Each row after the first now begins with a line feed before its date. Of the five rows four
    // cannot be read, and one is listed.
    for (const Row& r : {kA, kB, kC, kA, kB})
        fed += r.text() + "\n";
    struct Case
    {
        std::string text;
        std::string warning; ///< "" for none
        std::size_t listed;
    };
    // The three cases cover the plural wording, the singular wording and no warning.
    const Case cases[] = {
        {fed, ": 4 rows could not be read and are kept as they are\n", 1},
        {kA.text() + "not|a|task^" + kC.text(), ": 1 row could not be read and is kept as it is\n", 2},
        {kA.text() + kC.text() + "\n", "", 2},
    };
    for (const Case& c : cases) {
        writeBytes(file, c.text);
        // The list runs first, as hide rewrites the file. A command that changes the list gives
        // the same warning as one that reads it.
        for (const std::string command : {"list", "hide"}) {
            const CliResult r = command == "list" ? run({"list", "--view", "6"}) : run({"hide", "A"});
            EXPECT_EQ(r.status, 0) << r.err;
            // The complete error text is compared, so a second message or a repeated warning
            // fails.
            EXPECT_EQ(r.err, c.warning.empty() ? "" : "tamsel-cli: " + file.string() + c.warning) << command;
            if (command == "list") {
                EXPECT_EQ(outputLines(r.out).size(), c.listed);
            }
        }
    }
}

TEST_F(TaskCommandsTest, KeysListedForRowsWithoutOneReachTheTaskAtTheNextCommand)
{
    Row full = kA;
    // A row of full length whose key field is empty. It is written twice below, so that two
    // identical rows need keys.
    full.key = "";
    // Ends after the priority's name, the twelfth field, so it has no place for a key at all.
    const std::string twelve = "1/5/24|Twelve||1.0|1.0|1.0|1.0|1/6/24|0|0|Open|Normal^";
    std::string longer = kC.text();
    // Inserted before the final ^, which gives the row a twenty-first field. Its key L is not used
    // either: the check below expects a made key for all four rows.
    longer.insert(longer.size() - 1, "|extra");
    longer.replace(longer.find("|C|"), 3, "|L|");
    longer.replace(longer.find("Charlie"), 7, "Longer");
    writeBytes(file, twelve + full.text() + full.text() + longer);

    const CliResult first = run({"list", "--view", "6"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> keys = keysOf(first.out);
    ASSERT_EQ(keys.size(), 4u);
    for (const std::string& key : keys)
        EXPECT_TRUE(
            std::regex_match(key, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-8[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
            << key << ": a new key, of the kind made from the row";
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 4u) << "two equal rows get two keys";
    // A plain list does not write the file, so the keys can be the same on a second run only if
    // they are worked out from the rows and not at random.
    EXPECT_EQ(keysOf(run({"list", "--view", "6"}).out), keys) << "each run lists the same keys";

    // Every listed key works, and once a change has written the file the keys are stored in it.
    for (const std::string& key : keys) {
        // The first of these writes all the keys to the file. The later ones must then find their
        // tasks by a stored key instead of a worked-out one.
        const CliResult r = run({"hide", key});
        EXPECT_EQ(r.status, 0) << key << ": " << r.err;
    }
    EXPECT_EQ(keysOf(run({"list", "--view", "3"}).out), keys);
    // The hidden flag follows the key in the file, so this shows both that the key is stored and
    // that its own row was changed.
    for (const std::string& key : keys)
        EXPECT_NE(readBytes(file).find("|" + key + "|true|"), std::string::npos) << key;
}

TEST_F(TaskCommandsTest, MissingFileListsNothingAndIsCreatedByAdd)
{
    const CliResult listed = run({"list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "");
    // Reading a missing list counts as an empty one and must not create the file.
    EXPECT_FALSE(fs::exists(file));

    const CliResult added = run({"add", "--name", "First"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_NE(readBytes(file).find("|First||1.0|1.0|1.0|1.0|"), std::string::npos);

    // Here --file follows the command, and is accepted there too. The list file may be missing,
    // but its folder must exist and is not created.
    const CliResult noFolder =
        runCli({"add", "--name", "x", "--file", (file.parent_path() / "no/such/t.txt").string()});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("does not exist"), std::string::npos) << noFolder.err;
}

TEST_F(TaskCommandsTest, DefaultFileIsTheOneInTheDocumentsFolder)
{
    // Called without --file, so the program has to find the list by its default name.
    writeBytes(environment().documents / "tamsellist.txt", fileOf({kA}));
    const CliResult r = runCli({"list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(keysOf(r.out), std::vector<std::string>{"A"});
}

TEST_F(TaskCommandsTest, AChangeWaitsForTheLockOfAnotherProgram)
{
    writeTasks({kA});
    // Read by this thread while the worker runs, hence atomic. The result r is a plain object and
    // is read only after the join.
    std::atomic<bool> finished{false};
    CliResult r;
    // Declared outside the block so that it can be joined after the lock is released. Joining
    // while the lock is held would wait for ever.
    std::thread worker;
    {
        // Stands for another program: the lock is held until the end of the block, and the command
        // must wait instead of failing.
        platform::FileLock lock(file);
        ASSERT_TRUE(lock.locked());
        worker = std::thread([&] {
            r = run({"hide", "A"});
            finished = true;
        });
        // However long this takes, the command must not get past the lock while it is held.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(finished.load());
        EXPECT_EQ(readBytes(file), fileOf({kA}));
    }
    worker.join();
    // Once the lock is free the waiting command finishes as usual, with no error from the delay.
    EXPECT_EQ(r.status, 0) << r.err;
    Row hiddenA = kA;
    hiddenA.hidden = "true";
    EXPECT_EQ(readBytes(file), fileOf({hiddenA}));
}

TEST_F(TaskCommandsTest, WritersThroughALinkAndTheRealPathKeepEveryTask)
{
    writeTasks({});
    const fs::path link = environment().home / "link.txt";
    fs::create_symlink(file, link);
    // Four writers adding 25 tasks each make 100 tasks. If two of them read the same list and each
    // wrote its own version, one task would be lost and the count would fall short.
    constexpr int kWriters = 4;
    constexpr int kAdds = 25;
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            // Even writers go through the link and odd ones use the real path. Both must end up at
            // the same lock, or the two groups would overwrite each other.
            const fs::path through = w % 2 == 0 ? link : file;
            for (int i = 0; i < kAdds; ++i)
                if (runCli({"--file", through.string(), "add", "--name", std::to_string(w) + "-" + std::to_string(i)})
                        .status != 0)
                    ++failed;
        });
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(keysOf(run({"list", "--view", "6"}).out).size(), static_cast<std::size_t>(kWriters * kAdds));
    // A write replaces the file that the link leads to and leaves the link in place.
    EXPECT_TRUE(fs::is_symlink(link));
}

// ---------------------------------------------------------------------------------------------
// Changes by the row

/// What one command did: its exit status, its output, its messages (without trace lines) and the
/// file after it.
struct Step
{
    int status = 0;
    std::string out;
    std::string err;
    std::string file;
    // Compares all four members, so two runs count as equal only if status, output, messages and
    // file agree.
    bool operator==(const Step&) const = default;
};

// GoogleTest uses this to print both steps when they differ.
std::ostream& operator<<(std::ostream& os, const Step& s)
{
    return os << "status " << s.status << ", out \"" << s.out << "\", err \"" << s.err << "\", file \"" << s.file
              << "\"";
}

// A starting list and the commands to run on it one after the other, each on what the one before
// left.
struct RowCase
{
    std::string name;
    std::vector<Row> rows;
    std::vector<std::vector<std::string>> commands;
    bool byRow = true; ///< some command takes the row path
};

// TaskCommandsTest is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second test base.
class RowChangeTest : public TaskCommandsTest, public ::testing::WithParamInterface<RowCase>
{
protected:
    // The note that lets a command change one row without loading the list (kept beside the
    // journal); removing it before each command makes every command load the whole list.
    static fs::path note() { return environment().dataDir / "task-list-form"; }

    /// Runs the case's commands on a fresh copy of its list; `whole`: each loading the whole list.
    std::vector<Step> runAll(bool whole, bool* rowTaken, std::vector<nlohmann::json>* journal)
    {
        // Starts each run in a clean home, so the journal and the note of an earlier run cannot
        // affect this one.
        resetEnvironment();
        writeTasks(GetParam().rows);
        std::vector<Step> steps;
        ::setenv("TAMSEL_TRACE", "1", 1);
        for (const auto& command : GetParam().commands) {
            if (whole)
                fs::remove(note());
            const CliResult r = run(command);
            Step step{r.status, r.out, {}, readBytes(file)};
            for (const std::string& line : outputLines(r.err)) {
                // The trace line is the sign that a command took the row path; the file alone
                // cannot tell, as both paths should write the same bytes.
                if (line.find("Changing the one row of") != std::string::npos)
                    *rowTaken = true;
                // Keeps the lines that begin with the program's name and drops the trace, which
                // differs between the two paths by design.
                if (line.rfind("tamsel-cli", 0) == 0)
                    step.err += line + "\n";
            }
            steps.push_back(step);
        }
        ::unsetenv("TAMSEL_TRACE");
        std::istringstream lines(readBytes(environment().dataDir / "journal.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            nlohmann::json entry = nlohmann::json::parse(line);
            // These fields are left out of the comparison, since they can differ between two equal
            // runs. What remains of each entry must match.
            for (const char* varying : {"id", "time", "undoes", "base", "stamp"})
                entry.erase(varying);
            journal->push_back(entry);
        }
        return steps;
    }
};

// Runs the same commands by the row and with the whole list loaded, and compares each step and the
// journal. The cases give added tasks a fixed --key, because a generated key would differ between
// the runs.
TEST_P(RowChangeTest, ChangingOneRowWritesWhatLoadingTheWholeListWrites)
{
    bool rowTaken = false, wholeTookRow = false;
    std::vector<nlohmann::json> rowJournal, wholeJournal;
    const std::vector<Step> byRow = runAll(false, &rowTaken, &rowJournal);
    const std::vector<Step> whole = runAll(true, &wholeTookRow, &wholeJournal);
    // Stops here on a difference, since the loop below indexes both vectors by the size of one.
    ASSERT_EQ(byRow.size(), whole.size());
    for (std::size_t i = 0; i < byRow.size(); ++i)
        EXPECT_EQ(byRow[i], whole[i]) << "command " << i;
    EXPECT_EQ(rowJournal, wholeJournal);
    EXPECT_EQ(rowTaken, GetParam().byRow);
    // Makes sure the second run is a real comparison: had it taken the row path as well, the path
    // would only be compared with itself.
    EXPECT_FALSE(wholeTookRow);
}

// Four tasks in start-date order, as the program leaves a list; B has a description of two lines.
const std::vector<Row> kOrdered = {
    {.key = "A", .name = "Alpha", .date = "1/5/24", .hours = "9|30|12|15"},
    {.key = "B", .name = "Bravo", .date = "1/6/24", .desc = "two\nlines"},
    {.key = "C", .name = "Charlie", .date = "1/6/24", .status = "1", .statusName = "Closed", .client = "Acme"},
    {.key = "D", .name = "Delta", .date = "1/9/24", .due = "1/10/24", .hours = "7|0|8|45"},
};

std::vector<Row> withDuplicateKey()
{
    std::vector<Row> rows = kOrdered;
    // Dated 1/9 like D, the last task, so the list stays in date order and the repeated key is all
    // that is unusual about it.
    rows.push_back({.key = "B", .name = "Bravo again", .date = "1/9/24"});
    return rows;
}

std::vector<Row> withUnreadableRow()
{
    std::vector<Row> rows = kOrdered;
    // Month 13 and day 45 make no date, so this row cannot be read. It stands second, between good
    // rows, not at the end where a write would put it.
    rows.insert(rows.begin() + 1, {.key = "X", .name = "bad date", .date = "13/45/24"});
    return rows;
}

// The first command of each case loads the whole list (nothing is noted yet) and notes it.
const std::vector<std::string> kFirst = {"edit", "A", "--priority-name", "Low"};

// The cases also hold commands that fail, such as an edit of the unknown key Z or a due date
// before the start, since a refusal must be the same on both paths. Moving A from 1/5 to 1/8 takes
// it past B and C, so the commands after it meet a list whose rows have changed places.
INSTANTIATE_TEST_SUITE_P(
    Commands, RowChangeTest,
    ::testing::Values(
        RowCase{"EditsHidesAndCloses",
                kOrdered,
                {kFirst,
                 {"edit", "B", "--name", "Bravo two", "--desc", "three\nlines\nnow", "--end", "18:45"},
                 {"hide", "C"},
                 {"unhide", "C"},
                 {"close", "D"},
                 {"close", "C"},
                 {"edit", "D", "--color", "0.5,0.25,0"},
                 {"edit", "Z", "--name", "nobody"},
                 {"edit", "A", "--date", "2024-01-05", "--due", "2024-01-04"}}},
        RowCase{"AddsInAndOutOfOrder",
                kOrdered,
                {kFirst,
                 {"add", "--key", "E", "--name", "Echo", "--date", "2024-01-09", "--client", "Acme"},
                 {"add", "--key", "F", "--name", "Foxtrot", "--date", "2024-01-02"},
                 {"edit", "F", "--name", "Foxtrot moved to its day"},
                 {"add", "--key", "G", "--name", "Golf", "--date", "2024-02-01", "--hidden"},
                 {"add", "--key", "A", "--name", "same key", "--date", "2024-03-01"},
                 {"add", "--key", "H", "--name", "Hotel", "--date", "2024-03-01", "--start", "06:05"}}},
        RowCase{"StartDatesThatMoveATaskOutOfOrder",
                kOrdered,
                {kFirst,
                 {"edit", "A", "--date", "2024-01-08", "--due", "2024-01-08"},
                 {"edit", "B", "--name", "after the reorder"},
                 {"edit", "D", "--date", "2024-01-07"},
                 {"edit", "C", "--name", "next"}}},
        RowCase{"SeparatorsInTexts",
                kOrdered,
                {kFirst,
                 {"edit", "B", "--name",
                  "a|b^c\x10"
                  "d"},
                 {"edit", "B", "--desc", "changed again"},
                 {"edit", "C", "--name", "Charlie after B"},
                 {"add", "--key", "E", "--name", "x|y", "--date", "2024-01-10"},
                 {"add", "--key", "F", "--name", "after x|y", "--date", "2024-01-11"}}},
        // Keys hold separators escaped in the file: the row path finds them as the file holds them.
        RowCase{"KeysWithSeparators",
                kOrdered,
                {kFirst,
                 {"add", "--key", "K^y", "--name", "One", "--date", "2024-01-10"},
                 {"add", "--key", "L", "--name", "Two", "--date", "2024-01-11"},
                 {"add", "--key", "K^y", "--name", "same key", "--date", "2024-01-12"},
                 {"edit", "K^y", "--name", "One edited"},
                 {"add", "--key", "M|z\x10", "--name", "Three", "--date", "2024-01-12"},
                 {"close", "M|z\x10"},
                 {"add", "--key", "M|z\x10", "--name", "same again", "--date", "2024-01-13"},
                 {"undo"}}},
        RowCase{"UndoOfARowChange",
                kOrdered,
                {kFirst, {"edit", "C", "--name", "Charles"}, {"undo"}, {"edit", "C", "--name", "again"}, {"undo"}}},
        // A list of a noted file reads only what its view and search need of the other rows.
        RowCase{"ListsOfANotedList",
                kOrdered,
                {kFirst,
                 {"list", "--view", "1", "--search", "acme"},
                 {"list", "--view", "0", "--search", "LINES"},
                 {"list", "--view", "3"},
                 {"hide", "B"},
                 {"list", "--view", "4", "--sort", "NameCellID:desc"},
                 {"list", "--view", "6", "--search", "a", "--json"}}},
        // Two tasks with one key: the whole list decides which one a command acts on.
        RowCase{"DuplicateKeys", withDuplicateKey(), {kFirst, {"edit", "B", "--name", "which"}, {"hide", "B"}}, false},
        // Rows that cannot be read are kept by every write, so no write is noted.
        RowCase{"UnreadableRows", withUnreadableRow(), {kFirst, {"edit", "B", "--name", "kept"}}, false}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST_F(TaskCommandsTest, AListChangedByAnotherProgramIsLoadedWhole)
{
    writeTasks(kOrdered);
    // Leaves a note about the list, so the next command could take the row path if the file stayed
    // as it was.
    ASSERT_EQ(run({"edit", "A", "--priority-name", "Low"}).status, 0);
    // Another program writes a row in a form of its own (a zero-padded date, eighteen fields).
    std::string bytes = readBytes(file);
    // Replaces the first field, A's start date, with the same day written in another form.
    bytes.replace(0, bytes.find('|'), "01/05/24");
    writeBytes(file, bytes + "1/9/24|Old|row|1.0|1.0|1.0|1.0|1/9/24|0|0|Open|Normal|E|false|9|0|10|0^");
    ::setenv("TAMSEL_TRACE", "1", 1);
    const CliResult r = run({"edit", "B", "--name", "Bravo two"});
    ::unsetenv("TAMSEL_TRACE");
    ASSERT_EQ(r.status, 0) << r.err;
    // The file is no longer the one noted, so the row path must not be used although B's own row
    // is untouched.
    EXPECT_EQ(r.err.find("Changing the one row of"), std::string::npos);
    // The whole list was loaded and written in the writer's own form.
    std::vector<Row> expected = kOrdered;
    // The zero-padded date is back to 1/5/24, as kOrdered has it, which shows that the other
    // program's row was read and written anew.
    expected[0].priorityName = "Low";
    expected[1].name = "Bravo two";
    // The added row stopped after its hours, so client and team member come back empty and not as
    // "UnAssigned", the default that Row would fill in.
    expected.push_back({.key = "E",
                        .name = "Old",
                        .date = "1/9/24",
                        .due = "1/9/24",
                        .desc = "row",
                        .hours = "9|0|10|0",
                        .client = "",
                        .teamMember = ""});
    EXPECT_EQ(readBytes(file), fileOf(expected));
}

} // namespace
} // namespace tamsel::testing
