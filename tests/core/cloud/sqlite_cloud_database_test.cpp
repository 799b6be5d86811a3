// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud/sqlite_cloud_database.h"
#include "cloud_test_support.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace tamsel::cloud {
namespace {

using testing::runToCompletion;
using testing::sampleTask;

// Tests the SQLite cloud database on two levels: directly, where ask turns an answer given to a
// handler into a return value, and through CloudSync, where push and pull run a whole sync against
// the task manager. A second machine is played by switchMachine, which resets the environment but
// leaves the path in file as it was, so both machines meet in the same database. SetUp chooses
// that path before each test; the sync uses it only once the setting names it.
class SqliteCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        file = tamsel::testing::environment().home / "shared" / "cloud.sqlite";
    }
    std::shared_ptr<SqliteCloudDatabase> open() { return std::make_shared<SqliteCloudDatabase>(file); }

    // Waits for one answer of the database (these tests talk to the backend directly).
    template <typename Answer, typename Call> Answer ask(Call call)
    {
        // Blocks until the handler has delivered its answer, so a call that never answers hangs
        // the test rather than failing it.
        std::promise<Answer> p;
        auto f = p.get_future();
        call([&p](Answer a) { p.set_value(std::move(a)); });
        return f.get();
    }
    static void add(const task& t)
    {
        taskManager().addTask(t.key, t.date, t.name, t.desc, t.color, t.due, t.status, t.priority, t.statusName,
                              t.priorityName, t.hidden, t.startHour, t.startMin, t.endHour, t.endMin, t.client,
                              t.teamMember);
    }
    // Moves to another machine: a fresh home whose settings point at the shared file.
    void switchMachine(const std::vector<task>& tasksThere)
    {
        tamsel::testing::resetEnvironment();
        platform::settings().setString(kCloudLocalFileKey, file.string());
        for (const task& t : tasksThere)
            add(t);
    }
    // Each run opens the database the settings choose.
    static bool push()
    {
        CloudSync sync(taskManager());
        return runToCompletion([&sync](auto done) { sync.syncToCloud(done); });
    }
    static bool pull()
    {
        CloudSync sync(taskManager());
        return runToCompletion([&sync](auto done) { sync.updateFromCloud(done); });
    }

    std::filesystem::path file;
};

// Follows two records through save, query and delete, the second half over another connection, so
// what one connection writes or removes must be visible to the other.
TEST_F(SqliteCloudTest, StoresQueriesAndDeletesRecords)
{
    auto db = open();
    EXPECT_EQ(ask<AccountAnswer>([&](auto h) { db->accountStatus(h); }).status, AccountStatus::Available);

    CloudRecord r;
    r.recordName = "R1";
    fillTaskRecord(r, sampleTask("K", "one"), true, false);
    SaveAnswer saved = ask<SaveAnswer>([&](auto h) { db->save(r, h); });
    ASSERT_FALSE(saved.error);
    EXPECT_FALSE(saved.record.changeTag.empty());

    CloudRecord other;
    other.recordName = "R2";
    fillTaskRecord(other, sampleTask("OTHER", "two"), true, false);
    ASSERT_FALSE(ask<SaveAnswer>([&](auto h) { db->save(other, h); }).error);

    // Two records are stored by now, so a single result shows that the key really filters.
    QueryAnswer byKey = ask<QueryAnswer>([&](auto h) { db->queryByKey(kTaskRecordType, "K", h); });
    ASSERT_FALSE(byKey.error);
    ASSERT_EQ(byKey.records.size(), 1u);
    EXPECT_EQ(byKey.records[0].recordName, "R1");
    EXPECT_EQ(byKey.records[0].fields, r.fields);
    EXPECT_EQ(byKey.records[0].changeTag, saved.record.changeTag);

    // Records survive the connection: a second database over the file sees them, in saved order.
    auto again = open();
    QueryAnswer all = ask<QueryAnswer>([&](auto h) { again->queryAll(kTaskRecordType, h); });
    ASSERT_EQ(all.records.size(), 2u);
    EXPECT_EQ(all.records[0].recordName, "R1");
    EXPECT_EQ(all.records[1].recordName, "R2");
    EXPECT_TRUE(ask<QueryAnswer>([&](auto h) { again->queryAll("Other", h); }).records.empty());

    EXPECT_FALSE(ask<DeleteAnswer>([&](auto h) { again->deleteRecord("R1", h); }).error);
    // Deleting the same name again is reported as an error, not passed over as already done.
    EXPECT_EQ(ask<DeleteAnswer>([&](auto h) { again->deleteRecord("R1", h); }).error->code, "NOT_FOUND");
    EXPECT_TRUE(ask<QueryAnswer>([&](auto h) { db->queryByKey(kTaskRecordType, "K", h); }).records.empty());
}

