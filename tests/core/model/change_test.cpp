// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/change.h"

#include "core/cli/cli_runner.h"
#include "model/change_writer.h"
#include "model/journal.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;
using tamsel::testing::readBytes;
using tamsel::testing::writeBytes;

namespace {

// A row as the program writes it, so that loading and writing give back the same bytes.
std::string row(const std::string& key, const std::string& name, const std::string& date, const std::string& rest)
{
    // Twenty fields, parted by bars and closed by a caret. `rest` supplies the ninth to the
    // twelfth, which is where the fixture varies status and priority, and the flag after the key
    // is true for B alone. The tests compare whole files with this text, so a field spelled
    // differently from the way the writer spells it would fail them even when the change itself
    // was right.
    return date + "|" + name + "|about " + name + "|0.2|0.4|1.0|0.5|1/9/24|" + rest + "|" + key + "|" +
           (key == "B" ? "true" : "false") + "|9|30|12|15|Acme|Dana^";
}

// A and B start on the same day; B is hidden, C closed.
const std::string kFixture =
    row("A", "Alpha", "1/5/24", "0|1|Open|High") + row("B", "Bravo", "1/5/24", "0|0|Open|Low") +
    row("C", "Charlie", "1/6/24", "1|2|Closed|High") + row("D", "Delta", "1/7/24", "0|1|Open|High");

/// One program's view of the task list: its store, file and writer.
struct Program
{
    // The list is read once, at construction. From then on the Program works from its store, so
    // two Programs over one path can disagree with each other and with the file, and several tests
    // set that up on purpose.
    explicit Program(const fs::path& path) : file(path)
    {
        file.loadTaskFile(file.readTaskFile(), store);
        // The callback lets the writer bring the store up to date from the file during a commit.
        // It captures `this`, so a Program has to stay at the address where it was built.
        writer = std::make_unique<ChangeWriter>(file, store, "test", [this] { return file.reloadTaskFile(store); });
    }
    // findTask also makes the task it finds the selected one, so asking for an index moves the
    // selection. The cast checks nothing; callers pass keys they know to be in the list.
    std::size_t indexOf(const std::string& key) { return static_cast<std::size_t>(store.findTask(key)); }

    // Members are destroyed in reverse order, so the writer, declared last, goes while the store
    // and the file it was built on still exist.
    TaskManager store;
    TaskFile file;
    std::unique_ptr<ChangeWriter> writer;
};

class ChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset has to come first: the path is taken from the environment afterwards, and a
        // later test expects exactly one journal entry after its first commit.
        tamsel::testing::resetEnvironment();
        path = tamsel::testing::environment().documents / "tamsellist.txt";
        writeBytes(path, kFixture);
    }

    // Counts the newlines in the journal. Comparing the count before and after a refused commit
    // shows that the attempt left no entry behind.
    std::size_t journalLines() const
    {
        const std::string text = readBytes(Journal::defaultPath());
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    fs::path path;
};

