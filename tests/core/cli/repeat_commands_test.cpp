/*
 * Runs the command line program on repeating tasks and checks the task list together with the file
 * of repeat rules. The two are separate files: the list is the one passed with --file, while the
 * rules are read back from their default path, so each test looks at both. Closing or deleting an
 * occurrence moves a series on, and an undo must bring back list and rule together. Later tests
 * cover rules set by an edit, a damaged rules file, and rules carried through export and import.
 * Each test starts from a reset environment, because the rules file is shared by whatever runs in
 * the same home.
 */
#include "core/cli/cli_runner.h"
#include "model/rule_file.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tamsel::testing {
namespace {

namespace fs = std::filesystem;

class RepeatCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetEnvironment();
        file = environment().documents / "tasks.txt";
    }

    // Puts --file in front of the command, so each call works on this test's list. The rules file
    // has no such option here and is found at its default path.
    CliResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--file", file.string()});
        return runCli(args);
    }

    /// Adds the weekly visit and returns its key.
    std::string addVisit(const std::string& repeat)
    {
        // 2024-01-01 is a Monday and the task is due one day later, which gives the tests a gap
        // between start and due that must survive each move.
        const CliResult added = run({"add", "--name", "Visit Acme", "--date", "2024-01-01", "--due", "2024-01-02",
                                     "--start", "09:00", "--repeat", repeat});
        EXPECT_EQ(added.status, 0) << added.err;
        // at(0) throws when nothing was printed, so a failed add ends the test instead of handing
        // on an empty key.
        return outputLines(added.out).at(0);
    }

    /// Every task as list --json prints it.
    nlohmann::json everything() { return nlohmann::json::parse(run({"list", "--view", "6", "--json"}).out); }

    // Loads the rules from disk at each call, so it sees what the last command wrote. A key
    // without a rule gives "", and a missing rules file still counts as loaded, as the delete test
    // relies on.
    std::string ruleOf(const std::string& key)
    {
        RuleFile rules;
        EXPECT_TRUE(rules.load());
        return rules.rule(key);
    }

    fs::path file;
};

TEST_F(RepeatCommandsTest, CloseMovesTheSeriesOnAndKeepsAClosedCopyUndoneWhole)
{
    // COUNT=2 allows two occurrences: the first close moves the series from 1 to 8 January and the
    // second one ends it.
    const std::string key = addVisit("FREQ=WEEKLY;COUNT=2");
    const std::string before = readBytes(file);
    ASSERT_EQ(run({"close", key}).status, 0);

    nlohmann::json tasks = everything();
    ASSERT_EQ(tasks.size(), 2u);
    // The closed copy of the occurrence done, with a new key and no rule, then the series moved on.
    EXPECT_NE(tasks[0]["key"], key);
    // The copy comes first because the list is in start date order: it stays on 1 January while
    // the series is now on the 8th.
    EXPECT_EQ(tasks[0]["date"], "2024-01-01T00:00:00");
    EXPECT_EQ(tasks[0]["status"], 1);
    EXPECT_FALSE(tasks[0].contains("repeat"));
    EXPECT_EQ(tasks[1]["key"], key);
    EXPECT_EQ(tasks[1]["date"], "2024-01-08T00:00:00");
    // The due date moves by the same seven days, from the 2nd to the 9th. Only the first ten
    // characters are compared, the day without its time.
    EXPECT_EQ(tasks[1]["due"].get<std::string>().substr(0, 10), "2024-01-09");
    EXPECT_EQ(tasks[1]["status"], 0);
    // The finished occurrence is taken off the count, so 2 becomes 1.
    EXPECT_EQ(tasks[1]["repeat"], "FREQ=WEEKLY;COUNT=1");

    // One undo takes back the copy, the dates and the rule.
    ASSERT_EQ(run({"undo"}).status, 0);
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(ruleOf(key), "FREQ=WEEKLY;COUNT=2");

    // After the last occurrence the task itself closes and no longer repeats.
    ASSERT_EQ(run({"close", key}).status, 0);
    // The first of these two closes repeats the move that was undone; the second meets COUNT=1, so
    // it closes the task where it stands and makes no further copy. Two tasks therefore remain,
    // not three.
    ASSERT_EQ(run({"close", key}).status, 0);
    tasks = everything();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1]["key"], key);
    EXPECT_EQ(tasks[1]["status"], 1);
    EXPECT_EQ(tasks[1]["date"], "2024-01-08T00:00:00");
    EXPECT_EQ(ruleOf(key), "");
    EXPECT_EQ(run({"close", key}).err, "tamsel-cli close: Task already closed\n");
}

TEST_F(RepeatCommandsTest, DeleteTakesTheSeriesOrOneOccurrence)
{
    // The short form is stored as a standard rule. From Monday 1 January the next day in it is
    // Thursday the 4th, so dropping one occurrence moves the task there and, unlike a close,
    // leaves no copy.
    const std::string key = addVisit("weekly:mon,thu");
    ASSERT_EQ(run({"delete", key, "--occurrence"}).status, 0);
    nlohmann::json tasks = everything();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]["date"], "2024-01-04T00:00:00");
    EXPECT_EQ(tasks[0]["repeat"], "FREQ=WEEKLY;BYDAY=MO,TH");

    ASSERT_EQ(run({"delete", key}).status, 0);
    EXPECT_EQ(everything().size(), 0u);
    EXPECT_EQ(ruleOf(key), "");
    // With its last rule gone the rules file is removed rather than left empty. The undo that
    // follows has to create it again.
    EXPECT_FALSE(fs::exists(RuleFile::defaultPath()));
    ASSERT_EQ(run({"undo"}).status, 0);
    EXPECT_EQ(ruleOf(key), "FREQ=WEEKLY;BYDAY=MO,TH");
}

