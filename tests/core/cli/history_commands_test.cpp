// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cli/cli_runner.h"
#include "model/change.h"
#include "model/change_writer.h"
#include "model/journal.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace tamsel::testing {
namespace {

namespace fs = std::filesystem;

// Only the key, the name and the date vary. The other fields have to be spelled as the program
// writes them, because the tests expect an undone list to equal these bytes.
std::string row(const std::string& key, const std::string& name, const std::string& date)
{
    return date + "|" + name + "||1.0|1.0|1.0|1.0|1/9/24|0|0|Open|Normal|" + key +
           "|false|8|0|17|0|UnAssigned|UnAssigned^";
}

const std::string kList = row("A", "Call plumber", "1/5/24") + row("B", "Buy milk", "1/6/24");

/// The tab-separated cells of a history line after the time: program, what, keys.
std::string withoutTime(const std::string& line)
{
    // A line without a tab comes back whole, since npos + 1 wraps round to 0.
    return line.substr(line.find('\t') + 1);
}

// Starts each test with a reset environment, and so without earlier history, and with a list of
// two open tasks, A and B.
class HistoryCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetEnvironment();
        file = environment().documents / "tasks.txt";
        writeBytes(file, kList);
    }

    CliResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--file", file.string()});
        return runCli(args);
    }

    /// A change made the way the window makes it: its own store, writer and program name.
    void windowCloses(const std::string& key)
    {
        // The store and the file are declared before the writer because the writer's reload
        // function refers to both, so they must outlive it.
        TaskManager store;
        TaskFile taskFile(file);
        taskFile.loadTaskFile(taskFile.readTaskFile(), store);
        ChangeWriter writer(taskFile, store, "tamsel", [&] { return taskFile.reloadTaskFile(store); });
        // The key must be in the list, since the result of findTask is used directly as an index.
        // A failure here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(
            writer.commit(changes::close(store, taskFile, static_cast<std::size_t>(store.findTask(key)))).written());
    }

    fs::path file;
};

