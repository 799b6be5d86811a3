// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloud_run.h"
#include "cloud/cloud_sync.h"
#include "cloud_test_support.h"
#include "memory_cloud_database.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>

namespace tamsel {
namespace {

using cloud::AccountStatus;
using cloud::CloudError;
using cloud::CloudRecord;
using testing::LogCapture;
using testing::MemoryCloudDatabase;
using testing::NotificationCount;
using testing::runToCompletion;
using testing::sampleTask;
using Kind = MemoryCloudDatabase::Kind;

// Runs CloudSync against an in-memory database and the shared task store, covering push, pull,
// edit, delete, account answers, progress and cancelling. Starting a run only sends its first
// request; the answers are handled, and the completion is called, while the main thread is
// drained, which runToCompletion and drain do. A push checks the account, looks up the records of
// its keys and then saves, while a pull checks the account and then queries all records. Tests
// judge a run by its outcome and by what it leaves in the database, the store, the status text,
// the log and the report.
class CloudSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        useDatabase(false);
    }
    // With hold set, requests wait in held() until the test releases them; otherwise they are
    // answered without help. The new database is empty and has no failure hook, while the tasks in
    // the store stay, so records must be put after this call.
    void useDatabase(bool hold)
    {
        db = std::make_shared<MemoryCloudDatabase>(hold);
        sync = std::make_unique<cloud::CloudSync>(store(), db);
    }
    TaskManager& store() { return taskManager(); }
    void add(const task& t)
    {
        // The values go by position, so their order must follow addTask's parameters.
        store().addTask(t.key, t.date, t.name, t.desc, t.color, t.due, t.status, t.priority, t.statusName,
                        t.priorityName, t.hidden, t.startHour, t.startMin, t.endHour, t.endMin, t.client, t.teamMember);
    }
    CloudRecord recordOf(const task& t, const std::string& recordName)
    {
        CloudRecord r;
        r.recordName = recordName;
        // Writes the key and takes the colours as light ones, whatever appearance is set. The
        // record name is separate from the key, so several records can share one key.
        cloud::fillTaskRecord(r, t, true, false);
        return r;
    }
    bool push()
    {
        return runToCompletion([&](auto done) { sync->syncToCloud(done); });
    }
    bool pull()
    {
        return runToCompletion([&](auto done) { sync->updateFromCloud(done); });
    }
    // The flag is taken by reference because the completion sets it during the drain; a copy would
    // never change. The limit ends the wait when no completion comes.
    bool drain(const bool& flag) { return tamsel::testing::drainUntilFlag(flag, 10.0); }

    // Shared with the sync object, so a test can still inspect the database and release its
    // answers after the sync is destroyed.
    std::shared_ptr<MemoryCloudDatabase> db;
    std::unique_ptr<cloud::CloudSync> sync;
};

TEST_F(CloudSyncTest, PushingAnEmptyListSucceedsWithoutRequests)
{
    bool done = false, outcome = false;
    sync->syncToCloud([&](bool ok) {
        done = true;
        outcome = ok;
    });
    EXPECT_FALSE(done) << "the completion comes on the main thread, not inside the call";
    ASSERT_TRUE(drain(done));
    EXPECT_TRUE(outcome);
    // With no task to push, not even the account check is sent.
    EXPECT_TRUE(db->requests().empty());
}

TEST_F(CloudSyncTest, PushCreatesARecordThenUpdatesIt)
{
    add(sampleTask("K-1", "Plan"));
    LogCapture log;
    ASSERT_TRUE(push());
    ASSERT_EQ(db->stored().size(), 1u);
    const CloudRecord first = db->stored()[0];
    // The push makes up the record name itself; the task's key travels only as a field.
    EXPECT_EQ(first.recordName.size(), 36u);
    EXPECT_NE(first.recordName, "K-1");
    EXPECT_EQ(std::get<std::string>(first.fields.at("name")), "Plan");
    EXPECT_TRUE(log.contains("----CloudKit:Save Success----"));

    // findTask selects the task that selectedTask returns and editTask changes, so it has to come
    // first.
    store().findTask("K-1");
    task changed = store().selectedTask();
    store().editTask(changed.date, "Plan v2", changed.desc, changed.color, changed.due, changed.status,
                     changed.priority, changed.statusName, changed.priorityName, changed.startHour, changed.startMin,
                     changed.endHour, changed.endMin, changed.client, changed.teamMember);
    ASSERT_TRUE(push());
    ASSERT_EQ(db->stored().size(), 1u) << "the second push must update, not add";
    // The second push finds the record by its key and saves under the same record name, which is
    // what keeps it from adding a duplicate.
    EXPECT_EQ(db->stored()[0].recordName, first.recordName);
    EXPECT_EQ(std::get<std::string>(db->stored()[0].fields.at("name")), "Plan v2");
    EXPECT_EQ(std::get<std::string>(db->stored()[0].fields.at("key")), "K-1");
}

