// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/formats.h"

#include "core/interchange/same_task.h"
#include "interchange/merge.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tamsel::interchange {
namespace {

namespace fs = std::filesystem;
using tamsel::testing::kTestNow;

// Task list files as the program writes them, each row a case the formats must carry exactly.
const std::pair<const char*, std::string> kListFiles[] = {
    {"empty", ""},
    {"rows",
     // a plain open task with its hours and a half-transparent colour
     "1/5/24|Call back|Ring the client|0.2|0.4|1.0|0.5|1/9/24|0|2|Open|High|"
     "5A1B0C3D-0000-4000-8000-00000000000A|false|9|30|12|15|Acme|Dana^"
     // closed and hidden; quotes, commas and line ends (LF and CR LF) in the texts; blanks and an
     // underscore in the client and team member; a colour with a long decimal
     "1/6/24|Quote \"this\", please|line one\nline two, \"quoted\"\r\nthree|0.2627450980392157|0.0|1.0|1.0|"
     "1/6/24|1|0|Closed|Low|KEY-2|true|0|0|23|59|Acme Corp_West|Ann Lee^"
     // a status and priority beyond the form's, hours out of range, an empty client, a name of
     // words that read as todo.txt markup and a description with backslashes
     "12/31/23|+tag @ctx key:v due:x x (A) 2024-01-01 \\back|desc: with \\ backslash_and_underscore|1.0|1.0|1.0|"
     "1.0|2/29/24|2|7|Waiting|Someday|KEY-3|false|25|-5|0|600||Bo^"
     // blanks at the ends of the name and a tab inside it, other scripts, an empty status name
     "3/1/24|  \xC3\x9Cn\xC3\xAF name\twith tab |\xE6\xBC\xA2\xE5\xAD\x97|0.5|0.5|0.5|0.25|3/2/24|0|1||Medium|"
     "KEY-4|false|8|0|17|0|UnAssigned|UnAssigned^"
     // negative numbers, empty texts everywhere
     "3/5/24|||0.0|0.0|0.0|0.0|3/5/24|-1|-2|||KEY-5|true|0|0|0|0||^"},
};

// The parameter is a format and an index into kListFiles.
class ListFileRoundTrip : public ::testing::TestWithParam<std::tuple<Format, int>>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

TEST_P(ListFileRoundTrip, ExportThenImportGivesTheSameListFile)
{
    const auto [format, which] = GetParam();
    const std::string& fixture = kListFiles[which].second;
    TaskFile file(std::nullopt);

    // Loading the fixture and writing it back must give the same text before any format comes into
    // play. Otherwise a difference found later could not be blamed on the export or import.
    TaskManager original;
    file.loadTaskFile(fixture, original);
    ASSERT_EQ(file.keptRowCount(), 0u);
    ASSERT_EQ(file.taskFileText(original), fixture); // the fixture is as the program writes it
    const std::string text = exportTasks(format, original.tasks);

    // Into an empty list: every task added, the file byte for byte the same.
    TaskManager fresh;
    // The blank task serves as the pattern for imported tasks and supplies values for what the
    // text leaves out.
    ImportResult imported = importTasks(format, text, fresh.blankTask());
    // A warning is tolerated for the empty list alone; a list with tasks must come through without
    // one.
    EXPECT_TRUE(imported.warnings.empty() || original.tasks.empty());
    ASSERT_EQ(imported.tasks.size(), original.tasks.size());
    for (std::size_t i = 0; i < imported.tasks.size(); ++i) {
        SCOPED_TRACE("task " + std::to_string(i));
        // Comparing the tasks singly before the whole text lets a failure name the task instead of
        // showing two long strings.
        tamsel::testing::expectSameTask(imported.tasks[i], original.tasks[i]);
    }
    const MergeSummary added = mergeTasks(fresh, imported.tasks);
    EXPECT_EQ(added.added, original.tasks.size());
    EXPECT_EQ(file.taskFileText(fresh), fixture);

    // Into the list it came from: nothing changes.
    const MergeSummary again = mergeTasks(original, imported.tasks);
    // Counting all of them as unchanged means that the merge recognised each task in the list and
    // did not add a second copy.
    EXPECT_EQ(again.unchanged, original.tasks.size());
    EXPECT_EQ(file.taskFileText(original), fixture);
}

// Four formats times two lists make eight cases. A new entry in kListFiles is not picked up by
// itself: its index has to be added to the second Values.
INSTANTIATE_TEST_SUITE_P(EveryFormat, ListFileRoundTrip,
                         ::testing::Combine(::testing::Values(Format::Ics, Format::Csv, Format::Json, Format::TodoTxt),
                                            ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<Format, int>>& info) {
                             // Test names may hold letters, digits and underscores only, which
                             // binds both the format names and the labels in kListFiles.
                             return std::string(formatName(std::get<0>(info.param))) + "_" +
                                    kListFiles[std::get<1>(info.param)].first;
                         });

// Holds what the tests on foreign text share: a blank task to import with and days to compare
// against.
class FilesOfOtherPrograms : public ::testing::Test
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }

    static task blank()
    {
        // The manager lives just for this call, and the task is returned by value.
        TaskManager store;
        return store.blankTask();
    }

    // Builds the day through the platform's calendar, with months counted from 1, so day(2024, 1,
    // 10) is what due:2024-01-10 has to yield.
    static TimePoint day(int y, int m, int d) { return platform::calendar().make(y, m, d); }
};

