/*
 * These tests check the history and undo commands, which rely on a journal shared by every program
 * that changes a task list. Changes are made through the command-line program, through a writer in
 * the test process that acts as the window, and by plain file writes that the journal does not
 * see. Each undo is then judged by the bytes of the list file, which must match an earlier state
 * exactly or, after a refusal, stay as they were.
 */
#include "core/cli/cli_runner.h"
#include "model/change.h"
#include "model/change_writer.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sstream>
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

TEST_F(HistoryCommandsTest, UndoIsRefusedWhenTheTaskChangedSince)
{
    ASSERT_EQ(run({"close", "A"}).status, 0);
    // An editor that knows nothing of the journal renames the closed task.
    std::string text = readBytes(file);
    // 12 is the length of "Call plumber", so exactly the old name is replaced and the rest of the
    // row stays as it was.
    text.replace(text.find("Call plumber"), 12, "Call the plumber");
    writeBytes(file, text);
    const std::string journal = readBytes(environment().dataDir / "journal.jsonl");

    const CliResult r = run({"undo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot undo Close \u201CCall plumber\u201D: \u201CCall plumber\u201D has changed since; "
                         "nothing was written"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readBytes(file), text);
    // A refused undo must not be recorded either, so the journal is compared byte for byte as
    // well.
    EXPECT_EQ(readBytes(environment().dataDir / "journal.jsonl"), journal);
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