TEST_F(CloudSyncTest, EditUpdatesEveryRecordOfTheKey)
{
    task t = sampleTask("K", "old");
    db->put(recordOf(t, "R1"));
    db->put(recordOf(t, "R2"));
    db->put(recordOf(sampleTask("OTHER", "untouched"), "R3"));
    t.name = "new";
    // The edit looks records up by key and rewrites each match, here R1 and R2, while R3 has
    // another key and keeps its name.
    ASSERT_TRUE(runToCompletion([&](auto done) { sync->editTaskInCloud(t, done); }));
    auto stored = db->stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(std::get<std::string>(stored[0].fields.at("name")), "new");
    EXPECT_EQ(std::get<std::string>(stored[1].fields.at("name")), "new");
    EXPECT_EQ(std::get<std::string>(stored[2].fields.at("name")), "untouched");
}

TEST_F(CloudSyncTest, AddMakesADistinctRecordNameEachTime)
{
    task t = sampleTask("SAME", "n");
    // Adding does not look for an existing record of the key, so two calls with the same task
    // leave two records.
    ASSERT_TRUE(runToCompletion([&](auto done) { sync->addTaskToCloud(t, done); }));
    ASSERT_TRUE(runToCompletion([&](auto done) { sync->addTaskToCloud(t, done); }));
    auto stored = db->stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0].recordName, stored[1].recordName);
    EXPECT_EQ(stored[0].fields.at("key"), stored[1].fields.at("key"));
}

TEST_F(CloudSyncTest, PushWithoutAccountStillSendsAndFails)
{
    add(sampleTask("K-1", "a"));
    db->status = AccountStatus::NoAccount;
    NotificationCount notes;
    // The outcome and the effect differ here: the missing account makes the run fail, yet the save
    // is sent and the record is stored.
    EXPECT_FALSE(push());
    EXPECT_EQ(store().lastMessage, "----iCloud:User is NOT Logged In----");
    EXPECT_EQ(db->requestsOf(Kind::Save).size(), 1u) << "the account status never stops the request";
    EXPECT_EQ(db->stored().size(), 1u);
    EXPECT_GE(notes.update, 1);
}

// A push reports success only when every task was saved: a failure on any task, whatever the
// order of the answers, fails the push.
struct PushFailureCase
{
    const char* name;
    Kind failing;
    std::string failingKey; ///< which task's request fails
};

class PushFailureTest : public CloudSyncTest, public ::testing::WithParamInterface<PushFailureCase>
{
};

