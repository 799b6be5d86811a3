#include "cloud/caldav_database.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud_test_support.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "radicale_server.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <future>

namespace tamsel::cloud {
namespace {

using testing::LogCapture;
using testing::RadicaleServer;
using testing::runToCompletion;
using testing::sampleTask;

// Tasks whose every field must come back from the server exactly as it went.
std::vector<task> fixtureTasks()
{
    task plain = sampleTask("KEY-PLAIN", "Plain task");

    task marks = sampleTask("KEY-MARKS", "Pipes | and ^ carets ^|^");
    marks.desc = "line one\nline | two ^\n\nline four, with; commas\\";
    marks.client = "Client | A^B";
    marks.teamMember = "Team ^ member |";
    marks.statusName = "Closed | done";
    marks.priorityName = "Low ^";
    marks.status = 1;
    marks.priority = 0;

    task emoji = sampleTask("KEY-EMOJI", "Emoji 🎉 task ✅ – Ünïcödé");
    emoji.desc = "👩‍💻 line\n🚀";
    emoji.hidden = true;
    emoji.priority = 1;
    emoji.priorityName = "Medium";

    task dark = sampleTask("KEY-DARK", "Dark colours");
    dark.color = {0.0, 0.0, 0.0, 1.0};
    dark.startHour = 0;
    dark.startMin = 0;
    dark.endHour = 23;
    dark.endMin = 59;

    task nearlyBlack = sampleTask("KEY-NEARLY-BLACK", "Nearly black, half transparent");
    nearlyBlack.color = {0.01, 0.02, 1.0 / 3.0, 0.5};
    nearlyBlack.desc = "";
    nearlyBlack.hidden = true;
    return {plain, marks, emoji, dark, nearlyBlack};
}

class CalDavTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        CalDavDatabase::forgetListings();
        server = std::make_unique<RadicaleServer>();
        settings.server = server->address();
        settings.user = RadicaleServer::kUser;
        settings.connectTimeout = std::chrono::milliseconds(3000);
        settings.timeout = std::chrono::milliseconds(20000);
        storePassword(RadicaleServer::kPassword);
        database = std::make_shared<CalDavDatabase>(settings);
    }
    void storePassword(const std::string& password)
    {
        platform::credentialStore().store(kCalDavPasswordKind, calDavAccount(settings), password);
    }
    static void add(const task& t) { taskManager().appendTask(task(t)); }
    template <typename Start> bool run(Start start)
    {
        CloudSync sync(taskManager(), database);
        return runToCompletion([&](auto done) { start(sync, done); }, 60.0);
    }
    bool push()
    {
        return run([](CloudSync& sync, auto done) { sync.syncToCloud(done); });
    }
    bool pull()
    {
        return run([](CloudSync& sync, auto done) { sync.updateFromCloud(done); });
    }
    // The task list made by discovery on the test server.
    std::string calendarAddress() const { return server->address() + RadicaleServer::kUser + "/tamsel/"; }
    // Runs the second client against the task list; its standard output.
    std::string peer(std::vector<std::string> args)
    {
        std::vector<std::string> all{std::string(TAMSEL_SOURCE_DIR) + "/tests/core/cloud/caldav_peer.py",
                                     server->address(), RadicaleServer::kUser, RadicaleServer::kPassword,
                                     calendarAddress()};
        all.insert(all.end(), args.begin(), args.end());
        auto result = tamsel::testing::runProgram(tamsel::testing::kSystemPython, all);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    QueryAnswer queryByKey(const std::string& key)
    {
        std::promise<QueryAnswer> answer;
        database->queryByKey(kTaskRecordType, key, [&](QueryAnswer a) { answer.set_value(std::move(a)); });
        return answer.get_future().get();
    }
    SaveAnswer save(CloudRecord record)
    {
        std::promise<SaveAnswer> answer;
        database->save(std::move(record), [&](SaveAnswer a) { answer.set_value(std::move(a)); });
        return answer.get_future().get();
    }

    std::unique_ptr<RadicaleServer> server;
    CalDavSettings settings;
    std::shared_ptr<CalDavDatabase> database;
};

// Every field of every fixture task survives a push and a pull through a fresh database that knows
// nothing of the push; the task list is found, or made, by discovery.
TEST_F(CalDavTest, PushThenPullRestoresEveryField)
{
    LogCapture log;
    const std::vector<task> tasks = fixtureTasks();
    for (const task& t : tasks)
        add(t);
    ASSERT_TRUE(push());
    EXPECT_TRUE(log.anyContains("made the task list \"Tamsel\""));
    EXPECT_EQ(peer({"count"}), std::to_string(tasks.size()) + "\n");

    taskManager().tasks.clear();
    CalDavDatabase::forgetListings();
    database = std::make_shared<CalDavDatabase>(settings);
    ASSERT_TRUE(pull());
    ASSERT_EQ(taskManager().tasks.size(), tasks.size());
    for (const task& t : tasks) {
        ASSERT_GE(taskManager().findTask(t.key), 0) << t.key;
        EXPECT_EQ(taskManager().selectedTask(), t) << t.key;
    }
    EXPECT_FALSE(log.anyContains(RadicaleServer::kPassword));
}

// Another client's edit of a task and a task it made both arrive with the next pull; a pull with no
// change since asks the server only what changed.
TEST_F(CalDavTest, PeerEditsAndNewTasksArePulled)
{
    task edited = sampleTask("KEY-EDITED", "Before the peer");
    task untouched = sampleTask("KEY-UNTOUCHED", "Nobody touches this");
    add(edited);
    add(untouched);
    ASSERT_TRUE(push());

    peer({"edit", "KEY-EDITED", "Renamed by the peer | ^ 🎉"});
    peer({"create", "peer-made-1", "Made by the peer", "20240110T170000Z"});
    ASSERT_TRUE(pull());

    ASSERT_EQ(taskManager().tasks.size(), 3u);
    ASSERT_GE(taskManager().findTask("KEY-EDITED"), 0);
    task expected = edited;
    expected.name = "Renamed by the peer | ^ 🎉";
    EXPECT_EQ(taskManager().selectedTask(), expected);
    ASSERT_GE(taskManager().findTask("KEY-UNTOUCHED"), 0);
    EXPECT_EQ(taskManager().selectedTask(), untouched);
    ASSERT_GE(taskManager().findTask("peer-made-1"), 0);
    const task made = taskManager().selectedTask();
    EXPECT_EQ(made.name, "Made by the peer");
    // Due 2024-01-10 17:00 UTC: that day in New York, at noon.
    EXPECT_EQ(made.due, 1704862800.0);
    EXPECT_EQ(made.endHour, 12);
    EXPECT_EQ(made.endMin, 0);
    EXPECT_EQ(made.status, 0);
    EXPECT_FALSE(made.hidden);

    const long before = database->requestCount();
    ASSERT_TRUE(pull());
    EXPECT_LE(database->requestCount() - before, 1);
}

// An update of a task someone else changed since it was read is refused by the server's ETag check,
// reported as a conflict, and leaves the other client's version in place.
TEST_F(CalDavTest, ConflictingEditIsReportedAndNothingOverwritten)
{
    add(sampleTask("KEY-CONFLICT", "Ours"));
    ASSERT_TRUE(push());
    QueryAnswer read = queryByKey("KEY-CONFLICT");
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.records.size(), 1u);