TEST_F(FilesOfOtherPrograms, TodoTxtWithPrioritiesProjectsAndContexts)
{
    const ImportResult r = importTasks(Format::TodoTxt,
                                       "(A) Call Mom @Phone +Family due:2024-01-10\r\n"
                                       "(B) 2024-01-02 Schedule annual checkup +Health +Yearly\n"
                                       "x 2024-01-04 2024-01-01 Pay the bills +Home_Finance @Ann\n"
                                       "(D) Buy a pen http://example.com/pen rec:1w\n"
                                       "\n"
                                       "x Done thing\n"
                                       "Plain task",
                                       blank());
    // Seven lines give six tasks: the blank line is skipped, and the last one counts although no
    // line feed ends it.
    ASSERT_EQ(r.tasks.size(), 6u);
    const task& mom = r.tasks[0];
    EXPECT_EQ(mom.name, "Call Mom");
    // Letters map to the program's levels: A is High with the value 2, B is Medium, D is Low with
    // the value 0, and a line without a letter has an empty priority name.
    EXPECT_EQ(mom.priority, 2);
    EXPECT_EQ(mom.priorityName, "High");
    // The project becomes the client and the context the team member, and both leave the name, as
    // does the due tag.
    EXPECT_EQ(mom.client, "Family");
    EXPECT_EQ(mom.teamMember, "Phone");
    EXPECT_EQ(mom.due, day(2024, 1, 10));
    EXPECT_EQ(mom.date, kTestNow); // no creation day: it starts now
    EXPECT_EQ(mom.status, 0);
    EXPECT_EQ(mom.statusName, "Open");
    // The line carries no key, and the import leaves it empty instead of making one up.
    EXPECT_TRUE(mom.key.empty());

    const task& checkup = r.tasks[1];
    EXPECT_EQ(checkup.name, "Schedule annual checkup +Yearly"); // only the first project is the client
    EXPECT_EQ(checkup.client, "Health");
    EXPECT_EQ(checkup.teamMember, kUnassigned);
    EXPECT_EQ(checkup.priorityName, "Medium");
    EXPECT_EQ(checkup.date, day(2024, 1, 2));
    // Without a due tag the task is due on the day it was created.
    EXPECT_EQ(checkup.due, day(2024, 1, 2));

    const task& bills = r.tasks[2];
    EXPECT_EQ(bills.status, 1);
    EXPECT_EQ(bills.statusName, "Closed");
    // After the x the completion day comes first and the creation day second, so the start is
    // January 1 and not January 4.
    EXPECT_EQ(bills.date, day(2024, 1, 1));
    // A project cannot contain a blank, so the underscore in Home_Finance is read back as one.
    EXPECT_EQ(bills.client, "Home Finance");
    EXPECT_EQ(bills.teamMember, "Ann");

    EXPECT_EQ(r.tasks[3].name, "Buy a pen http://example.com/pen rec:1w"); // tags of other tools stay
    EXPECT_EQ(r.tasks[3].priority, 0);
    EXPECT_EQ(r.tasks[3].priorityName, "Low");
    EXPECT_EQ(r.tasks[4].name, "Done thing");
    // The x alone closes a task; the days after it are optional.
    EXPECT_EQ(r.tasks[4].status, 1);
    EXPECT_EQ(r.tasks[5].name, "Plain task");
    EXPECT_EQ(r.tasks[5].priorityName, "");
    // Nothing in the line gives hours, so the task gets 8 and 17.
    EXPECT_EQ(r.tasks[5].startHour, 8);
    EXPECT_EQ(r.tasks[5].endHour, 17);
}