TEST_F(HistoryCommandsTest, UndoTakesBackTheLatestChangeWhicheverProgramMadeIt)
{
    ASSERT_EQ(run({"edit", "B", "--name", "Buy oat milk"}).status, 0);
    // The state between the two changes is kept because the first undo must return to it, and only
    // the second to kList.
    const std::string edited = readBytes(file);
    windowCloses("A");

    CliResult r = run({"undo"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Undid Close \u201CCall plumber\u201D\n");
    EXPECT_EQ(readBytes(file), edited);

    r = run({"undo"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Undid Edit \u201CBuy milk\u201D\n");
    EXPECT_EQ(readBytes(file), kList);

    r = run({"history"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got;
    for (const std::string& line : outputLines(r.out))
        got.push_back(withoutTime(line));
    // The newest entry comes first. An undo adds an entry of its own and marks the old one as
    // undone, and titles keep the name the task had before the edit.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "tamsel-cli\tUndo Edit \u201CBuy milk\u201D\tB",
                       "tamsel-cli\tUndo Close \u201CCall plumber\u201D\tA",
                       "tamsel\tClose \u201CCall plumber\u201D (undone)\tA",
                       "tamsel-cli\tEdit \u201CBuy milk\u201D (undone)\tB",
                   }));

    // Both changes are already undone, and the undo entries do not count as changes to take back,
    // so nothing is left.
    r = run({"undo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nothing to undo"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(file), kList);
}

TEST_F(HistoryCommandsTest, UndoIsRefusedWhenTheListWasChangedWithoutTheJournal)
{
    ASSERT_EQ(run({"close", "A"}).status, 0);
    // An editor that knows nothing of the journal renames the closed task.
    std::string text = readBytes(file);
    text.replace(text.find("Call plumber"), 12, "Call the plumber");
    writeBytes(file, text);
    const std::string journal = readBytes(environment().dataDir / "journal.jsonl");

    const CliResult r = run({"undo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tamsel-cli undo: the last change was not recorded; nothing was undone\n");
    EXPECT_EQ(readBytes(file), text);
    EXPECT_EQ(readBytes(environment().dataDir / "journal.jsonl"), journal);
}

TEST_F(HistoryCommandsTest, UndoIsRefusedWhenATaskChangedSince)
{
    // The window's own undo of an older change, after a later one to the same task.
    TaskManager store;
    TaskFile taskFile(file);
    taskFile.loadTaskFile(taskFile.readTaskFile(), store);
    ChangeWriter writer(taskFile, store, "tamsel", [&] { return taskFile.reloadTaskFile(store); });
    const Change close = changes::close(store, taskFile, static_cast<std::size_t>(store.findTask("A")));
    ASSERT_TRUE(writer.commit(close).written());
    ASSERT_EQ(run({"edit", "A", "--desc", "after the close"}).status, 0);
    const std::string edited = readBytes(file);

    const ChangeWriter::Outcome outcome = writer.commit(close.inverse());
    EXPECT_EQ(outcome.status, ChangeWriter::Status::Refused);
    EXPECT_EQ(outcome.why, "\u201CCall plumber\u201D has changed since");
    EXPECT_EQ(readBytes(file), edited);
    // The command line takes back the latest change instead.
    const CliResult r = run({"undo"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Undid Edit \u201CCall plumber\u201D\n");
}

// A command killed between two steps of its write, at each of the places between them: afterwards
// undo takes back the change the list holds (the killed one when it reached the list, the one
// before otherwise) and the history holds only changes that were made.
struct CrashCase
{
    const char* name;
    std::vector<std::string> command;
    bool wholeList = false; ///< the list is loaded whole (its row-form note removed first)
    std::string input{};
};

class CrashPointTest : public HistoryCommandsTest, public ::testing::WithParamInterface<CrashCase>
{
protected:
    struct State
    {
        std::string list;
        std::vector<std::string> history; ///< program and what, newest first
        bool operator==(const State&) const = default;
    };

    /// Two changes, then the case's command (killed at `point` unless it is null).
    std::string prepareAndRun(const char* point, CliResult* result)
    {
        resetEnvironment();
        file = environment().documents / "tasks.txt";
        writeBytes(file, kList);
        EXPECT_EQ(run({"edit", "B", "--name", "Buy oat milk"}).status, 0);
        EXPECT_EQ(run({"close", "A"}).status, 0);
        const std::string before = readBytes(file);
        if (GetParam().wholeList)
            fs::remove(environment().dataDir / "task-list-form");
        if (point)
            ::setenv("TAMSEL_CRASH_AT", point, 1);
        ::setenv("TAMSEL_TRACE", "1", 1);
        std::vector<std::string> args{"--file", file.string()};
        args.insert(args.end(), GetParam().command.begin(), GetParam().command.end());
        *result = runCli(args, GetParam().input);
        ::unsetenv("TAMSEL_TRACE");
        ::unsetenv("TAMSEL_CRASH_AT");
        // The path the case names is the one taken.
        EXPECT_EQ(result->err.find("Changing the one row of") == std::string::npos, GetParam().wholeList);
        return before;
    }

    /// Undo, then the list and the history.
    State undoAndLook()
    {
        const CliResult undone = run({"undo"});
        EXPECT_EQ(undone.status, 0) << undone.err;
        State s{readBytes(file), {}};
        for (const std::string& line : outputLines(run({"history"}).out)) {
            const std::string cells = withoutTime(line);
            s.history.push_back(cells.substr(0, cells.rfind('\t')));
        }
        return s;
    }
};

TEST_P(CrashPointTest, UndoAndHistoryAreRightAfterAKillAtEachStep)
{
    // What is right: the command made and undone, or never made and the change before undone.
    CliResult r;
    prepareAndRun(nullptr, &r);
    ASSERT_EQ(r.status, 0) << r.err;
    const State made = undoAndLook();
    resetEnvironment();
    file = environment().documents / "tasks.txt";
    writeBytes(file, kList);
    ASSERT_EQ(run({"edit", "B", "--name", "Buy oat milk"}).status, 0);
    ASSERT_EQ(run({"close", "A"}).status, 0);
    const State notMade = undoAndLook();

    // In the order the steps come; the list takes its new version at the rename.
    const struct
    {
        const char* point;
        bool reachesTheList;
    } points[] = {
        {"list-flushed", false}, {"journal-appended", false}, {"before-rename", false}, {"replaced", true},
        {"noted", true},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.point);
        const std::string before = prepareAndRun(p.point, &r);
        ASSERT_EQ(r.status, -1) << "not killed: " << r.out << r.err;
        EXPECT_EQ(readBytes(file) != before, p.reachesTheList);
        EXPECT_EQ(undoAndLook(), p.reachesTheList ? made : notMade);
    }
}

const std::string kImport = [] {
    // More tasks than a journal entry keeps whole.
    std::string json = "[";
    for (int i = 0; i < 20; ++i)
        json +=
            std::string(i ? "," : "") + R"({"name": "Imported )" + std::to_string(i) + R"(", "date": "2024-02-01"})";
    return json + "]";
}();

INSTANTIATE_TEST_SUITE_P(
    Commands, CrashPointTest,
    ::testing::Values(CrashCase{"AddOfOneRow", {"add", "--key", "Q7", "--name", "New", "--date", "2024-01-07"}},
                      CrashCase{"AddToTheWholeList", {"add", "--key", "Q7", "--name", "New"}, true},
                      CrashCase{"EditOfOneRow", {"edit", "B", "--name", "Buy soy milk"}},
                      CrashCase{"EditOfTheWholeList", {"edit", "B", "--name", "Buy soy milk"}, true},
                      CrashCase{"Import", {"import", "-", "--format", "json"}, true, kImport},
                      CrashCase{"Undo", {"undo"}, true}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

TEST_F(HistoryCommandsTest, ALineCutShortSwallowsNoLaterEntry)
{
    ASSERT_EQ(run({"add", "--key", "N1", "--name", "First"}).status, 0);
    ASSERT_EQ(run({"add", "--key", "N2", "--name", "Second"}).status, 0);
    const fs::path journal = environment().dataDir / "journal.jsonl";
    fs::resize_file(journal, fs::file_size(journal) - 40);
    ASSERT_EQ(run({"add", "--key", "N3", "--name", "Third"}).status, 0);

    CliResult r = run({"history"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    for (const std::string& line : outputLines(r.out))
        lines.push_back(withoutTime(line));
    EXPECT_EQ(lines, (std::vector<std::string>{"tamsel-cli\tAdd \u201CThird\u201D\tN3",
                                               "tamsel-cli\tAdd \u201CFirst\u201D\tN1"}));
    r = run({"undo"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Undid Add \u201CThird\u201D\n");
    // The change before it is the one the journal lost: the first add is not taken back instead.
    const std::string list = readBytes(file);
    r = run({"undo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tamsel-cli undo: the last change was not recorded; nothing was undone\n");
    EXPECT_EQ(readBytes(file), list);
    EXPECT_NE(list.find("|N2|"), std::string::npos);
}

TEST_F(HistoryCommandsTest, AJournalThatIsNoFileOrTooLargeIsKeptAsideOnceAndStartedAfresh)
{
    fs::path journal;
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0); }},
        // Far beyond what the journal grows to, without a line feed: never read.
        {"a huge file",
         [&] {
             writeBytes(journal, "{");
             fs::resize_file(journal, 3 * static_cast<std::uintmax_t>(Journal::kMaxBytes));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetEnvironment();
        file = environment().documents / "tasks.txt";
        writeBytes(file, kList);
        journal = environment().dataDir / "journal.jsonl";
        fs::create_directories(journal.parent_path());
        c.make();
        // A command that waited on the pipe would never end: `timeout` ends it.
        const ProgramResult r =
            runProgram("/usr/bin/timeout", {"10", TAMSEL_CLI_PATH, "--file", file.string(), "close", "A"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("it was moved to " + journal.string() + ".unreadable-"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_regular_file(journal));
        // Told once: the next command finds a journal of its own.
        const CliResult next = run({"undo"});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(next.err, "");
        EXPECT_EQ(readBytes(file), kList);
    }
}

TEST_F(HistoryCommandsTest, UnreadableLinesAreMovedAsideAndToldOnce)
{
    ASSERT_EQ(run({"close", "A"}).status, 0);
    const fs::path journal = environment().dataDir / "journal.jsonl";
    // Two lines that are not JSON; an object of a kind a later version may know is kept.
    const std::string later = R"({"id":"L","kind":"later","steps":[]})";
    writeBytes(journal, "not json\n{\"id\": 1\n" + later + "\n" + readBytes(journal));
    CliResult r = run({"history"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(outputLines(r.out).size(), 1u) << r.out;
    EXPECT_NE(r.err.find("held 2 lines that could not be read; moved to"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(readBytes(journal).find(later + "\n"), 0u);
    r = run({"undo"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readBytes(file), kList);
}

TEST_F(HistoryCommandsTest, HistoryIsPerTaskList)
{
    ASSERT_EQ(run({"hide", "A"}).status, 0);
    const fs::path other = environment().documents / "other.txt";
    // Both lists hold the same keys, so a change can be assigned to its list only by the file it
    // was made in.
    writeBytes(other, kList);
    ASSERT_EQ(runCli({"--file", other.string(), "close", "B"}).status, 0);

    const CliResult here = run({"history"});
    ASSERT_EQ(outputLines(here.out).size(), 1u) << here.out;
    EXPECT_EQ(withoutTime(outputLines(here.out)[0]), "tamsel-cli\tHide \u201CCall plumber\u201D\tA");
    // Undo here leaves the other list's change alone.
    ASSERT_EQ(run({"undo"}).status, 0);
    EXPECT_EQ(readBytes(file), kList);
    EXPECT_NE(readBytes(other), kList);
}

} // namespace
} // namespace tamsel::testing