    peer({"edit", "KEY-CONFLICT", "Theirs"});
    CloudRecord stale = read.records.front();
    stale.fields["name"] = std::string("Ours, edited later");
    SaveAnswer saved = save(stale);
    ASSERT_TRUE(saved.error);
    EXPECT_EQ(saved.error->code, "CONFLICT");
    EXPECT_NE(saved.error->message.find("not overwritten"), std::string::npos) << saved.error->message;
    EXPECT_NE(peer({"get", "KEY-CONFLICT"}).find("SUMMARY:Theirs"), std::string::npos);

    // A second copy of a task that is already there is refused the same way.
    CloudRecord again = stale;
    again.changeTag.clear();
    SaveAnswer created = save(again);
    ASSERT_TRUE(created.error);
    EXPECT_EQ(created.error->code, "CONFLICT");
    EXPECT_NE(peer({"get", "KEY-CONFLICT"}).find("SUMMARY:Theirs"), std::string::npos);
}

// A wrong password fails the push with a message that says so, after one refused request, and the
// password itself never reaches the log.
TEST_F(CalDavTest, WrongPasswordIsRefusedWithAClearMessage)
{
    storePassword("not-the-password");
    database = std::make_shared<CalDavDatabase>(settings);
    for (int i = 0; i < 3; ++i)
        add(sampleTask("KEY-" + std::to_string(i), "Task"));
    LogCapture log;
    EXPECT_FALSE(push());
    EXPECT_EQ(taskManager().lastMessage, "----iCloud:User is NOT Logged In----");
    EXPECT_TRUE(log.anyContains("the CalDAV server refused the user name \"alice\" or its password"));
    EXPECT_LE(database->requestCount(), 2); // the well-known address redirects once first
    EXPECT_FALSE(log.anyContains("not-the-password"));
}