// Each case goes through three commits: the change, its inverse by the same program, and the
// change again by a second program that knows it from the journal alone. The bytes after the third
// must equal those after the first, so whatever the journal loses on the way would show here.
TEST_F(ChangeTest, UndoThenRedoOfEveryKindRestoresTheFileByteForByte)
{
    using Make = std::function<Change(Program&)>;
    struct Case
    {
        const char* name;
        // A builder must hand back its change with the store as it was loaded, because the commit
        // applies the steps itself. The helpers in `changes` only describe a change; the two pull
        // cases edit the store directly and have to take that back.
        Make make;
    };
    const Case cases[] = {
        {"add",
         [](Program& p) {
             task t = p.store.blankTask();
             t.name = "Echo";
             return changes::add(t, p.store, p.file);
         }},
        {"edit",
         [](Program& p) {
             task t = p.store.fullList()[p.indexOf("C")];
             // The line break in the description and the fractional colour must survive the file
             // and the journal, so this case tests more than plain one-line text.
             t.name = "Charlie, renamed";
             t.desc = "two\nlines";
             t.color = {0.1, 0.3, 0.7, 1.0};
             t.startHour = 14;
             return changes::edit(p.store, p.file, p.indexOf("C"), t);
         }},
        {"clone", [](Program& p) { return changes::clone(p.store, p.file, p.indexOf("B")); }},
        {"close", [](Program& p) { return changes::close(p.store, p.file, p.indexOf("A")); }},
        {"hide", [](Program& p) { return changes::setHidden(p.store, p.file, p.indexOf("D"), true); }},
        {"unhide", [](Program& p) { return changes::setHidden(p.store, p.file, p.indexOf("B"), false); }},
        // The middle task: undoing puts it back in its place, not at the end.
        {"delete", [](Program& p) { return changes::remove(p.store, p.file, p.indexOf("B")); }},
        {"move", [](Program& p) { return *changes::move(p.store, p.file, p.indexOf("B"), true, nullptr); }},
        {"pull",
         [](Program& p) {
             // As a pull does: several records applied to the store, found against a snapshot.
             const std::vector<task> before = changes::snapshot(p.store);
             // findTask selects the task, and selectedTask, editTask and setHidden then work on
             // that selection, so the order of these calls matters.
             p.store.findTask("A");
             task a = p.store.selectedTask();
             a.name = "Alpha from the cloud";
             p.store.editTask(a);
             p.store.findTask("D");
             p.store.setHidden(true);
             task fresh = p.store.blankTask();
             fresh.key = "CLOUD-NEW";
             fresh.name = "New in the cloud";
             p.store.appendTask(std::move(fresh));
             // The difference is taken between the snapshot and the store as it stands, so it has
             // to come after the last edit and before the store is wound back.
             Change c = changes::difference(ChangeKind::Pull, "", before, p.store, p.file);
             // Winds the store back to the snapshot. Without it the commit would meet tasks that
             // already look as they should afterwards, not as the steps expect to find them.
             applyChange(p.store, p.file, c.inverse());
             return c;
         }},
        {"pull of many records",
         [](Program& p) {
             // Enough steps for the change to find its tasks through a map of keys.
             const std::vector<task> before = changes::snapshot(p.store);
             for (const char* key : {"D", "B", "A", "C"}) {
                 p.store.findTask(key);
                 task t = p.store.selectedTask();
                 t.desc += " (cloud)";
                 p.store.editTask(t);
             }
             for (int i = 0; i < 12; ++i) {
                 task fresh = p.store.blankTask();
                 fresh.key = "CLOUD-" + std::to_string(i);
                 fresh.name = "Cloud task " + std::to_string(i);
                 p.store.appendTask(std::move(fresh));
             }
             Change c = changes::difference(ChangeKind::Pull, "", before, p.store, p.file);
             // One step for each task touched: 4 edited and 12 appended make 16.
             EXPECT_EQ(c.steps.size(), 16u);
             applyChange(p.store, p.file, c.inverse());
             return c;
         }},
    };
    for (const bool dark : {false, true}) {
        // Set before the Program is built, so loading, changing and writing all run under one
        // appearance. The undo must give back the same fixture bytes under both, so the appearance
        // may not find its way into the stored colours.
        platform::settings().setString("AppleInterfaceStyle", dark ? "Dark" : "Light");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " (dark)" : " (light)"));
            writeBytes(path, kFixture);
            // The list starts afresh for each case but the journal does not, which is why its
            // entries are counted from the end below.
            Program p(path);
            const Change change = c.make(p);
            ASSERT_FALSE(change.empty());

            ASSERT_TRUE(p.writer->commit(change).written());
            const std::string changed = readBytes(path);
            // A change that wrote the same bytes would make the comparison after the undo pass
            // without proving anything.
            EXPECT_NE(changed, kFixture);

            const ChangeWriter::Outcome undone = p.writer->commit(change.inverse());
            ASSERT_TRUE(undone.written()) << undone.why;
            EXPECT_EQ(readBytes(path), kFixture);

            // A second program, loading the list afresh, redoes it from the journal's copy.
            const auto entries = Journal().entries();
            // The change and its undo are the last two entries, so the change is at size - 2. With
            // fewer than two entries that unsigned subtraction would wrap round to a huge index.
            ASSERT_GE(entries.size(), 2u);
            const Change& journaled = entries[entries.size() - 2].change;
            EXPECT_EQ(journaled, change);
            // Loaded after the undo, so its tasks are again in the state the journalled steps
            // expect.
            Program other(path);
            ASSERT_TRUE(other.writer->commit(journaled).written());
            EXPECT_EQ(readBytes(path), changed);
        }
    }
}