TEST_F(FilesOfOtherPrograms, CsvSavedByASpreadsheet)
{
    // A byte-order mark, CR LF rows, a quoted line feed, its own column order, names as a person
    // types them, a column that is no field, dates and flags as spreadsheets write them.
    const ImportResult r =
        importTasks(Format::Csv,
                    "\xEF\xBB\xBF"
                    "Name,Desc,Due,Notes,Team Member,Hidden,KEY,Start_Hour\r\n"
                    "Write report,\"first line\nsecond, line\",2024-01-12 00:00:00,n/a,Ann,TRUE,K1,10\r\n"
                    "\"Say \"\"hi\"\"\",,2024-01-15,,,FALSE,,\r\n"
                    "\r\n",
                    blank());
    // The empty row at the end is not a record.
    ASSERT_EQ(r.tasks.size(), 2u);
    // An unknown column is reported once and by name, not once for each row, and the import goes
    // on.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("\"Notes\""), std::string::npos);
    const task& report = r.tasks[0];
    // Headings match whatever their case and whether words are parted by a blank or an underscore:
    // KEY, Team Member and Start_Hour are all recognised.
    EXPECT_EQ(report.key, "K1");
    EXPECT_EQ(report.name, "Write report");
    EXPECT_EQ(report.desc, "first line\nsecond, line");
    // The midnight time that the spreadsheet added is accepted, and the value equals the plain
    // day.
    EXPECT_EQ(report.due, day(2024, 1, 12));
    EXPECT_EQ(report.date, kTestNow); // no start day: it starts now
    EXPECT_EQ(report.teamMember, "Ann");
    // There is no client column at all, which gives the unassigned name, whereas an empty cell in
    // a column that exists stays empty, as the second row shows.
    EXPECT_EQ(report.client, kUnassigned);
    EXPECT_TRUE(report.hidden);
    EXPECT_EQ(report.startHour, 10);
    EXPECT_EQ(report.endHour, 17);
    EXPECT_EQ(report.statusName, "Open");

    const task& hi = r.tasks[1];
    EXPECT_EQ(hi.name, "Say \"hi\"");
    EXPECT_EQ(hi.key, "");
    EXPECT_EQ(hi.teamMember, ""); // the column is there and the cell empty
    EXPECT_FALSE(hi.hidden);
    // An empty cell cannot be a number, so here the hour falls back to 8 and raises no error.
    EXPECT_EQ(hi.startHour, 8);
}

TEST_F(FilesOfOtherPrograms, JsonOfHandWrittenObjects)
{
    const ImportResult r = importTasks(
        Format::Json,
        R"([{"name": "Only a name"}, {"name": "Due", "due": "2024-02-01", "extra": {"a": [1, {"b": []}]}, "status": 1}])",
        blank());
    ASSERT_EQ(r.tasks.size(), 2u);
    EXPECT_EQ(r.tasks[0].name, "Only a name");
    EXPECT_EQ(r.tasks[0].client, kUnassigned);
    EXPECT_EQ(r.tasks[0].statusName, "Open");
    EXPECT_EQ(r.tasks[1].due, day(2024, 2, 1));
    EXPECT_EQ(r.tasks[1].date, kTestNow);
    // The object gives just the number 1; the matching status name is filled in.
    EXPECT_EQ(r.tasks[1].statusName, "Closed");
    // The unknown member is skipped together with everything nested in it, at the price of one
    // warning.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("\"extra\""), std::string::npos);
}

