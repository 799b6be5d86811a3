// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cli/cli_runner.h"
#include "platform/services.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace tamsel::testing {
namespace {

namespace fs = std::filesystem;

// A task list as the program writes it, in start-date order (as every command leaves it): a plain
// task, a closed and hidden one with a colour whose inversion is not exact and texts that need
// quoting, and one with an empty client and numbers beyond the form's.
const std::string kList = "12/31/23|+tag @ctx key:v|desc: with \\ back_slash|1.0|1.0|1.0|1.0|2/29/24|2|7|Waiting|"
                          "Someday|KEY-3|false|25|-5|0|600||Bo^"
                          "1/5/24|Call back|Ring the client|0.2|0.4|1.0|0.5|1/9/24|0|2|Open|High|"
                          "5A1B0C3D-0000-4000-8000-00000000000A|false|9|30|12|15|Acme|Dana^"
                          "1/6/24|Quote \"this\", please|line one\nline two\r\nthree|0.2627450980392157|0.0|1.0|1.0|"
                          "1/6/24|1|0|Closed|Low|KEY-2|true|0|0|23|59|Acme Corp_West|Ann Lee^";

// Checks export and import of task lists by running the real tamsel-cli on files in the test
// environment. kList is the reference: SetUp writes it to the list file, and most tests compare
// bytes with it to show that a round trip loses nothing or that a refused or dry run changed
// nothing. run() puts the list's path in front of the command, so a test can choose between the
// prepared list and a fresh one. The last test kills imports part way and accepts only the
// complete old or the complete new list.
class InterchangeCommandsTest : public ::testing::Test
{
protected:
    // The reset comes first because the list's path is taken from the environment it returns.
    void SetUp() override
    {
        env = &resetEnvironment();
        list = env->documents / "tasks.txt";
        writeBytes(list, kList);
    }

    // `args` is a copy, so the caller's vector stays as it was. {"import", "a.csv"} becomes
    // --file, the path, import, a.csv.
    CliResult run(const fs::path& file, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--file", file.string()});
        return runCli(args);
    }

    // Points to the environment that resetEnvironment() returns by reference; the fixture does not
    // own it.
    Environment* env = nullptr;
    fs::path list;
};

TEST_F(InterchangeCommandsTest, EveryFormatRoundTripsTheListByteForByte)
{
    // No --format is given in this test, so the program has to take the format from each file's
    // extension, for writing and for reading.
    for (const char* ext : {"ics", "csv", "json", "txt"}) {
        SCOPED_TRACE(ext);
        const fs::path exported = env->home / (std::string("tasks.") + ext);
        const CliResult out = run(list, {"export", "--output", exported.string()});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.out, "Exported 3 tasks to " + exported.string() + "\n");

        // This file does not exist yet: import begins with no list and creates it, which is why
        // all three tasks count as added.
        const fs::path fresh = env->home / (std::string("fresh-") + ext + ".txt");
        const CliResult in = run(fresh, {"import", exported.string()});
        ASSERT_EQ(in.status, 0) << in.err;
        EXPECT_EQ(in.out, "Imported 3 tasks: 3 added, 0 updated\n");
        // Equal bytes mean that the keys, the colour fractions, the mixed line ends in the
        // description and the out-of-range hours all survived the format.
        EXPECT_EQ(readBytes(fresh), kList);

        // Back into the list it came from: all unchanged, the file the same.
        const CliResult again = run(list, {"import", exported.string()});
        ASSERT_EQ(again.status, 0) << again.err;
        // Tasks are matched by key, and those whose fields are all equal are neither added nor
        // updated. The unchanged count is printed here but not in the first import, where it is
        // zero.
        EXPECT_EQ(again.out, "Imported 3 tasks: 0 added, 0 updated, 3 unchanged\n");
        EXPECT_EQ(readBytes(list), kList);
    }
}