// The change tag decides what a save means: a record without one is a create and must not exist
// yet, a record with one is an update and must carry the tag of the stored version.
TEST_F(SqliteCloudTest, RefusesAStaleUpdateAndADuplicateCreate)
{
    auto db = open();
    CloudRecord r;
    r.recordName = "R1";
    fillTaskRecord(r, sampleTask("K", "one"), true, false);
    CloudRecord v1 = ask<SaveAnswer>([&](auto h) { db->save(r, h); }).record;
    // The tag came back in the answer and r itself still has none, so this second save counts as
    // another create.
    EXPECT_EQ(ask<SaveAnswer>([&](auto h) { db->save(r, h); }).error->code, "EXISTS");

    // Two machines read version 1; the first update wins, the second is refused.
    CloudRecord mine = v1, theirs = v1;
    mine.fields["name"] = std::string("mine");
    theirs.fields["name"] = std::string("theirs");
    // The accepted update gives the record a new tag. The other copy still carries the tag of
    // version 1 and is therefore stale.
    SaveAnswer first = ask<SaveAnswer>([&](auto h) { db->save(mine, h); });
    ASSERT_FALSE(first.error);
    EXPECT_NE(first.record.changeTag, v1.changeTag);
    EXPECT_EQ(ask<SaveAnswer>([&](auto h) { db->save(theirs, h); }).error->code, "CONFLICT");

    // A tag together with an unknown name is an update of something that does not exist, and it
    // must not turn into a create.
    CloudRecord gone = v1;
    gone.recordName = "NOPE";
    EXPECT_EQ(ask<SaveAnswer>([&](auto h) { db->save(gone, h); }).error->code, "NOT_FOUND");

    // One record with the first writer's name: the three refused saves left nothing behind.
    auto all = ask<QueryAnswer>([&](auto h) { db->queryAll(kTaskRecordType, h); }).records;
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(std::get<std::string>(all[0].fields.at("name")), "mine");
}

TEST_F(SqliteCloudTest, AFileThatCannotBeOpenedMeansTheAccountCannotBeDetermined)
{
    // A folder where the file should be.
    std::filesystem::create_directories(file);
    platform::settings().setString(kCloudLocalFileKey, file.string());
    add(sampleTask("K", "a"));
    testing::LogCapture log;
    // The open failure has to surface as an account problem in the last message and the log, and
    // neither direction may touch the local list.
    EXPECT_FALSE(push());
    EXPECT_EQ(taskManager().lastMessage, "----iCloud:Cannot Login (Unknown)----");
    EXPECT_TRUE(log.contains("----CloudKit:Cannot Determine Status----"));
    EXPECT_FALSE(pull());
    EXPECT_EQ(taskManager().tasks.size(), 1u);
}

TEST_F(SqliteCloudTest, TwoMachinesSharingOneFileEndWithTheSameTasks)
{
    // Machine A pushes its list.
    switchMachine({sampleTask("A-1", "from A"), sampleTask("A-2", "second from A")});
    ASSERT_TRUE(push());
    // Copied out because the next switchMachine resets the environment; this list is put back when
    // machine A returns.
    std::vector<task> onA = taskManager().tasks;

    // Machine B has a task of its own, pulls A's, edits one, hides another and pushes everything back.
    switchMachine({sampleTask("B-1", "from B")});
    ASSERT_TRUE(pull());
    // One task of B's own plus the two pulled from A.
    ASSERT_EQ(taskManager().tasks.size(), 3u);
    // findTask selects the task, and the calls after it act on that selection, so each edit or
    // hide needs its own findTask first.
    taskManager().findTask("A-1");
    task t = taskManager().selectedTask();
    taskManager().editTask(t.date, "edited on B", "new\ndescription", Color{0.1, 0.2, 0.3, 0.4}, t.due, 1, 3, "Closed",
                           "Low", 7, 0, 8, 45, "Other client", t.teamMember);
    taskManager().findTask("A-2");
    taskManager().hideSelectedTask();
    ASSERT_TRUE(push());
    std::vector<task> onB = taskManager().tasks;

    // Machine A pulls: the same tasks as B (its order: its own first, then B's new one).
    switchMachine(onA);
    ASSERT_TRUE(pull());
    // The two machines hold the tasks in different orders, so both lists are sorted by key before
    // they are compared.
    auto sorted = [](std::vector<task> v) {
        std::sort(v.begin(), v.end(), [](const task& x, const task& y) { return x.key < y.key; });
        return v;
    };
    EXPECT_EQ(sorted(taskManager().tasks), sorted(onB));

    // Every task is in the file exactly once.
    auto all = ask<QueryAnswer>([&](auto h) { open()->queryAll(kTaskRecordType, h); }).records;
    // A pushed two tasks and B pushed three, two of them A's. Three records instead of five show
    // that the second push updated the existing ones, the hidden task included.
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(SqliteCloudTest, TheDefaultFileIsInTheDataFolderAndASettingMovesIt)
{
    // Asked before the setting is written, so this is the default; the same call after it must
    // follow the new value.
    EXPECT_EQ(localDatabaseFile(), tamsel::testing::environment().dataDir / "cloud.sqlite");
    platform::settings().setString(kCloudLocalFileKey, file.string());
    EXPECT_EQ(localDatabaseFile(), file);
    add(sampleTask("K", "a"));
    ASSERT_TRUE(push());
    EXPECT_TRUE(std::filesystem::exists(file));
    // The push must have gone to the chosen file alone, without creating the default one on the
    // way.
    EXPECT_FALSE(std::filesystem::exists(tamsel::testing::environment().dataDir / "cloud.sqlite"));
}

TEST_F(SqliteCloudTest, TheOpenerSharesADatabaseWhileItIsInUseAndFollowsTheSettings)
{
    CloudDatabaseOpener opener;
    std::shared_ptr<CloudDatabase> first = opener.open();
    EXPECT_EQ(opener.open(), first) << "the runs of one push share one connection";

    platform::settings().setString(kCloudLocalFileKey, file.string());
    // The first database is still held here, yet a changed setting must win over sharing it.
    std::shared_ptr<CloudDatabase> moved = opener.open();
    EXPECT_NE(moved, first);
    EXPECT_NE(moved->describe().find(file.string()), std::string::npos) << moved->describe();

    // The opener itself keeps no database open.
    const std::weak_ptr<CloudDatabase> watch = moved;
    first.reset();
    moved.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace tamsel::cloud