TEST_F(ChangeTest, ChangeWhoseTaskIsNoLongerAsExpectedIsRefusedAndNothingIsWritten)
{
    Program p(path);
    // This change expects A open and leaves it closed, both with the first description. The edit
    // below leaves A closed with another description, which matches neither side, so the undo and
    // a second close must both be refused.
    const Change close = changes::close(p.store, p.file, p.indexOf("A"));
    ASSERT_TRUE(p.writer->commit(close).written());
    task a = p.store.fullList()[p.indexOf("A")];
    a.desc = "changed after the close";
    ASSERT_TRUE(p.writer->commit(changes::edit(p.store, p.file, p.indexOf("A"), a)).written());
    const std::string bytes = readBytes(path);
    // Taken after the two commits that succeed, so that the loop can tell a refusal from a write
    // by the file's bytes and the journal's length.
    const std::size_t lines = journalLines();

    struct Case
    {
        const char* name;
        Change change;
        const char* why;
    };
    // The add takes a task straight from the list, key included, so it collides with itself; the
    // other two fail on the state of A.
    const Case cases[] = {
        {"undo of a task edited since", close.inverse(), "\u201CAlpha\u201D has changed since"},
        {"a second close", close, "\u201CAlpha\u201D has changed since"},
        {"an add whose key is taken", changes::add(p.store.fullList()[0], p.store, p.file), "is already in the list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangeWriter::Outcome outcome = p.writer->commit(c.change);
        EXPECT_EQ(outcome.status, ChangeWriter::Status::Refused);
        EXPECT_NE(outcome.why.find(c.why), std::string::npos) << outcome.why;
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(journalLines(), lines);
    }
    // A refused change of several steps leaves none of them done.
    Change both = changes::setHidden(p.store, p.file, p.indexOf("D"), true);
    // The step that cannot be done goes last on purpose: hiding D succeeds first, so the store has
    // something to take back when closing A is refused.
    both.steps.push_back(close.steps[0]);
    const std::vector<task> before = changes::snapshot(p.store);
    EXPECT_EQ(p.writer->commit(both).status, ChangeWriter::Status::Refused);
    EXPECT_TRUE(changes::snapshot(p.store) == before);
    // The same for one of many steps, which finds its tasks through a map of keys.
    Change many;
    // Twelve adds that could be made, then the close that cannot: 13 steps, of which the first 12
    // must leave no trace.
    for (int i = 0; i < 12; ++i) {
        task t = p.store.blankTask();
        t.name = "New " + std::to_string(i);
        many.steps.push_back(changes::add(t, p.store, p.file).steps[0]);
    }
    many.steps.push_back(close.steps[0]);
    EXPECT_EQ(p.writer->commit(many).status, ChangeWriter::Status::Refused);
    EXPECT_TRUE(changes::snapshot(p.store) == before);
    EXPECT_EQ(readBytes(path), bytes);
}

// The flag gives the direction: true moves a task towards the front, false towards the end. A move
// swaps neighbours only when both start on the same day, and it is judged when the change is
// built, before a commit.
TEST_F(ChangeTest, MovePastATaskOfAnotherStartDayIsRefusedBeforeItIsMade)
{
    Program p(path);
    std::string why;
    // B (1/5) and C (1/6) are neighbours of different days; A and B share theirs.
    EXPECT_FALSE(changes::move(p.store, p.file, p.indexOf("B"), false, &why));
    EXPECT_NE(why.find("start on different days"), std::string::npos) << why;
    // Cleared so that the empty string expected next shows that the following call gave no reason
    // of its own. Having no neighbour on that side is a plain refusal, unlike a neighbour of
    // another day.
    why.clear();
    EXPECT_FALSE(changes::move(p.store, p.file, p.indexOf("A"), true, &why)) << "first task";
    EXPECT_EQ(why, "");
    EXPECT_TRUE(changes::move(p.store, p.file, p.indexOf("A"), false, &why));
}

TEST_F(ChangeTest, CloneIsPlacedRightAfterItsSourceAndMovesAmongItsNeighbours)
{
    Program p(path);
    // C starts on a day of its own: its copy must not land after D, which starts later.
    const Change clone = changes::clone(p.store, p.file, p.indexOf("C"));
    ASSERT_TRUE(p.writer->commit(clone).written());
    // The copy's key is not known beforehand, so it is read from the change, whose last step holds
    // the copy as it will be in the list.
    const std::string copyKey = clone.steps.back().after->key;
    std::vector<std::string> keys;
    for (const task& t : p.store.fullList())
        keys.push_back(t.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "C", copyKey, "D"}));

    std::string why;
    // The copy and C share the start day 1/6, so the move past C is allowed. It is built here but
    // not committed, so the file still has the copy at index 3 when the second program loads it.
    EXPECT_TRUE(changes::move(p.store, p.file, p.indexOf(copyKey), true, &why)) << why;

    // A second program loading the list sees the copy in the same place.
    Program other(path);
    EXPECT_EQ(other.indexOf(copyKey), 3u);
}