TEST_F(InterchangeCommandsTest, ColoursComeBackExactlyInTheDarkAppearance)
{
    // Inverting a colour for the dark appearance and back can change its last digits, so export
    // has to write the stored value and not the one shown on screen.
    platform::settings().setString("AppleInterfaceStyle", "Dark");
    const CliResult out = run(list, {"export", "--format", "csv"});
    ASSERT_EQ(out.status, 0) << out.err;
    // Whole numbers lose their ".0" in the CSV, yet the import must write them back as 0.0 and 1.0
    // for the bytes to match.
    EXPECT_NE(out.out.find(",0.2627450980392157,0,1,1,"), std::string::npos) << out.out; // the stored colour
    const fs::path csv = env->home / "dark.csv";
    writeBytes(csv, out.out);
    const fs::path fresh = env->home / "fresh.txt";
    ASSERT_EQ(run(fresh, {"import", csv.string()}).status, 0);
    EXPECT_EQ(readBytes(fresh), kList);
}

TEST_F(InterchangeCommandsTest, ListJsonOutputImportsAsItIs)
{
    // View 6 has to include the closed and hidden task as well, or the list built from it would
    // lack a row.
    const CliResult listed = run(list, {"list", "--view", "6", "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const fs::path json = env->home / "listed.json";
    writeBytes(json, listed.out);
    const fs::path fresh = env->home / "fresh.txt";
    const CliResult in = run(fresh, {"import", json.string()});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(readBytes(fresh), kList);
}

TEST_F(InterchangeCommandsTest, ExportOfAViewOrASearchToStandardOutput)
{
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> keys; ///< in the order written
    };
    // A search ignores case and also finds longer names, so "ACME" matches the clients "Acme" and
    // "Acme Corp_West". With a view as well, a task must satisfy both. KEY-3 is not hidden, but
    // its status is Waiting, so view 1 leaves it out.
    const Case cases[] = {
        {{"--format", "todotxt"}, {"KEY-3", "5A1B0C3D-0000-4000-8000-00000000000A", "KEY-2"}},
        {{"--format", "todotxt", "--view", "1"}, {"5A1B0C3D-0000-4000-8000-00000000000A"}}, // visible and open
        {{"--format", "todotxt", "--view", "8"}, {"KEY-2"}},                                // closed, hidden ones too
        {{"--format", "todotxt", "--search", "ACME"}, {"5A1B0C3D-0000-4000-8000-00000000000A", "KEY-2"}},
        {{"--format", "todotxt", "--search", "acme", "--view", "0"}, {"5A1B0C3D-0000-4000-8000-00000000000A"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = run(list, args);
        SCOPED_TRACE(r.out);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> keys;
        // " key:" has 5 characters, and the key runs from there to the next blank or line feed.
        // KEY-3's own name contains " key:v"; as no "v" is expected among the keys, the export
        // must write that name so that it cannot be taken for a key.
        for (std::size_t at = r.out.find(" key:"); at != std::string::npos; at = r.out.find(" key:", at + 1))
            keys.push_back(r.out.substr(at + 5, r.out.find_first_of(" \n", at + 5) - at - 5));
        EXPECT_EQ(keys, c.keys);
    }
    EXPECT_EQ(readBytes(list), kList);
}

TEST_F(InterchangeCommandsTest, UsageErrorsNameWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // A path with an unknown extension and "-" for standard input both leave the format open, so
    // the user has to name it.
    const Case cases[] = {
        {{"export"}, "give --format"},
        {{"export", "--format", "xml"}, "--format takes ics, csv, json or todotxt"},
        {{"export", "--output", "tasks.doc"}, "cannot tell the format"},
        {{"export", "--format", "csv", "--view", "12"}, "--view needs a view number"},
        {{"import", "-"}, "give --format"},
        {{"import"}, ""},
    };
    for (const Case& c : cases) {
        const CliResult r = run(list, c.args);
        // Wrong usage gives 2, while unusable input in a correct call gives 1.
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(readBytes(list), kList);
}

TEST_F(InterchangeCommandsTest, DryRunPrintsTheChangesAndWritesNothing)
{
    const fs::path csv = env->home / "changes.csv";
    // The rows cover a changed name, a row without a key, which becomes a new task, and KEY-3 with
    // the name and due day it already has.
    writeBytes(csv, "key,name,due\r\nKEY-2,Quote \"this\" now,2024-01-07\r\n,Brand new,2024-02-01\r\n"
                    "KEY-3,+tag @ctx key:v,2024-02-29\r\n");
    // The bytes alone would not show a rewrite with the same content; the time of the last change
    // does.
    const auto before = fs::last_write_time(list);
    const CliResult r = run(list, {"import", csv.string(), "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The missing columns take the values of a new task (hours: those of the list's last task).
    EXPECT_EQ(r.out, "update\tKEY-2\tQuote \"this\" now\t(date, name, desc, client, teamMember, color, due, "
                     "status, statusName, priorityName, hidden)\n"
                     "add\t(new key)\tBrand new\n"
                     "update\tKEY-3\t+tag @ctx key:v\t(date, desc, client, teamMember, status, priority, statusName, "
                     "priorityName, start, end)\n"
                     "Would import 3 tasks: 1 added, 2 updated\n");
    EXPECT_EQ(readBytes(list), kList);
    EXPECT_EQ(fs::last_write_time(list), before);

    // Without --dry-run the same file does what was printed.
    const CliResult done = run(list, {"import", csv.string()});
    ASSERT_EQ(done.status, 0) << done.err;
    // The counts must be those of the dry run, so that its report can be relied on as a forecast.
    EXPECT_EQ(done.out, "Imported 3 tasks: 1 added, 2 updated\n");
    const CliResult listed = run(list, {"list", "--view", "6"});
    // The tabs on both sides make the name match a whole column.
    EXPECT_NE(listed.out.find("\tQuote \"this\" now\t"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\tBrand new\t"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\tCall back\t"), std::string::npos) << listed.out; // nothing deleted
}

TEST_F(InterchangeCommandsTest, StandardInputWithItsFormat)
{
    // Calls runCli directly because run() has no way to pass standard input.
    CliResult r = runCli({"--file", list.string(), "import", "-", "--format", "todotxt"},
                         "(A) 2024-01-05 From a pipe +Acme due:2024-01-06\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Imported 1 task: 1 added, 0 updated\n");
    r = run(list, {"list", "--search", "pipe"});
    // "+Acme" in the line has become the client, and a task without a team member shows
    // UnAssigned.
    EXPECT_NE(r.out.find("From a pipe\tAcme\tUnAssigned"), std::string::npos) << r.out;
}

TEST_F(InterchangeCommandsTest, BadInputNamesTheLineAndLeavesTheListAsItWas)
{
    struct Case
    {
        const char* file;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"dates.csv", "name,due\r\nok,2024-01-05\r\nlater,someday\r\n", "line 3, column \"due\""},
        {"latin1.txt", "fine\ncaf\xE9\n", "line 2: not UTF-8"},
        {"events.json", "BEGIN:VCALENDAR\r\n", "not JSON"},
        {"noname.json", "[{\"desc\": \"x\"}]", "record 1: \"name\" is missing"},
        {"text.ics", "just some text\n", "not an iCalendar file"},
        {"far.ics",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:far\r\nDUE:29424853T170000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         "VTODO 1 (UID far): DUE \"29424853T170000Z\" is not a day"},
        {"month13.ics",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:m\r\nDTSTART:20241399T000000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         "VTODO 1 (UID m): DTSTART"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path input = env->home / c.file;
        writeBytes(input, c.bytes);
        const CliResult r = run(list, {"import", input.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
        // Checked after each case, so one that did change the list is named by the trace.
        EXPECT_EQ(readBytes(list), kList);
    }

    const fs::path huge = env->home / "huge.csv";
    writeBytes(huge, "name\r\n");
    // Sets the length to 1 GiB, four times the limit, without the test having to write that many
    // bytes itself.
    fs::resize_file(huge, std::uintmax_t(1) << 30);
    const CliResult r = run(list, {"import", huge.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("larger than 256 MB"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(list), kList);
}

TEST_F(InterchangeCommandsTest, AnExtraCsvColumnIsIgnoredWithAWarning)
{
    const fs::path csv = env->home / "extra.csv";
    writeBytes(csv, "Notes,name\r\nwhatever,Extra column task\r\n");
    const CliResult r = run(list, {"import", csv.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The warning goes to standard error, so the report on standard output keeps its usual form
    // and the import still succeeds.
    EXPECT_NE(r.err.find("warning: column \"Notes\" is not a task field and is ignored"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "Imported 1 task: 1 added, 0 updated\n");
}

TEST_F(InterchangeCommandsTest, PropertiesOfNewerStandardsAreCarriedAndUnreadableLinesCounted)
{
    const fs::path ics = env->home / "peer.ics";
    writeBytes(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:peer-1\r\nSUMMARY:From a peer\r\n"
                    "CONCEPT:https://example.org/c\r\nREFID:r1\r\nLINK;LINKREL=related:https://example.org/l\r\n"
                    "STYLED-DESCRIPTION;FMTTYPE=text/html:<b>x</b>\r\nFOO:bar\r\nnot a property\r\nEND:VTODO\r\n"
                    "END:VCALENDAR\r\n");
    const CliResult r = run(list, {"import", ics.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the line without a colon is counted as passed over; the unknown properties are not.
    EXPECT_EQ(r.out, "Imported 1 task: 1 added, 0 updated (1 line passed over, as it cannot be read)\n");
    EXPECT_NE(r.err.find("warning: line 11: not an iCalendar property"), std::string::npos) << r.err;
    EXPECT_NE(readBytes(list).find("|From a peer|"), std::string::npos);
}

TEST_F(InterchangeCommandsTest, AnImportKilledPartWayLeavesTheOldListOrTheNew)
{
    // A large import, with keys so that the list it gives is always the same.
    std::string csv = "key,name,desc,date,due\r\n";
    // Gives more than four megabytes of input, so that the import runs long enough for a kill to
    // land inside it.
    for (int i = 0; i < 40000; ++i)
        csv += "K" + std::to_string(i) + ",Imported task " + std::to_string(i) +
               ",a description long enough to make the list file grow well beyond a page,2024-01-05,2024-01-09\r\n";
    const fs::path input = env->home / "big.csv";
    writeBytes(input, csv);

    // One import that is left to finish supplies the bytes of the new list to compare with.
    const fs::path complete = env->home / "complete.txt";
    writeBytes(complete, kList);
    ASSERT_EQ(run(complete, {"import", input.string()}).status, 0);
    const std::string after = readBytes(complete);
    // If both lists were equal, the check in the loop could not tell an old list from a new one.
    ASSERT_NE(after, kList);

    int killedBeforeTheEnd = 0;
    // The delays are spread out so that kills land in different stages of the import, on slow
    // machines and on fast ones.
    for (int delayMs : {2, 10, 30, 60, 100, 150, 250, 400}) {
        // An earlier round may have finished its import, so each round starts from the old list
        // again.
        writeBytes(list, kList);
        const pid_t pid = startProgram(TAMSEL_CLI_PATH, {"--file", list.string(), "import", input.string()});
        // This must hold before the kill: kill() with -1 would signal every process the user may
        // signal, and with 0 the test's own process group.
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        // Waiting makes sure that the process is gone before the list is read. Until then its id
        // cannot be given to another process, so the kill is harmless even if the import had
        // already ended.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // False when the import ended by itself before the signal, in which case the list should
        // be the new one.
        if (WIFSIGNALED(status))
            ++killedBeforeTheEnd;
        const std::string now = readBytes(list);
        // SIGKILL gives the program no chance to clean up, so anything between the two states,
        // such as a shortened file, would be found here.
        EXPECT_TRUE(now == kList || now == after) << "after " << delayMs << " ms: " << now.size() << " bytes";
    }
    EXPECT_GT(killedBeforeTheEnd, 0); // at least one kill landed while the import ran
}

} // namespace
} // namespace tamsel::testing