TEST_F(RepeatCommandsTest, EditSetsAndClearsTheRuleAndRefusesABadOne)
{
    ASSERT_EQ(run({"add", "--name", "Plain", "--key", "P"}).status, 0);
    ASSERT_EQ(run({"edit", "P", "--repeat", "monthly"}).status, 0);
    EXPECT_EQ(ruleOf("P"), "FREQ=MONTHLY");
    EXPECT_NE(run({"share", "P"}).out.find("Repeats: Every month (RRULE:FREQ=MONTHLY)\n"), std::string::npos);

    const std::string list = readBytes(file);
    // FORTNIGHTLY is no frequency of the iCalendar standard. The status is 2, as for a wrong
    // command line, and both the old rule and the list keep their contents.
    const CliResult bad = run({"edit", "P", "--repeat", "FREQ=FORTNIGHTLY"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("is no repeat rule"), std::string::npos) << bad.err;
    EXPECT_EQ(ruleOf("P"), "FREQ=MONTHLY");
    EXPECT_EQ(readBytes(file), list);

    ASSERT_EQ(run({"edit", "P", "--repeat", "none"}).status, 0);
    EXPECT_EQ(ruleOf("P"), "");
}

TEST_F(RepeatCommandsTest, ADamagedRulesFileRefusesTheCloseAndIsKept)
{
    const std::string key = addVisit("daily");
    // The rules file damaged behind the program's back: nothing is written over it.
    writeBytes(RuleFile::defaultPath(), "{not json");
    // Taken after the damage, so the comparison below covers the close alone. Without a readable
    // rule the close cannot tell whether to move the task or to end it.
    const std::string list = readBytes(file);
    const CliResult closed = run({"close", key});
    EXPECT_NE(closed.status, 0);
    EXPECT_NE(closed.err.find("repeat rules"), std::string::npos) << closed.err;
    EXPECT_EQ(readBytes(file), list);
    EXPECT_EQ(readBytes(RuleFile::defaultPath()), "{not json");
}

TEST_F(RepeatCommandsTest, TheRuleTravelsThroughICalendarAndJson)
{
    for (const char* format : {"ics", "json"}) {
        SCOPED_TRACE(format);
        // The second format starts from a clean home, and the path is set again because the
        // environment was reset.
        resetEnvironment();
        file = environment().documents / "tasks.txt";
        const std::string key = addVisit("FREQ=MONTHLY;BYDAY=2TU;COUNT=4");
        const fs::path exported = environment().home / (std::string("out.") + format);
        ASSERT_EQ(run({"export", "--output", exported.string()}).status, 0);
        const std::string written = readBytes(exported);
        // The rule was given as BYDAY then COUNT and is written as COUNT then BYDAY. The line
        // breaks in the calendar text make sure that the RRULE line holds nothing else.
        EXPECT_NE(written.find(std::string(format) == "ics" ? "\r\nRRULE:FREQ=MONTHLY;COUNT=4;BYDAY=2TU\r\n"
                                                            : "\"repeat\": \"FREQ=MONTHLY;COUNT=4;BYDAY=2TU\""),
                  std::string::npos)
            << written;

        // Into an empty list and no rules: the series comes back with its rule.
        fs::remove(file);
        // Both files have to go: a rule left here would make the check after the import pass even
        // if the import had dropped it.
        fs::remove(RuleFile::defaultPath());
        const CliResult imported = run({"import", exported.string()});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(ruleOf(key), "FREQ=MONTHLY;COUNT=4;BYDAY=2TU");
        EXPECT_EQ(imported.err, "");
        // One undo takes back the imported rule as well as the task.
        ASSERT_EQ(run({"undo"}).status, 0);
        EXPECT_EQ(ruleOf(key), "");
    }
}

TEST_F(RepeatCommandsTest, AnImportedRuleThatIsNoRuleIsWarnedOfAndLeftOut)
{
    const fs::path peer = environment().home / "peer.ics";
    // Two tasks from another program, one with a valid rule and one whose frequency does not
    // exist. Each UID becomes the task's key, which is how the rules are looked up below.
    writeBytes(peer, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\n"
                     "BEGIN:VTODO\r\nUID:peer-1\r\nSUMMARY:Water plants\r\nDTSTART;VALUE=DATE:20240108\r\n"
                     "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:VTODO\r\n"
                     "BEGIN:VTODO\r\nUID:peer-2\r\nSUMMARY:Odd one\r\nRRULE:FREQ=SOMETIMES\r\nEND:VTODO\r\n"
                     "END:VCALENDAR\r\n");
    const CliResult imported = run({"import", peer.string()});
    // A bad rule costs a warning, not the import: the status stays 0 and the task is named on
    // standard error.
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(ruleOf("peer-1"), "FREQ=WEEKLY;BYDAY=MO");
    EXPECT_EQ(ruleOf("peer-2"), "");
    EXPECT_NE(imported.err.find("the repeat rule of \"Odd one\" is passed over"), std::string::npos) << imported.err;
}

} // namespace
} // namespace tamsel::testing