TEST_F(ChangeTest, ListInAMissingFolderNamesTheFolderAndKeepsTheChangeInTheStore)
{
    const fs::path folder = path.parent_path() / "no-such-folder";
    // A Program can be built although its folder is missing; the trouble comes to light at the
    // commit.
    Program p(folder / "tamsellist.txt");
    task t = p.store.blankTask();
    t.name = "Echo";
    const ChangeWriter::Outcome outcome = p.writer->commit(changes::add(t, p.store, p.file));
    EXPECT_FALSE(outcome.written());
    // The reason names the folder and not the list file, since the folder is what the user has to
    // create.
    EXPECT_EQ(outcome.why, "the folder " + folder.string() + " does not exist");
    EXPECT_FALSE(outcome.applied) << "nothing was applied before the lock";
}

// Another program (the real tamsel-cli) changes the list after this one read it and just before it
// writes. The write must keep that program's change, or refuse when its own no longer applies.
TEST_F(ChangeTest, ChangeOfAnotherProgramJustBeforeTheWriteIsKept)
{
    struct Case
    {
        std::vector<std::string> other;
        ChangeWriter::Status status;
    };
    // The first two commands touch tasks other than A, so hiding A still fits and must be written
    // on top of them. The third takes A away, and the change has nothing left to apply to.
    const Case cases[] = {
        {{"edit", "B", "--name", "Bravo, edited elsewhere"}, ChangeWriter::Status::Written},
        {{"close", "D"}, ChangeWriter::Status::Written},
        {{"delete", "A"}, ChangeWriter::Status::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other[0]);
        writeBytes(path, kFixture);
        Program p(path);
        // Built against the store as it was loaded, before the command line program runs, so the
        // change is already out of step with the file when it is committed.
        const Change change = changes::setHidden(p.store, p.file, p.indexOf("A"), true);

        std::vector<std::string> args{"--file", path.string()};
        args.insert(args.end(), c.other.begin(), c.other.end());
        const tamsel::testing::CliResult r = tamsel::testing::runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string theirs = readBytes(path);

        const ChangeWriter::Outcome outcome = p.writer->commit(change);
        EXPECT_EQ(outcome.status, c.status) << outcome.why;
        // Expected in all three cases, the refused one too: the writer notices the newer file and
        // reads it before it judges the change.
        EXPECT_TRUE(outcome.reloaded);
        if (c.status == ChangeWriter::Status::Refused) {
            EXPECT_NE(outcome.why.find("was deleted since"), std::string::npos) << outcome.why;
            // A refusal must leave the other program's bytes as they are, without the stale list
            // of this one written over them.
            EXPECT_EQ(readBytes(path), theirs);
            continue;
        }
        // Their change and this one, both in the file.
        Program after(path);
        // Read through a third Program, so the check is on what reached the file and not on the
        // store of the writer.
        EXPECT_TRUE(after.store.fullList()[after.indexOf("A")].hidden);
        if (c.other[0] == "edit")
            EXPECT_EQ(after.store.fullList()[after.indexOf("B")].name, "Bravo, edited elsewhere");
        else
            EXPECT_EQ(after.store.fullList()[after.indexOf("D")].status, 1);
    }
}