TEST_F(FilesOfOtherPrograms, TheEndStaysAfterTheStartTheRecordGives)
{
    // The list's last task ended at 08:00, so the blank task ends then; the records start later
    // that day (New York time) and give no end of their own.
    task early = blank();
    early.startHour = 7;
    early.endHour = 8;
    struct Case
    {
        Format format;
        std::string text;
        std::int64_t startHour, startMin, endHour, endMin;
    };
    const std::vector<Case> cases = {
        {Format::Ics,
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDTSTART:20240115T143000Z\r\nDUE;VALUE=DATE:20240115\r\nEND:VTODO\r\n"
         "END:VCALENDAR\r\n",
         9, 30, 23, 59},
        {Format::Csv, "name,date,due\r\nA,2024-01-15T09:30:00,2024-01-15\r\n", 9, 30, 23, 59},
        {Format::Json, "[{\"name\": \"A\", \"date\": \"2024-01-15T09:30\", \"due\": \"2024-01-15\"}]", 9, 30, 23, 59},
        {Format::TodoTxt, "2024-01-15 A due:2024-01-15 start:09:30\n", 9, 30, 23, 59},
        // a due time and no start: the day starts at midnight
        {Format::Csv, "name,date,due\r\nA,2024-01-15,2024-01-15T06:00\r\n", 0, 0, 6, 0},
        // what the record says itself is kept, even an end before the start
        {Format::Csv, "name,date,due,startHour,endHour\r\nA,2024-01-15,2024-01-15,10,9\r\n", 10, 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ImportResult r = importTasks(c.format, c.text, early);
        ASSERT_EQ(r.tasks.size(), 1u);
        const task& t = r.tasks[0];
        EXPECT_EQ(platform::calendar().startOfDay(t.date), day(2024, 1, 15));
        EXPECT_EQ(platform::calendar().startOfDay(t.due), day(2024, 1, 15));
        EXPECT_EQ(std::vector<std::int64_t>({t.startHour, t.startMin, t.endHour, t.endMin}),
                  std::vector<std::int64_t>({c.startHour, c.startMin, c.endHour, c.endMin}));
    }
    // A day-only due after a start that its own end follows keeps that end.
    const ImportResult r = importTasks(Format::Ics,
                                       "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDTSTART:20240115T143000Z\r\n"
                                       "DUE;VALUE=DATE:20240115\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
                                       blank());
    EXPECT_EQ(r.tasks.at(0).endHour, 17);
}

struct BadInput
{
    Format format;
    // A std::string can carry NUL bytes, but a case that needs them must be built with an explicit
    // length.
    std::string text;
    std::string message; ///< a part of the error
};

class BadInputIsRefused : public ::testing::TestWithParam<BadInput>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

// Passes only if an ImportError is thrown whose text contains the expected part; the wording
// around that part is free to change.
TEST_P(BadInputIsRefused, WithAnErrorNamingTheLineOrRecord)
{
    TaskManager store;
    try {
        importTasks(GetParam().format, GetParam().text, store.blankTask());
        // Reached only when the import did not throw.
        ADD_FAILURE() << "accepted";
    } catch (const ImportError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, BadInputIsRefused,
    ::testing::Values(
        // not the format
        BadInput{Format::Ics, "name,due\r\nA,2024-01-05\r\n", "line 1: not an iCalendar file"},
        BadInput{Format::Csv, "a;b;name\r\n1;2;3\r\n", "line 1: no \"name\" column"},
        BadInput{Format::Csv, "", "line 1: the file is empty"},
        BadInput{Format::Json, "BEGIN:VCALENDAR\r\n", "line 1: not JSON"},
        BadInput{Format::Json, "[{\"name\": \"a\"},\n{\"name\": \"b\"},\n{\"name\":", "line 3: not JSON"},
        BadInput{Format::Json, "[{\"name\": \"a\"}, 7]", "record 2: not an object"},
        BadInput{Format::Json, "{\"name\": \"a\"}", "not a JSON array"},
        BadInput{Format::TodoTxt, std::string("ok\n\0\1\2 binary\n", 15), "line 2: a NUL byte"},
        // not UTF-8
        BadInput{Format::Csv, "name\r\nok\r\nbad \xFF\r\n", "line 3: not UTF-8"},
        BadInput{Format::TodoTxt, "a\nb\n\xC3(", "line 3: not UTF-8"},
        BadInput{Format::Ics, "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:\xE2\x82\r\n", "line 3: not UTF-8"},
        BadInput{Format::Json, "[\n{\"name\": \"\xED\xA0\x80\"}]", "line 2: not UTF-8"},
        // a required field missing
        BadInput{Format::Json, "[{\"name\": \"a\"},\n {\"desc\": \"x\"}]", "record 2: \"name\" is missing"},
        BadInput{Format::Csv, "desc,due\r\nx,2024-01-05\r\n", "no \"name\" column"},
        // values that cannot be read
        BadInput{Format::Csv, "name,due\r\nA,2024-01-05\r\nB,next week\r\n", "line 3, column \"due\""},
        BadInput{Format::Csv, "Name,Red\r\nA,2\r\n", "line 2, column \"Red\""},
        BadInput{Format::Csv, "name,status\r\n\"two\nlines\",1\r\nB,open\r\n", "line 4, column \"status\""},
        BadInput{Format::Csv, "name\r\nA\r\n\"never closed\r\n", "line 3: a quoted field is not closed"},
        BadInput{Format::Csv, "name,due\r\na,2024-01-05,extra\r\n", "line 2: 3 fields"},
        BadInput{Format::Json, "[{\"name\": \"a\", \"key\": \"K9\", \"status\": \"open\"}]",
                 "record 1 (key K9): \"status\" must be a whole number"},
        BadInput{Format::Json, "[{\"name\": \"a\", \"due\": \"05/01/2024\"}]", "record 1: cannot read the date"},
        BadInput{Format::Json, "[{\"name\": \"a\", \"color\": {\"red\": 1.5}}]", "\"color\".\"red\" must be a number"},
        BadInput{Format::Json, "[{\"name\": \"a\", \"hidden\": \"yes\"}]", "\"hidden\" must be true or false"},
        BadInput{Format::TodoTxt, "ok\n(A) 2024-02-30 bad day\n", "line 2: the creation day \"2024-02-30\""},
        BadInput{Format::TodoTxt, "x\ntask due:tomorrow\n", "line 2: due:"},
        BadInput{Format::TodoTxt, "task start:8h\n", "line 1: start:8h"},
        BadInput{Format::Ics,
                 "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:u1\r\nDTSTART:tomorrow\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
                 "VTODO 1 (UID u1)"}));

// Every format and the pull share one range: a day that does not exist, or one outside the years 1
// to 9999, is refused naming where it stands, never stored as a task nobody can reach.
INSTANTIATE_TEST_SUITE_P(
    DatesOutOfRange, BadInputIsRefused,
    ::testing::Values(BadInput{Format::Ics,
                               "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:u1\r\nDUE:29424853T170000Z\r\nEND:VTODO\r\n"
                               "END:VCALENDAR\r\n",
                               "line 2, VTODO 1 (UID u1): DUE \"29424853T170000Z\" is not a day"},
                      BadInput{Format::Ics,
                               "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDTSTART:20241399T000000Z\r\nEND:VTODO\r\n"
                               "END:VCALENDAR\r\n",
                               "VTODO 1: DTSTART"},
                      BadInput{Format::Ics,
                               "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE;VALUE=DATE:20240230\r\nEND:VTODO\r\n"
                               "END:VCALENDAR\r\n",
                               "VTODO 1: DUE"},
                      BadInput{Format::Ics,
                               "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:00001231T120000\r\nEND:VTODO\r\n"
                               "END:VCALENDAR\r\n",
                               "VTODO 1: DUE"},
                      BadInput{Format::Ics,
                               "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:20240101T250000Z\r\nEND:VTODO\r\n"
                               "END:VCALENDAR\r\n",
                               "VTODO 1: DUE"},
                      BadInput{Format::Csv, "name,due\r\nA,2024-01-05\r\nB,2024-13-01\r\n", "line 3, column \"due\""},
                      BadInput{Format::Csv, "name,date\r\nA,2024-02-30T10:00\r\n", "line 2, column \"date\""},
                      BadInput{Format::Csv, "name,date\r\nA,0000-01-05\r\n", "line 2, column \"date\""},
                      BadInput{Format::Json, "[{\"name\": \"a\"},\n {\"name\": \"b\", \"due\": \"2024-01-99\"}]",
                               "record 2: cannot read the date"},
                      BadInput{Format::Json, "[{\"name\": \"a\", \"date\": \"0000-12-31T08:00:00\"}]",
                               "record 1: cannot read the date"},
                      BadInput{Format::TodoTxt, "ok\ntask due:2024-13-01\n", "line 2: due:"},
                      BadInput{Format::TodoTxt, "0000-01-01 task\n", "line 1: the creation day \"0000-01-01\""},
                      // the last day of either end, which the task list would write back as another day
                      BadInput{Format::Json, "[{\"name\": \"a\", \"due\": \"9999-12-31T23:00:00\"}]",
                               "record 1: cannot read the date"},
                      BadInput{Format::Csv, "name,date\r\nA,0001-01-01\r\n", "line 2, column \"date\""}));

// Provides a reset environment whose home folder holds the files to import.
class ImportInput : public ::testing::Test
{
protected:
    void SetUp() override { env = &tamsel::testing::resetEnvironment(); }
    tamsel::testing::Environment* env = nullptr;
};

TEST_F(ImportInput, AHugeFileIsRefusedWithoutBeingRead)
{
    const fs::path huge = env->home / "huge.csv";
    // A valid header leaves the size as the one reason to refuse the file.
    tamsel::testing::writeBytes(huge, "name\r\n");
    fs::resize_file(huge, std::uintmax_t(1) << 30); // a sparse gigabyte
    const auto started = std::chrono::steady_clock::now();
    try {
        readImportFile(huge);
        ADD_FAILURE() << "read";
    } catch (const ImportError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than 256 MB"), std::string::npos) << e.what();
    }
    // The time limit is what shows that the size was looked up first: reading a gigabyte only to
    // reject it would be expected to take longer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(ImportInput, AStreamIsReadInPiecesUpToTheLimit)
{
    std::istringstream small(std::string(100, 'x'));
    // The limit is inclusive: 100 bytes pass a limit of 100.
    EXPECT_EQ(readImportStream(small, 100).size(), 100u);
    std::istringstream large(std::string(200000, 'x'));
    // The stream holds twice its limit of 100000. A general stream does not tell its length
    // beforehand, so the limit has to be checked while the data comes in.
    EXPECT_THROW(readImportStream(large, 100000), ImportError);
}

TEST_F(ImportInput, OnlyRegularFilesAreRead)
{
    // A folder and a missing file must both surface as ImportError, the one type that these
    // callers catch.
    EXPECT_THROW(readImportFile(env->home), ImportError);
    EXPECT_THROW(readImportFile(env->home / "missing.ics"), ImportError);
}

TEST(FormatNames, ByNameAndByExtension)
{
    // Names are matched without regard to case, and an unknown one gives nullopt instead of an
    // exception.
    EXPECT_EQ(formatFromName("ICS"), Format::Ics);
    EXPECT_EQ(formatFromName("todo.txt"), Format::TodoTxt);
    EXPECT_EQ(formatFromName("xml"), std::nullopt);
    EXPECT_EQ(formatFromPath("/a/tasks.CSV"), Format::Csv);
    EXPECT_EQ(formatFromPath("todo.txt"), Format::TodoTxt);
    // A format can have more than one extension; a path without any gives nullopt.
    EXPECT_EQ(formatFromPath("calendar.ical"), Format::Ics);
    EXPECT_EQ(formatFromPath("list"), std::nullopt);
    // Every name that formatName gives must be understood by formatFromName. A format added to the
    // enum has to be added to this list too, or it goes unchecked.
    for (Format f : {Format::Ics, Format::Csv, Format::Json, Format::TodoTxt})
        EXPECT_EQ(formatFromName(formatName(f)), f);
}

} // namespace
} // namespace tamsel::interchange