// Deleting a task removes its resource from the task list.
TEST_F(CalDavTest, DeleteRemovesTheResource)
{
    add(sampleTask("KEY-GONE", "Soon gone"));
    add(sampleTask("KEY-STAYS", "Stays"));
    ASSERT_TRUE(push());
    EXPECT_TRUE(run([](CloudSync& sync, auto done) { sync.deleteTaskFromCloud("KEY-GONE", done); }));
    EXPECT_EQ(peer({"count"}), "1\n");
    EXPECT_FALSE(run([](CloudSync& sync, auto done) { sync.deleteTaskFromCloud("KEY-GONE", done); }));
}

// A database opened again finds the task list made before instead of making a second one, and a
// chosen calendar is used as it is.
TEST_F(CalDavTest, DiscoveryFindsTheTaskListAgain)
{
    add(sampleTask("KEY-1", "One"));
    ASSERT_TRUE(push());
    LogCapture log;
    database = std::make_shared<CalDavDatabase>(settings);
    add(sampleTask("KEY-2", "Two"));
    ASSERT_TRUE(push());
    EXPECT_FALSE(log.anyContains("made the task list"));
    EXPECT_EQ(peer({"count"}), "2\n");

    CalDavSettings chosen = settings;
    chosen.calendar = "/alice/tamsel/";
    database = std::make_shared<CalDavDatabase>(chosen);
    ASSERT_TRUE(pull());
    EXPECT_EQ(taskManager().tasks.size(), 2u);

    chosen.calendar = "/alice/no-such-list/";
    database = std::make_shared<CalDavDatabase>(chosen);
    EXPECT_FALSE(pull());
}

struct AddressCase
{
    const char* server;
    bool usable;
};

class CalDavAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

// The password goes out over TLS, or in the clear to this machine only.
TEST_P(CalDavAddressTest, OnlyHttpsOrLoopbackCarriesThePassword)
{
    CalDavSettings s;
    s.server = GetParam().server;
    s.user = "alice";
    EXPECT_EQ(CalDavDatabase::checkSettings(s).empty(), GetParam().usable) << s.server;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CalDavAddressTest,
    ::testing::Values(AddressCase{"https://dav.example.com/", true},
                      AddressCase{"https://dav.example.com/remote.php/dav", true},
                      AddressCase{"http://127.0.0.1:5232/", true}, AddressCase{"http://localhost:5232", true},
                      AddressCase{"http://[::1]:5232/", true}, AddressCase{"http://dav.example.com/", false},
                      AddressCase{"http://127.0.0.1.example.com/", false}, AddressCase{"ftp://dav.example.com/", false},
                      AddressCase{"not an address", false}, AddressCase{"", false}));

} // namespace
} // namespace tamsel::cloud