TEST_F(ChangeTest, ListWhoseFileWasRemovedIsWrittenWholeWithTheChange)
{
    Program p(path);
    // With the file gone there is nothing to reload, so the store is the last full copy. All 4
    // tasks must be written from it, not just the one that was closed.
    fs::remove(path);
    const ChangeWriter::Outcome outcome = p.writer->commit(changes::close(p.store, p.file, p.indexOf("A")));
    ASSERT_TRUE(outcome.written()) << outcome.why;
    EXPECT_FALSE(outcome.reloaded);
    Program after(path);
    EXPECT_EQ(after.store.fullList().size(), 4u);
    EXPECT_EQ(after.store.fullList()[after.indexOf("A")].status, 1);
}

TEST_F(ChangeTest, JournalKeepsTheNewestEntriesWhenItGrowsLong)
{
    Program p(path);
    Journal journal;
    const Change change = changes::close(p.store, p.file, 0);
    std::vector<std::string> ids;
    // One append more than twice the number kept, so older entries have to be dropped along the
    // way. If kKeep were 10, there would be 21 ids and the oldest survivor would be ids[11].
    for (std::size_t i = 0; i < 2 * Journal::kKeep + 1; ++i) {
        JournalEntry e{.program = "test", .file = "list", .change = change};
        ASSERT_TRUE(journal.append(e));
        // The entry is built without an id; append fills it in, so it can be read only afterwards.
        ids.push_back(e.id);
    }
    const std::vector<JournalEntry> kept = journal.entries();
    ASSERT_EQ(kept.size(), Journal::kKeep);
    EXPECT_EQ(kept.front().id, ids[ids.size() - Journal::kKeep]);
    EXPECT_EQ(kept.back().id, ids.back());
    EXPECT_EQ(kept.back().change, change);
}

TEST_F(ChangeTest, JournalStaysWithinItsBoundInBytes)
{
    Program p(path);
    task big = p.store.fullList()[0];
    // One mebibyte of text, so 40 entries come to more than 40 MiB. Such an entry must still be
    // small enough to be kept with its steps, since the last one is compared in full below.
    big.desc = std::string(1 << 20, 'x');
    const Change change = changes::edit(p.store, p.file, 0, big);
    Journal journal;
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i) {
        JournalEntry e{.program = "test", .file = "list", .change = change};
        ASSERT_TRUE(journal.append(e));
        ids.push_back(e.id);
        // Checked after each append, because the bound has to hold all along and not just at the
        // end. The extra 2 MiB leave room for the file to run over by about one entry before it is
        // trimmed.
        ASSERT_LE(fs::file_size(journal.path()), static_cast<std::uintmax_t>(Journal::kMaxBytes) + (2u << 20));
    }
    const std::vector<JournalEntry> kept = journal.entries();
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), ids.size());
    EXPECT_EQ(kept.back().id, ids.back());
    EXPECT_EQ(kept.back().change, change);
}

// Entries by id, file, the versions before and after (0: none named), what they undo, and kind.
JournalEntry entry(const char* id, int base, int stamp, const char* undoes = "", const char* file = "list")
{
    // Two stamps made from the same number compare equal, which is all the tests need to link one
    // entry's `stamp` to the next one's `base`.
    auto version = [](int n) {
        platform::FileStamp s;
        s.exists = n != 0;
        s.inode = static_cast<std::uint64_t>(n);
        return s;
    };
    JournalEntry e{.id = id, .file = file, .undoes = undoes, .base = version(base), .stamp = version(stamp)};
    // One blank step keeps the change from being empty. An entry without steps counts as a rewrite
    // of the list and would be passed over as an undo target.
    e.change.steps.emplace_back();
    return e;
}

JournalEntry rewrite(const char* id, int base, int stamp)
{
    JournalEntry e = entry(id, base, stamp);
    e.change.steps.clear();
    return e;
}