TEST_P(PushFailureTest, FailsThePushWhicheverTaskItHits)
{
    const auto& c = GetParam();
    add(sampleTask("FIRST", "a"));
    add(sampleTask("MIDDLE", "b"));
    add(sampleTask("LAST", "c"));
    // A lookup carries the task's key as its argument, a save carries it in the record's fields.
    // The kind is tested before the record is read, because at() would throw on a request without
    // a key field. The case is captured by value, so the hook keeps its own copy.
    db->failWith = [c](const MemoryCloudDatabase::Request& r) -> std::optional<CloudError> {
        bool hit = r.kind == c.failing &&
                   (r.argument == c.failingKey ||
                    (r.kind == Kind::Save && std::get<std::string>(r.record.fields.at("key")) == c.failingKey));
        if (hit)
            return CloudError{"QUOTA_EXCEEDED", "full"};
        return std::nullopt;
    };
    LogCapture log;
    EXPECT_FALSE(push());
    // Saves fail one by one, so 3 - 1 = 2 records are stored. A failed lookup stops the whole push
    // before any save.
    if (c.failing == Kind::Save) {
        // The other tasks were still saved; the one that failed is named.
        EXPECT_EQ(db->stored().size(), 2u);
        EXPECT_TRUE(log.contains("----CloudKit:Save Error----"));
        EXPECT_EQ(sync->lastReport().notSaved, std::vector<std::string>{c.failingKey});
        // The space after the key ends it, so a longer key that begins with the same text would
        // not be counted.
        EXPECT_EQ(log.countStartingWith("Not saved: " + c.failingKey + " "), 1u);
    } else {
        // Without the records of every key no save is safe: nothing is sent, and every task is named.
        EXPECT_TRUE(db->requestsOf(Kind::Save).empty());
        // The names come in the store's order and are the same whether the first or the last
        // lookup failed.
        EXPECT_EQ(sync->lastReport().notSaved, (std::vector<std::string>{"FIRST", "MIDDLE", "LAST"}));
        EXPECT_EQ(log.countStartingWith("Not sent: "), 3u);
        EXPECT_EQ(store().lastMessage, "----iCloud:Push stopped (QUOTA_EXCEEDED), 3 of 3 task(s) not saved----");
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, PushFailureTest,
                         ::testing::Values(PushFailureCase{"FirstSave", Kind::Save, "FIRST"},
                                           PushFailureCase{"MiddleSave", Kind::Save, "MIDDLE"},
                                           PushFailureCase{"FirstQuery", Kind::QueryByKey, "FIRST"},
                                           PushFailureCase{"LastQuery", Kind::QueryByKey, "LAST"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudSyncTest, PushCompletesOnlyOnceEveryAnswerIsInWhateverTheirOrder)
{
    // Holding the answers lets the test choose their order and look at the run between its steps.
    useDatabase(true);
    add(sampleTask("A", "a"));
    add(sampleTask("B", "b"));
    bool done = false, outcome = false;
    sync->syncToCloud([&](bool ok) {
        done = true;
        outcome = ok;
    });
    auto& mainThread = *tamsel::testing::environment().mainThread;
    // Adds 1 for each held request of the kind. The drains below use it to wait until the run has
    // sent its next step.
    auto heldOf = [&](Kind kind) {
        std::size_t n = 0;
        for (const auto& r : db->held())
            n += r.kind == kind;
        return n;
    };
    // One account check for the whole push, answered before anything else is sent.
    ASSERT_EQ(db->held().size(), 1u);
    EXPECT_EQ(db->held()[0].kind, Kind::Account);
    db->release(0);
    // Then the lookup of both keys (this database has no batching: one query per key).
    ASSERT_TRUE(mainThread.drainUntil([&] { return heldOf(Kind::QueryByKey) == 2; }));
    // Answers the lookup sent last before the one sent first, so the push may not rely on answers
    // coming in sending order.
    db->releaseAllReversed();
    // No record yet: both become creates, sent together.
    ASSERT_TRUE(mainThread.drainUntil([&] { return heldOf(Kind::Save) == 2; }));
    EXPECT_FALSE(done);
    // Index 1 goes first, answering the second save while the first waits. The one left is then at
    // index 0.
    db->release(1);
    // The condition is never true, so this drains for the full 0.2 and gives a completion that
    // came too early the time to show itself.
    mainThread.drainUntil([] { return false; }, 0.2);
    EXPECT_FALSE(done) << "one save is still unanswered";
    db->release(0);
    ASSERT_TRUE(drain(done));
    EXPECT_TRUE(outcome);
    EXPECT_EQ(db->stored().size(), 2u);
    // The account is checked once for the run, not once for each of the two tasks.
    EXPECT_EQ(db->requestsOf(Kind::Account).size(), 1u);
}

TEST_F(CloudSyncTest, AnswersAreHandledOnTheMainThreadOnly)
{
    useDatabase(true);
    db->status = AccountStatus::NoAccount;
    add(sampleTask("A", "a"));
    bool done = false;
    sync->syncToCloud([&](bool) { done = true; });
    // Only the account check is held at this point. Its answer is handed on, but nothing runs on
    // the main thread until the test drains it.
    db->releaseAllReversed();
    // The account answer has been given on the database's thread but has not reached the store.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(store().lastMessage, "");
    EXPECT_EQ(db->requests().size(), 1u) << "the next request waits for the answer's turn on the main thread";
    auto& mainThread = *tamsel::testing::environment().mainThread;
    // Draining handles the account answer, which sets the status text and sends the lookup that is
    // now held.
    ASSERT_TRUE(mainThread.drainUntil([&] { return db->held().size() == 1; }));
    EXPECT_EQ(store().lastMessage, "----iCloud:User is NOT Logged In----");
    db->releaseAllReversed();
    // The same step again: handling the lookup's answer sends the save.
    ASSERT_TRUE(mainThread.drainUntil([&] { return db->held().size() == 1; }));
    db->releaseAllReversed();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The save is answered, but its completion also needs the main thread, so it comes only with
    // the drain below.
    EXPECT_FALSE(done);
    ASSERT_TRUE(drain(done));
}

TEST_F(CloudSyncTest, AnswersArrivingAfterTheSyncIsGoneAreDropped)
{
    useDatabase(true);
    db->put(recordOf(sampleTask("K", "remote"), "R"));
    bool done = false;
    sync->updateFromCloud([&](bool) { done = true; });
    // The account check first, then the query once it has answered.
    ASSERT_EQ(db->held().size(), 1u);
    db->release(0);
    ASSERT_TRUE(tamsel::testing::environment().mainThread->drainUntil([&] { return db->held().size() == 1; }));
    EXPECT_EQ(db->held()[0].kind, Kind::QueryAll);
    // Destroys the sync while its query is still unanswered. The counter is made afterwards, so it
    // sees only what the late answer would post.
    sync.reset();
    NotificationCount notes;
    db->releaseAllReversed();
    // Gives the late answer its turn on the main thread; without this drain the checks below would
    // pass even if the answer were still applied.
    tamsel::testing::environment().mainThread->drainUntil([] { return false; }, 0.2);
    EXPECT_FALSE(done);
    EXPECT_TRUE(store().tasks.empty());
    EXPECT_EQ(notes.update, 0);
    EXPECT_EQ(notes.reload, 0);
}

struct AccountCase
{
    const char* name;
    AccountStatus status;
    const char* logLine;
    // This text goes to the store's lastMessage, while logLine goes to the log. The two differ in
    // wording, so each is checked by itself.
    const char* message; ///< "" when unchanged
    bool outcome;
};

class AccountStatusTest : public CloudSyncTest, public ::testing::WithParamInterface<AccountCase>
{
};

TEST_P(AccountStatusTest, LogsSetsTheStatusTextAndMarksTheOutcome)
{
    const auto& c = GetParam();
    store().lastMessage = "before";
    cloud::CloudRun run;
    LogCapture log;
    NotificationCount notes;
    // Called directly with a made-up answer, so no request is sent and nothing has to be drained.
    sync->reportAccountStatus(run, cloud::AccountAnswer{c.status, std::nullopt});
    EXPECT_TRUE(log.contains(c.logLine));
    // Looks at the first character: an empty message means the text set before the call must still
    // be there, as for Available.
    EXPECT_EQ(store().lastMessage, *c.message ? c.message : "before");
    EXPECT_EQ(run.cloudOutcome, c.outcome);
    EXPECT_EQ(notes.update, 1);
}

// The value 7 stands for a status the code does not know: its number goes into the log line, and
// the status text is the one used for CouldNotDetermine.
INSTANTIATE_TEST_SUITE_P(
    Statuses, AccountStatusTest,
    ::testing::Values(
        AccountCase{"CannotDetermine", AccountStatus::CouldNotDetermine, "----CloudKit:Cannot Determine Status----",
                    "----iCloud:Cannot Login (Unknown)----", false},
        AccountCase{"Available", AccountStatus::Available, "----CloudKit:User is Logged In----", "", true},
        AccountCase{"Restricted", AccountStatus::Restricted, "----CloudKit:Restricted----",
                    "----iCloud:Cannot Login (Restricted)----", false},
        AccountCase{"NoAccount", AccountStatus::NoAccount, "----CloudKit:User is NOT Logged In----",
                    "----iCloud:User is NOT Logged In----", false},
        AccountCase{"Unknown", static_cast<AccountStatus>(7), "----CloudKit:Unknown Status 7----",
                    "----iCloud:Cannot Login (Unknown)----", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudSyncTest, AnAccountStatusErrorChangesNothing)
{
    store().lastMessage = "before";
    cloud::CloudRun run;
    LogCapture log;
    NotificationCount notes;
    // The status beside the error is NoAccount on purpose. If it were read despite the error, the
    // outcome would turn false and the text would change, as in the suite above.
    sync->reportAccountStatus(run, cloud::AccountAnswer{AccountStatus::NoAccount, CloudError{"NETWORK_FAILURE", ""}});
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store().lastMessage, "before");
    EXPECT_TRUE(run.cloudOutcome);
    EXPECT_EQ(notes.update, 0);
}

TEST_F(CloudSyncTest, PullIntoAnEmptyStoreAddsOneTaskPerRecordKeepingTheirKeys)
{
    db->put(recordOf(sampleTask("K-1", "one"), "R1"));
    // The second task differs in its hidden flag, status and due date, so the comparison below
    // shows that these values come from the record.
    task hidden = sampleTask("K-2", "two");
    hidden.hidden = true;
    hidden.status = 1;
    hidden.due = 1800000000.0;
    db->put(recordOf(hidden, "R2"));
    NotificationCount notes;
    ASSERT_TRUE(pull());
    ASSERT_EQ(store().tasks.size(), 2u);
    EXPECT_EQ(store().tasks[0], sampleTask("K-1", "one"));
    EXPECT_EQ(store().tasks[1], hidden);
    EXPECT_EQ(notes.reload, 1) << "the file is written once, through one reload";
    EXPECT_EQ(store().lastMessage, "----iCloud:Update Complete!----");
    EXPECT_GE(notes.update, 1);

    // Pulling again matches by key: still one task per record.
    ASSERT_TRUE(pull());
    EXPECT_EQ(store().tasks.size(), 2u);
}

TEST_F(CloudSyncTest, PullOverwritesTheMatchingTaskAndAppliesHidden)
{
    task local = sampleTask("K", "local");
    task untouched = sampleTask("U", "no record");
    add(local);
    add(untouched);
    task remote = sampleTask("K", "remote");
    remote.hidden = true;
    remote.desc = "from the cloud";
    remote.priority = 0;
    db->put(recordOf(remote, "R"));
    // The record is matched to the local task by key and overwrites it in place, so K stays at
    // index 0. A local task without a record is neither changed nor removed.
    ASSERT_TRUE(pull());
    ASSERT_EQ(store().tasks.size(), 2u);
    EXPECT_EQ(store().tasks[0], remote);
    EXPECT_EQ(store().tasks[1], untouched);

    // And back: a record that is not hidden shows the task again.
    useDatabase(false);
    // The new database is empty, so the record is put again; the store still holds the task the
    // first pull hid.
    remote.hidden = false;
    db->put(recordOf(remote, "R"));
    ASSERT_TRUE(pull());
    EXPECT_FALSE(store().tasks[0].hidden);
}

TEST_F(CloudSyncTest, PullWithNoRecordsOrAQueryErrorChangesNothingAndPostsNothing)
{
    add(sampleTask("K", "local"));
    store().lastMessage = "status before";
    for (bool error : {false, true}) {
        SCOPED_TRACE(error ? "query error" : "no record");
        // A fresh database for each round, so neither the requests nor the failure hook of one
        // round reach the other.
        useDatabase(false);
        if (error)
            db->failWith = [](const MemoryCloudDatabase::Request& r) -> std::optional<CloudError> {
                if (r.kind == Kind::QueryAll)
                    return CloudError{"THROTTLED", ""};
                return std::nullopt;
            };
        const std::vector<task> before = store().tasks;
        NotificationCount notes;
        // A cloud without records counts as a failed pull, just like a query error, and the local
        // tasks are kept rather than cleared.
        EXPECT_FALSE(pull());
        EXPECT_EQ(store().tasks, before);
        EXPECT_EQ(notes.reload, 0);
        EXPECT_EQ(store().lastMessage, "status before");
        EXPECT_EQ(notes.update, 1) << "only the account status answer posts";
    }
}

TEST_F(CloudSyncTest, PullSkipsAnUnreadableRecordAndAppliesTheRest)
{
    CloudRecord broken = recordOf(sampleTask("BAD", "broken"), "R0");
    // One missing field makes the whole record unreadable; no task is built from the fields that
    // are left.
    broken.fields.erase("due");
    db->put(broken);
    db->put(recordOf(sampleTask("GOOD", "good"), "R1"));
    LogCapture log;
    EXPECT_FALSE(pull()) << "a pull that left a record out is not complete";
    ASSERT_EQ(store().tasks.size(), 1u);
    EXPECT_EQ(store().tasks[0].key, "GOOD");
    bool logged = false;
    // Both texts must stand in the same line, so the log ties the reason to the record it
    // concerns.
    for (const auto& l : log.lines())
        logged = logged || (l.find("R0") != std::string::npos && l.find("\"due\" is missing") != std::string::npos);
    EXPECT_TRUE(logged);
    EXPECT_NE(store().lastMessage, "----iCloud:Update Complete!----");
}

TEST_F(CloudSyncTest, AnAccountCheckThatCannotReachTheDatabaseStopsThePushBeforeAnyTask)
{
    add(sampleTask("A", "a"));
    add(sampleTask("B", "b"));
    db->failWith = [](const MemoryCloudDatabase::Request& r) -> std::optional<CloudError> {
        // The check itself gets no answer here. That stops the push, unlike an answer of
        // NoAccount, which only makes the outcome false and lets the saves go on.
        if (r.kind == Kind::Account)
            return CloudError{cloud::kTimeout, "no answer"};
        return std::nullopt;
    };
    LogCapture log;
    EXPECT_FALSE(push());
    EXPECT_EQ(db->requests().size(), 1u) << "only the account check was sent";
    EXPECT_TRUE(log.contains("Not sent: A a"));
    EXPECT_TRUE(log.contains("Not sent: B b"));
    // The error's code appears in the status text, and the count covers both tasks because none
    // was sent.
    EXPECT_EQ(store().lastMessage, "----iCloud:Push stopped (TIMEOUT), 2 of 2 task(s) not saved----");
    EXPECT_TRUE(sync->lastReport().stopped);
}

// A pulled value the task list file cannot hold as it is: the record is refused by name and the
// others are applied.
struct RefusedValueCase
{
    const char* name;
    const char* field;
    // In the cases below the value has the right type for its field, so the record is readable and
    // it is the value that gets refused.
    cloud::FieldValue value;
};

class PullRefusalTest : public CloudSyncTest, public ::testing::WithParamInterface<RefusedValueCase>
{
};

TEST_P(PullRefusalTest, RefusesTheRecordByNameAndAppliesTheRest)
{
    const auto& c = GetParam();
    CloudRecord bad = recordOf(sampleTask("BAD", "bad"), "R-BAD");
    bad.fields[c.field] = c.value;
    db->put(recordOf(sampleTask("GOOD-1", "first"), "R1"));
    // Placed between two good records to show that the pull goes on after a refusal and keeps the
    // order of the others.
    db->put(bad);
    db->put(recordOf(sampleTask("GOOD-2", "second"), "R2"));
    LogCapture log;
    EXPECT_FALSE(pull());
    ASSERT_EQ(store().tasks.size(), 2u);
    EXPECT_EQ(store().tasks[0].key, "GOOD-1");
    EXPECT_EQ(store().tasks[1].key, "GOOD-2");
    EXPECT_EQ(log.countStartingWith("CloudKit record R-BAD (key BAD) refused: "), 1u);
    // The report lists refused records by record name, while the log line gives the key as well.
    EXPECT_EQ(sync->lastReport().refused, std::vector<std::string>{"R-BAD"});
    EXPECT_EQ(store().lastMessage, "----iCloud:Update incomplete, 1 record(s) refused----");
}

// 253402300800 is the first second of the year 10000 UTC, and -62135596800 is the start of year 1,
// so one day less falls before it. Colour channels must lie in 0 to 1, which NaN fails too,
// although a test for below 0 or above 1 would let it pass. The byte 0xff never occurs in UTF-8,
// and ed a0 80 would encode a surrogate, which UTF-8 forbids.
INSTANTIATE_TEST_SUITE_P(
    Values, PullRefusalTest,
    ::testing::Values(RefusedValueCase{"FarPastDate", "date", cloud::Timestamp{-1e17}},
                      RefusedValueCase{"DueAfterYear9999", "due", cloud::Timestamp{253402300800.0}},
                      RefusedValueCase{"DateBeforeYear1", "date", cloud::Timestamp{-62135596800.0 - 86400.0}},
                      RefusedValueCase{"ColourAboveOne", "colorGreen", 1.5},
                      RefusedValueCase{"NegativeAlpha", "colorAlpha", -0.25},
                      RefusedValueCase{"NotANumber", "colorRed", std::nan("")},
                      RefusedValueCase{"NameNotUtf8", "name", std::string("bad \xff name")},
                      RefusedValueCase{"SurrogateInDescription", "desc", std::string("\xed\xa0\x80")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudSyncTest, DatesAtTheEdgesOfTheWritableYearsAreApplied)
{
    task early = sampleTask("EARLY", "year 1");
    early.date = -62135596800.0 + 2 * 86400.0; // 0001-01-03 UTC
    task late = sampleTask("LATE", "year 9999");
    // 253402214400 is the start of 9999-12-31 UTC. Time zones differ from UTC by less than a day,
    // so two days of margin keep this date and the early one within the writable years in local
    // time as well.
    late.due = 253402214400.0 - 2 * 86400.0; // 9999-12-29 UTC
    db->put(recordOf(early, "R1"));
    db->put(recordOf(late, "R2"));
    ASSERT_TRUE(pull());
    ASSERT_EQ(store().tasks.size(), 2u);
    // Compared exactly: whole seconds of this size fit a double without rounding.
    EXPECT_EQ(store().tasks[0].date, early.date);
    EXPECT_EQ(store().tasks[1].due, late.due);
}

// For a user who never set the cloud up, the window's and the command line's delete, and a pull,
// neither talk to a database nor create its file.
TEST_F(CloudSyncTest, WithoutACloudSetUpDeleteAndPullTouchNothing)
{
    // Made without a database, so each run has to find out from the settings whether there is one
    // to open.
    sync = std::make_unique<cloud::CloudSync>(store());
    const auto file = tamsel::testing::environment().dataDir / "cloud.sqlite";
    LogCapture log;
    EXPECT_TRUE(runToCompletion([&](auto done) { sync->deleteTaskFromCloud("K", done); }))
        << "a cloud never set up holds no record of the task";
    EXPECT_TRUE(sync->lastReport().notSetUp);
    EXPECT_TRUE(log.lines().empty());
    // Without a set-up the delete succeeds, as there is nothing to remove, but the pull fails
    // because it has brought nothing in. Both mark the report as notSetUp.
    EXPECT_FALSE(pull());
    EXPECT_TRUE(sync->lastReport().notSetUp);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Choosing a backend in the settings sets it up.
    platform::settings().setString(cloud::kCloudBackendKey, cloud::kBackendLocal);
    EXPECT_FALSE(runToCompletion([&](auto done) { sync->deleteTaskFromCloud("K", done); }))
        << "the database is asked now, and has no record of the key";
    // This failure comes from the database, so the report no longer says notSetUp, and opening the
    // database has created the file.
    EXPECT_FALSE(sync->lastReport().notSetUp);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(CloudSyncTest, DarkAppearanceInvertsPulledColoursAndPushesTheLightOnes)
{
    platform::settings().setString("AppleInterfaceStyle", "Dark");
    task t = sampleTask("K", "n");
    t.color = {0.2, 0.4, 1.0, 0.5};
    // The record holds the light colour; written in the light appearance.
    platform::settings().setString("AppleInterfaceStyle", "Light");
    db->put(recordOf(t, "R"));
    platform::settings().setString("AppleInterfaceStyle", "Dark");

    ASSERT_TRUE(pull());
    ASSERT_EQ(store().tasks.size(), 1u);
    const Color shown = store().tasks[0].color;
    // Each channel is shown as 1 - c: 0.2 gives 0.8, 0.4 gives 0.6 and 1.0 gives 0.0. Alpha stays
    // at 0.5.
    EXPECT_NEAR(shown.red, 0.8, 1e-12);
    EXPECT_NEAR(shown.green, 0.6, 1e-12);
    EXPECT_NEAR(shown.blue, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(shown.alpha, 0.5);

    // The push turns the shown colours back before saving, 1 - 0.8 = 0.2. Without that, each pull
    // and push in the dark appearance would flip the stored colour.
    ASSERT_TRUE(push());
    const auto stored = db->stored();
    // The push updated the pulled record, found by its key, so the first stored record is the one
    // to check.
    const auto& f = stored[0].fields;
    EXPECT_NEAR(std::get<double>(f.at("colorRed")), 0.2, 1e-12);
    EXPECT_NEAR(std::get<double>(f.at("colorGreen")), 0.4, 1e-12);
    EXPECT_NEAR(std::get<double>(f.at("colorBlue")), 1.0, 1e-12);
}

TEST_F(CloudSyncTest, DeleteRemovesEveryRecordOfTheKey)
{
    db->put(recordOf(sampleTask("K", "a"), "R1"));
    db->put(recordOf(sampleTask("K", "a"), "R2"));
    db->put(recordOf(sampleTask("OTHER", "b"), "R3"));
    // One call removes both records of the key, and R3 stays because its key differs.
    ASSERT_TRUE(runToCompletion([&](auto done) { sync->deleteTaskFromCloud("K", done); }));
    ASSERT_EQ(db->stored().size(), 1u);
    EXPECT_EQ(db->stored()[0].recordName, "R3");

    // Nothing left to delete for that key: the run fails (the delete command ignores it).
    EXPECT_FALSE(runToCompletion([&](auto done) { sync->deleteTaskFromCloud("K", done); }));
}

TEST_F(CloudSyncTest, AFailedRecordDeleteFailsTheRun)
{
    db->put(recordOf(sampleTask("K", "a"), "R1"));
    db->put(recordOf(sampleTask("K", "a"), "R2"));
    db->failWith = [](const MemoryCloudDatabase::Request& r) -> std::optional<CloudError> {
        // For a delete the argument is the record name, not the task's key as in a lookup, so one
        // of two records with the same key can be made to fail.
        if (r.kind == Kind::Delete && r.argument == "R1")
            return CloudError{"NETWORK_FAILURE", "timed out"};
        return std::nullopt;
    };
    EXPECT_FALSE(runToCompletion([&](auto done) { sync->deleteTaskFromCloud("K", done); }));
    // The failure on R1 does not keep R2 from being deleted, but it does make the run fail.
    ASSERT_EQ(db->stored().size(), 1u);
    EXPECT_EQ(db->stored()[0].recordName, "R1");
}

TEST_F(CloudSyncTest, TheStatusLineKeepsTheAccountTextUntilAPullCompletes)
{
    add(sampleTask("K", "a"));
    db->status = AccountStatus::NoAccount;
    EXPECT_FALSE(push());
    EXPECT_EQ(store().lastMessage, "----iCloud:User is NOT Logged In----");

    db->status = AccountStatus::Available;
    // An Available answer leaves the status text alone, so the older account message is still
    // there after a push that succeeded.
    EXPECT_TRUE(push());
    EXPECT_EQ(store().lastMessage, "----iCloud:User is NOT Logged In----") << "a push never writes the status text";

    EXPECT_TRUE(pull());
    EXPECT_EQ(store().lastMessage, "----iCloud:Update Complete!----");
}

TEST_F(CloudSyncTest, ARunOpensTheDatabaseTheSettingsChooseWhenNoneIsSet)
{
    sync = std::make_unique<cloud::CloudSync>(store());
    add(sampleTask("K", "a"));
    // No backend is chosen in this test, yet the push opens a database and creates its file,
    // unlike the delete and the pull of the test without a cloud set-up.
    ASSERT_TRUE(push());
    EXPECT_TRUE(std::filesystem::exists(tamsel::testing::environment().dataDir / "cloud.sqlite"));
}

// A watched push goes in parts, tells its progress after each, and a cancel between two parts
// leaves the sent tasks saved whole and names every other one.
TEST_F(CloudSyncTest, AWatchedPushTellsItsProgressAndStopsCleanlyWhenCancelled)
{
    const std::size_t part = cloud::CloudSync::kPushPartTasks;
    // Makes three parts, two full ones and a last one of 37 tasks, so a cancel after the first
    // part leaves both a full and a short part unsent.
    const std::size_t total = 2 * part + 37;
    for (std::size_t i = 0; i < total; ++i)
        add(sampleTask("K-" + std::to_string(i), "task " + std::to_string(i)));
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    sync->setProgress([&](std::size_t done, std::size_t of) {
        seen.emplace_back(done, of);
        // Cancels from inside the progress call, once the first part is saved and before the next
        // one is sent.
        if (done == part)
            sync->cancel();
    });
    NotificationCount notes;
    EXPECT_FALSE(push());

    // One call before anything is sent and one after the first part; the cancelled run tells no
    // progress after that.
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{0, total}, {part, total}};
    EXPECT_EQ(seen, expected);
    const cloud::RunReport& report = sync->lastReport();
    EXPECT_TRUE(report.cancelled);
    // With total = 2 * part + 37, the tasks not saved are part + 37.
    EXPECT_EQ(report.notSaved.size(), total - part);
    // The first part is in the cloud, every record of it whole; none of the rest is.
    const std::vector<CloudRecord> stored = db->stored();
    ASSERT_EQ(stored.size(), part);
    std::set<std::string> sent;
    for (const CloudRecord& r : stored) {
        std::string why;
        const std::optional<task> t = cloud::readTaskRecord(r, false, &why);
        ASSERT_TRUE(t) << why;
        // Selects the local task with the record's key, so selectedTask on the next line is the
        // one to compare with. The equality shows that the record was saved whole.
        store().findTask(t->key);
        EXPECT_EQ(*t, store().selectedTask());
        sent.insert(t->key);
    }
    // Together with the counts above, this shows that each task is either stored or named as not
    // saved, not both.
    for (const std::string& key : report.notSaved)
        EXPECT_EQ(sent.count(key), 0u) << key << " was sent and named as not saved";
    EXPECT_EQ(store().lastMessage, "----iCloud:Push cancelled, " + std::to_string(part) + " of " +
                                       std::to_string(total) + " task(s) saved, " + std::to_string(total - part) +
                                       " not saved----");
    EXPECT_GE(notes.update, 1);

    // The next push, not cancelled, sends the rest and is told to the end of its parts.
    seen.clear();
    // Replaces the callback that cancels; left in place, it would stop this push after the first
    // part too.
    sync->setProgress([&](std::size_t done, std::size_t of) { seen.emplace_back(done, of); });
    EXPECT_TRUE(push());
    EXPECT_EQ(db->stored().size(), total);
    // The count covers all tasks again, not just those left over. The tasks already stored are
    // matched by key, so the database ends with total records. The last number told is 2 * part;
    // the short last part adds no call.
    const std::vector<std::pair<std::size_t, std::size_t>> all = {{0, total}, {part, total}, {2 * part, total}};
    EXPECT_EQ(seen, all);
    EXPECT_FALSE(sync->lastReport().cancelled);
}

TEST_F(CloudSyncTest, ACancelledPullChangesNothing)
{
    db->put(recordOf(sampleTask("K-1", "from the cloud"), "R1"));
    add(sampleTask("K-1", "local"));
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    sync->setProgress([&](std::size_t done, std::size_t of) { seen.emplace_back(done, of); });
    // The outcome starts as true, so the false checked below must come from the completion.
    bool done = false, outcome = true;
    NotificationCount notes;
    sync->updateFromCloud([&](bool ok) {
        done = true;
        outcome = ok;
    });
    // Comes before the main thread is drained, so no answer of this run has been handled yet. The
    // completion is still called, with false.
    sync->cancel();
    ASSERT_TRUE(drain(done));
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(sync->lastReport().cancelled);
    const std::vector<std::pair<std::size_t, std::size_t>> busy = {{0, 0}};
    EXPECT_EQ(seen, busy) << "a pull's amount is not known: a busy indicator";
    ASSERT_EQ(store().tasks.size(), 1u);
    EXPECT_EQ(store().tasks[0].name, "local");
    // No reload means the task list was not rewritten.
    EXPECT_EQ(notes.reload, 0);
    EXPECT_EQ(store().lastMessage, "----iCloud:Pull cancelled, nothing changed----");

    // A cancel reaches only the run under way: the next pull applies the record.
    EXPECT_TRUE(pull());
    EXPECT_EQ(store().tasks[0].name, "from the cloud");
}

} // namespace
} // namespace tamsel