JournalEntry tooLarge(const char* id, int base, int stamp)
{
    JournalEntry e = rewrite(id, base, stamp);
    // This flag is what sets the entry apart from a rewrite: both have no steps, but here the undo
    // must be refused with a reason instead of moving on to an older entry.
    e.stepsDropped = true;
    return e;
}

TEST(JournalTest, UndoTakesBackTheChangeThatWroteTheListsVersion)
{
    const std::string notRecorded = "the last change was not recorded; nothing was undone";
    const std::string nothing = "nothing to undo: the journal holds no change to this task list";
    struct Case
    {
        const char* name;
        std::vector<JournalEntry> entries;
        int list;           ///< the list's version now
        const char* target; ///< the entry undone, or "" for a refusal
        std::string why = {};
    };
    // Entries form a chain in which each `base` is the `stamp` of the one before. In "past an
    // undo" the list is at 4, written by u2, which cancels 2, so 1 is next. In "an entry lost
    // before the one undone" u3 leads from 7 to 6 and cancels 3, which leads to 5; no entry wrote
    // 5, so the search stops there instead of guessing.
    const Case cases[] = {
        {"the latest", {entry("1", 1, 2), entry("2", 2, 3)}, 3, "2"},
        {"a list written without the journal", {entry("1", 1, 2), entry("2", 2, 3)}, 4, "", notRecorded},
        {"an entry whose list was never written", {entry("1", 1, 2), entry("2", 2, 3)}, 2, "1"},
        {"past an undo", {entry("1", 1, 2), entry("2", 2, 3), entry("u2", 3, 4, "2")}, 4, "1"},
        {"everything undone", {entry("1", 1, 2), entry("u1", 2, 3, "1")}, 3, "", nothing},
        {"an entry lost before the one undone",
         {entry("1", 1, 2), entry("3", 5, 6), entry("u3", 6, 7, "3")},
         7,
         "",
         notRecorded},
        {"another list's entries",
         {entry("1", 1, 2), entry("9", 2, 3, "", "other"), entry("8", 3, 4, "", "other")},
         2,
         "1"},
        {"a rewrite", {entry("1", 1, 2), rewrite("r", 2, 3)}, 3, "1"},
        // The window took back an older change of its own: the change after it is the latest.
        {"an undo out of order",
         {entry("1", 1, 2), entry("2", 2, 3), entry("3", 3, 4), entry("u2", 4, 5, "2")},
         5,
         "3"},
        {"a change too large to keep",
         {entry("1", 1, 2), tooLarge("i", 2, 3)},
         3,
         "",
         "cannot undo Edit: it was too large to be kept in the journal; nothing was undone"},
        // Entries of an earlier version name no versions; they are taken newest first.
        {"entries older than versions", {entry("0", 0, 0), entry("1", 1, 2), entry("u1", 2, 3, "1")}, 3, "0"},
        {"no entry", {}, 3, "", nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FileStamp list;
        list.exists = true;
        // Built the same way as the versions in `entry`, so that the list's stamp can equal an
        // entry's.
        list.inode = static_cast<std::uint64_t>(c.list);
        const Journal::UndoTarget found = Journal::undoTarget(c.entries, "list", list);
        // A refusal has no entry, which is turned into the empty id that the table uses for it.
        EXPECT_EQ(found.entry ? found.entry->id : std::string(), c.target);
        EXPECT_EQ(found.why, c.why);
    }
}

TEST(JournalTest, HistoryLeavesOutChangesThatNeverReachedTheList)
{
    // "2" was journalled but its program died before the rename: "3" was made to the same version.
    const std::vector<JournalEntry> entries = {entry("1", 1, 2), entry("2", 2, 3), entry("3", 2, 4), rewrite("r", 4, 5),
                                               entry("4", 5, 6)};
    platform::FileStamp list;
    list.exists = true;
    list.inode = 5; // and "4" did not reach it either
    std::vector<std::string> ids;
    for (const JournalEntry* e : Journal::history(entries, "list", list))
        ids.push_back(e->id);
    // Walking back from version 5: the rewrite leads to 4, "3" to 2 and "1" to 1. The rewrite has
    // no steps to show, so two ids remain, oldest first.
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3"}));
}

TEST_F(ChangeTest, ALargeChangeIsJournalledWithWhatItsUndoNeeds)
{
    Program p(path);
    const std::vector<task> before = changes::snapshot(p.store);
    // The import adds 2000 tasks and edits one old one, so the journal has to deal with many added
    // tasks and also keep what is needed to restore C.
    for (int i = 0; i < 2000; ++i) {
        task t = p.store.blankTask();
        t.key = "IMPORTED-" + std::to_string(i);
        t.name = "Imported task number " + std::to_string(i);
        t.desc = "with a description of some length, as imported tasks have";
        p.store.appendTask(std::move(t));
    }
    p.store.findTask("C");
    task c = p.store.selectedTask();
    c.name = "Charlie, imported";
    p.store.editTask(c);
    const Change change = changes::difference(ChangeKind::Import, "", before, p.store, p.file);
    // The store is put back to its state before the import, so that the commit can make the change
    // itself.
    applyChange(p.store, p.file, change.inverse());
    ASSERT_TRUE(p.writer->commit(change).written());
    const std::string imported = readBytes(path);
    const std::string line = readBytes(Journal::defaultPath());
    // Less than half the size of the list means the added tasks are not journalled in full; an
    // undo has to remove them, not rebuild them.
    EXPECT_LT(line.size(), imported.size() / 2);

    // Another program undoes it from the journal's copy.
    auto entries = Journal().entries();
    ASSERT_EQ(entries.size(), 1u);
    const Change journaled = entries[0].change;
    Program other(path);
    ASSERT_TRUE(other.writer->commit(journaled.inverse()).written());
    EXPECT_EQ(readBytes(path), kFixture);
    // It cannot be made again from the journal, and is refused, not half made.
    const ChangeWriter::Outcome again = other.writer->commit(journaled);
    // The shortened entry lacks the full text of the added tasks, so a redo from it must fail as a
    // whole and leave the fixture's bytes in place.
    EXPECT_EQ(again.status, ChangeWriter::Status::Refused);
    EXPECT_EQ(readBytes(path), kFixture);

    // A task it added that changed since stops its undo.
    ASSERT_TRUE(p.writer->commit(change).written());
    Program third(path);
    task added = third.store.fullList()[third.indexOf("IMPORTED-7")];
    added.desc = "edited after the import";
    ASSERT_TRUE(
        third.writer->commit(changes::edit(third.store, third.file, third.indexOf("IMPORTED-7"), added)).written());
    // The shortened entry must still be able to tell that an added task is no longer as it was
    // imported. One edited task out of 2000 is enough to refuse the whole undo, and the reason
    // names it.
    const ChangeWriter::Outcome undone = third.writer->commit(journaled.inverse());
    EXPECT_EQ(undone.status, ChangeWriter::Status::Refused);
    EXPECT_EQ(undone.why, "\u201CImported task number 7\u201D has changed since");
}

TEST_F(ChangeTest, AChangeTooLargeForTheJournalKeepsNoSteps)
{
    Program p(path);
    Change huge;
    huge.kind = ChangeKind::Import;
    // Each key has at least 1000 characters, so the loop ends once the keys alone come to twice
    // the size an entry may have. The number at the end keeps the keys distinct.
    for (int i = 0; huge.steps.size() * 1000 < 2 * Journal::kMaxEntryBytes; ++i) {
        task t = p.store.blankTask();
        t.key = std::string(1000, 'k') + std::to_string(i);
        huge.steps.push_back(changes::add(t, p.store, p.file).steps[0]);
    }
    // Goes through the JSON text without a journal file, so the dropping of the steps is shown to
    // happen in the conversion itself.
    const auto entry = Journal::fromJson(Journal::toJson(JournalEntry{.file = "list", .change = huge}));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->stepsDropped);
    EXPECT_TRUE(entry->change.steps.empty());
    // Shorter than a single one of the keys, so no step can have been left in the text.
    EXPECT_LT(Journal::toJson(*entry).size(), 1000u);
}

} // namespace
