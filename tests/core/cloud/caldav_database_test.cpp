// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/caldav_database.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud_test_support.h"
#include "core/cli/cli_runner.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"
#include "radicale_server.h"
#include "support/loopback_http_server.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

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
        sync.setSyncStateFile(stateFile);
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
    /// This machine's remembered sync state.
    std::filesystem::path stateFile = tamsel::testing::environment().home / "sync-state.sqlite";
};

// Every field of every fixture task survives a push and a pull through a fresh database and sync
// state that know nothing of the push (another machine); the task list is found, or made, by discovery.
TEST_F(CalDavTest, PushThenPullRestoresEveryField)
{
    LogCapture log;
    const std::vector<task> tasks = fixtureTasks();
    for (const task& t : tasks)
        add(t);
    ASSERT_TRUE(push());
    EXPECT_TRUE(log.anyContains("made the task list \"Tamsel\""));
    EXPECT_EQ(peer({"count"}), std::to_string(tasks.size()) + "\n");

    taskManager().removeAllTasks();
    CalDavDatabase::forgetListings();
    database = std::make_shared<CalDavDatabase>(settings);
    stateFile = tamsel::testing::environment().home / "other-machine.sqlite";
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

// A sync token the server no longer knows is answered with a full listing, which still brings in
// what changed.
TEST_F(CalDavTest, AForgottenSyncTokenFallsBackToTheFullListing)
{
    add(sampleTask("KEY-KEPT", "Kept"));
    add(sampleTask("KEY-EDITED", "Before"));
    ASSERT_TRUE(push());
    ASSERT_TRUE(pull());
    std::filesystem::remove_all(server->collections() / RadicaleServer::kUser / "tamsel" / ".Radicale.cache" /
                                "sync-token");
    peer({"edit", "KEY-EDITED", "After"});

    LogCapture log;
    const long before = database->requestCount();
    ASSERT_TRUE(pull());
    EXPECT_TRUE(log.anyContains("CalDAV sync token refused (403), listing everything"));
    EXPECT_EQ(database->requestCount() - before, 3); // the refused sync, the new token, the listing
    ASSERT_GE(taskManager().findTask("KEY-EDITED"), 0);
    EXPECT_EQ(taskManager().selectedTask().name, "After");
    EXPECT_EQ(taskManager().tasks.size(), 2u);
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

// A push after another client changed one field of a task and before a pull merges: the other
// client's field and the one changed here both reach the server and the list.
TEST_F(CalDavTest, APushOverAnotherClientsEditOfAnotherFieldKeepsBoth)
{
    add(sampleTask("KEY-BOTH", "Ours"));
    add(sampleTask("KEY-OTHER", "Only ours"));
    ASSERT_TRUE(push());
    peer({"edit", "KEY-BOTH", "Theirs"});
    ASSERT_GE(taskManager().findTask("KEY-BOTH"), 0);
    const TaskList& list = taskManager().fullList();
    taskManager().updateSlot(list.slotAt(static_cast<size_t>(taskManager().selected())),
                             [](task& t) { t.desc = "our later edit"; });

    ASSERT_TRUE(push());
    const std::string onServer = peer({"get", "KEY-BOTH"});
    EXPECT_NE(onServer.find("SUMMARY:Theirs"), std::string::npos) << onServer;
    EXPECT_NE(onServer.find("DESCRIPTION:our later edit"), std::string::npos) << onServer;
    ASSERT_GE(taskManager().findTask("KEY-BOTH"), 0);
    EXPECT_EQ(taskManager().selectedTask().name, "Theirs");
    EXPECT_EQ(taskManager().selectedTask().desc, "our later edit");
}

// Many keys are looked up at once, and a batch of saves goes on past a conflict (which ends nothing
// but that one task's update) while every other task is saved.
TEST_F(CalDavTest, BatchLookupAndSaveGoOnPastAConflict)
{
    add(sampleTask("KEY-A", "A"));
    add(sampleTask("KEY-B", "B"));
    add(sampleTask("KEY-C", "C"));
    ASSERT_TRUE(push());

    std::promise<QueryAnswer> looked;
    database->queryByKeys(kTaskRecordType, {"KEY-A", "KEY-B", "KEY-MISSING"},
                          [&](QueryAnswer a) { looked.set_value(std::move(a)); });
    QueryAnswer found = looked.get_future().get();
    ASSERT_FALSE(found.error);
    ASSERT_EQ(found.records.size(), 2u);

    peer({"edit", "KEY-B", "B by the peer"});
    for (CloudRecord& r : found.records)
        r.fields["name"] = std::string("Renamed by us");
    std::promise<SaveBatchAnswer> saved;
    database->saveBatch(found.records, [&](SaveBatchAnswer a) { saved.set_value(std::move(a)); });
    SaveBatchAnswer answer = saved.get_future().get();
    EXPECT_FALSE(answer.error);
    ASSERT_EQ(answer.saves.size(), 2u);
    int conflicts = 0;
    for (const SaveAnswer& a : answer.saves)
        conflicts += a.error && a.error->code == "CONFLICT";
    EXPECT_EQ(conflicts, 1);
    EXPECT_NE(peer({"get", "KEY-A"}).find("SUMMARY:Renamed by us"), std::string::npos);
    EXPECT_NE(peer({"get", "KEY-B"}).find("SUMMARY:B by the peer"), std::string::npos);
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
    EXPECT_EQ(taskManager().lastMessage,
              "CalDAV: stopped (AUTHENTICATION_FAILED), 0 received, 0 sent, 0 deleted, 0 conflicts");
    EXPECT_TRUE(log.anyContains("the CalDAV server refused the user name \"alice\" or its password"));
    EXPECT_LE(database->requestCount(), 2); // the well-known address redirects once first
    EXPECT_FALSE(log.anyContains("not-the-password"));
    // Every line of the run names the backend it went to.
    EXPECT_TRUE(log.anyContains("CalDAV run stopped: AUTHENTICATION_FAILED"));
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("CloudKit"), std::string::npos) << line;
}

// The command line pushes to the server the settings name, with the password from the environment
// where the keyring holds none, and says so plainly when the password is wrong.
TEST_F(CalDavTest, CommandLinePushesWithThePasswordFromTheEnvironment)
{
    auto& s = platform::settings();
    s.setString(kCloudBackendKey, kBackendCalDav);
    s.setString(kCalDavServerKey, server->address());
    s.setString(kCalDavUserKey, RadicaleServer::kUser);
    TaskManager store;
    store.appendTask(sampleTask("KEY-CLI-1", "From the command line"));
    store.appendTask(sampleTask("KEY-CLI-2", "And another"));
    ASSERT_TRUE(TaskFile(tamsel::testing::environment().documents / "tamsellist.txt").writeTaskFile(store));

    ::setenv(kCalDavPasswordVariable, "wrong", 1);
    auto refused = tamsel::testing::runCli({"cloud", "push"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE((refused.out + refused.err).find("refused the user name \"alice\" or its password"), std::string::npos)
        << refused.out << refused.err;

    ::setenv(kCalDavPasswordVariable, RadicaleServer::kPassword, 1);
    auto pushed = tamsel::testing::runCli({"cloud", "push"});
    ::unsetenv(kCalDavPasswordVariable);
    EXPECT_EQ(pushed.status, 0) << pushed.out << pushed.err;
    EXPECT_EQ(peer({"count"}), "2\n");
    EXPECT_EQ((pushed.out + pushed.err).find(RadicaleServer::kPassword), std::string::npos);
}

// Signing in from the command line tries the password before it keeps it; a kept one serves the
// next push.
TEST_F(CalDavTest, CommandLineSignInKeepsOnlyAPasswordTheServerAccepts)
{
    auto& s = platform::settings();
    s.setString(kCloudBackendKey, kBackendCalDav);
    s.setString(kCalDavServerKey, server->address());
    s.setString(kCalDavUserKey, RadicaleServer::kUser);
    TaskManager store;
    store.appendTask(sampleTask("KEY-SIGNED-IN", "Pushed with the kept password"));
    ASSERT_TRUE(TaskFile(tamsel::testing::environment().documents / "tamsellist.txt").writeTaskFile(store));

    if (!platform::SecretServiceStore().available()) {
        // Without a keyring (outside scripts/test's session) the password has nowhere to go.
        auto noKeyring = tamsel::testing::runCli({"cloud", "sign-in"}, std::string(RadicaleServer::kPassword) + "\n");
        EXPECT_EQ(noKeyring.status, 1);
        EXPECT_NE(noKeyring.err.find(kCalDavPasswordVariable), std::string::npos) << noKeyring.err;
        return;
    }
    auto refused = tamsel::testing::runCli({"cloud", "sign-in"}, "wrong\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("refused the user name \"alice\" or the password"), std::string::npos) << refused.err;
    EXPECT_NE(tamsel::testing::runCli({"cloud", "push"}).status, 0);

    auto signedIn = tamsel::testing::runCli({"cloud", "sign-in"}, std::string(RadicaleServer::kPassword) + "\n");
    EXPECT_EQ(signedIn.status, 0) << signedIn.err;
    auto pushed = tamsel::testing::runCli({"cloud", "push"});
    EXPECT_EQ(pushed.status, 0) << pushed.out << pushed.err;
    EXPECT_EQ(peer({"count"}), "1\n");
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

// A loopback HTTP server that answers each request, whatever its method, with the next of its
// canned answers (the last one again once they run out), one request per connection.
class ScriptedServer
{
public:
    explicit ScriptedServer(std::vector<std::string> answers) : m_answers(std::move(answers))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_socket, 8) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no loopback socket");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedServer()
    {
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    int requests() const { return m_requests.load(); }

private:
    void serve()
    {
        while (!m_stop) {
            int c = ::accept(m_socket, nullptr, nullptr);
            if (c < 0)
                return;
            std::string in;
            char buf[4096];
            ssize_t n = 0;
            // The head, then as much body as it announces.
            while (in.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buf, sizeof buf)) > 0)
                in.append(buf, static_cast<size_t>(n));
            const size_t head = in.find("\r\n\r\n");
            size_t length = 0;
            if (auto at = in.find("Content-Length: "); at != std::string::npos)
                length = std::stoul(in.substr(at + 16));
            while (head != std::string::npos && in.size() < head + 4 + length && (n = ::read(c, buf, sizeof buf)) > 0)
                in.append(buf, static_cast<size_t>(n));
            const int i = m_requests++;
            const std::string& answer = m_answers[std::min<size_t>(static_cast<size_t>(i), m_answers.size() - 1)];
            [[maybe_unused]] ssize_t w = ::write(c, answer.data(), answer.size());
            ::close(c);
        }
    }
    std::vector<std::string> m_answers;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

std::string httpAnswer(const std::string& statusLine, const std::string& headers, const std::string& body = "")
{
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

const std::string kBusy = httpAnswer("503 Service Unavailable", "Retry-After: 0\r\n");
const std::string kThrottledAnswer = httpAnswer("429 Too Many Requests", "Retry-After: 0\r\n");
const std::string kTaskList = httpAnswer(
    "207 Multi-Status", "Content-Type: application/xml\r\n",
    "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
    "<d:response><d:href>/alice/tasks/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:calendar/>"
    "</d:resourcetype><c:supported-calendar-component-set><c:comp name=\"VTODO\"/>"
    "</c:supported-calendar-component-set></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
    "</d:response></d:multistatus>");

struct ThrottleCase
{
    const char* name;
    std::vector<std::string> answers;
    bool available; ///< whether the account check gets through in the end
    int requests;   ///< how many requests reach the server
};

class CalDavThrottleTest : public ::testing::TestWithParam<ThrottleCase>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

// A busy server is asked again as its Retry-After says, at most three times; then the request
// fails with the server's refusal.
TEST_P(CalDavThrottleTest, WaitsAsTheServerAsksAtMostThreeTimes)
{
    ScriptedServer server(GetParam().answers);
    CalDavSettings s;
    s.server = server.address();
    s.user = "alice";
    s.calendar = "/alice/tasks/";
    auto db = std::make_shared<CalDavDatabase>(s, "pw");
    std::promise<AccountAnswer> answered;
    db->accountStatus([&](AccountAnswer a) { answered.set_value(std::move(a)); });
    AccountAnswer a = answered.get_future().get();
    if (GetParam().available) {
        EXPECT_FALSE(a.error);
        EXPECT_EQ(a.status, AccountStatus::Available);
    } else {
        ASSERT_TRUE(a.error);
        EXPECT_TRUE(a.error->code == kThrottled || a.error->code == kTryAgainLater) << a.error->code;
        EXPECT_TRUE(endsRun(*a.error));
    }
    EXPECT_EQ(server.requests(), GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CalDavThrottleTest,
    ::testing::Values(ThrottleCase{"BusyTwiceThenFine", {kBusy, kThrottledAnswer, kTaskList}, true, 3},
                      ThrottleCase{"BusyThriceThenFine", {kBusy, kBusy, kBusy, kTaskList}, true, 4},
                      ThrottleCase{"AlwaysThrottled", {kThrottledAnswer}, false, 4},
                      ThrottleCase{
                          "BusyWithoutRetryAfter", {httpAnswer("503 Service Unavailable", ""), kTaskList}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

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

// --- servers that send the password elsewhere, or list without end ---------------------------------

using testing::LoopbackHttpServer;

std::string multistatus(const std::string& responses, const std::string& syncToken = "")
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
           responses + (syncToken.empty() ? "" : "<d:sync-token>" + syncToken + "</d:sync-token>") + "</d:multistatus>";
}

std::string propResponse(const std::string& href, const std::string& props)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

std::string answer207(const std::string& body)
{
    return LoopbackHttpServer::answer("207 Multi-Status", "Content-Type: application/xml\r\n", body);
}

struct ForeignCase
{
    const char* name;
    /// The answer of the user's server to a request, given the other server's address.
    std::function<std::string(const LoopbackHttpServer::Request&, const std::string& other)> answer;
    /// The address the refusal names.
    std::function<std::string(const std::string& other)> named;
};

class CalDavForeignAddressTest : public ::testing::TestWithParam<ForeignCase>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

// A server that sends the request on to another port or host, or names the user's principal or
// calendar home there, never gets the password sent there: the run stops with a message naming
// that address, and never says the user is not signed in.
TEST_P(CalDavForeignAddressTest, ThePasswordGoesOnlyToTheServerItWasGivenFor)
{
    LoopbackHttpServer other([](const auto&, const auto& write) {
        write(LoopbackHttpServer::answer("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n"));
    });
    const std::string otherAddress = other.address();
    LoopbackHttpServer server(
        [&](const auto& request, const auto& write) { write(GetParam().answer(request, otherAddress)); });
    CalDavSettings s;
    s.server = server.address() + "/";
    s.user = "alice";
    auto db = std::make_shared<CalDavDatabase>(s, "secret-pw");
    std::promise<AccountAnswer> answered;
    db->accountStatus([&](AccountAnswer a) { answered.set_value(std::move(a)); });
    AccountAnswer a = answered.get_future().get();
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, kForeignAddress);
    EXPECT_NE(a.error->message.find(GetParam().named(otherAddress)), std::string::npos) << a.error->message;
    EXPECT_NE(a.status, AccountStatus::NoAccount);
    EXPECT_TRUE(other.requests().empty());
    for (const auto& r : server.requests())
        EXPECT_EQ(r.header("authorization"), "Basic YWxpY2U6c2VjcmV0LXB3") << r.target;

    // The command line says the same, not "Not signed in".
    auto& settings = platform::settings();
    settings.setString(kCloudBackendKey, kBackendCalDav);
    settings.setString(kCalDavServerKey, s.server);
    settings.setString(kCalDavUserKey, s.user);
    TaskManager store;
    store.appendTask(sampleTask("KEY-1", "One"));
    ASSERT_TRUE(TaskFile(tamsel::testing::environment().documents / "tamsellist.txt").writeTaskFile(store));
    ::setenv(kCalDavPasswordVariable, "secret-pw", 1);
    auto pushed = tamsel::testing::runCli({"cloud", "push"});
    ::unsetenv(kCalDavPasswordVariable);
    EXPECT_EQ(pushed.status, 1);
    EXPECT_NE(pushed.err.find(GetParam().named(otherAddress)), std::string::npos) << pushed.err;
    EXPECT_EQ(pushed.err.find("Not signed in"), std::string::npos) << pushed.err;
    EXPECT_EQ((pushed.out + pushed.err).find("secret-pw"), std::string::npos);
    EXPECT_TRUE(other.requests().empty());
}

std::string redirectTo(const std::string& location)
{
    return LoopbackHttpServer::answer("301 Moved Permanently", "Location: " + location + "\r\n");
}

// Discovery through a server that answers the principal and the home set as `principal` and `home`.
std::string discovery(const LoopbackHttpServer::Request& r, const std::string& principal, const std::string& home)
{
    if (r.body.find("current-user-principal") != std::string::npos)
        return answer207(multistatus(propResponse("/", "<d:current-user-principal><d:href>" + principal +
                                                           "</d:href></d:current-user-principal>")));
    return answer207(multistatus(
        propResponse(principal, "<c:calendar-home-set><d:href>" + home + "</d:href></c:calendar-home-set>")));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, CalDavForeignAddressTest,
    ::testing::Values(
        ForeignCase{"RedirectToAnotherPort", [](const auto&, const std::string& o) { return redirectTo(o + "/"); },
                    [](const std::string& o) { return o + "/"; }},
        ForeignCase{"RedirectToAnotherHostName",
                    [](const auto&, const std::string& o) {
                        return redirectTo("http://localhost:" + o.substr(o.rfind(':') + 1) + "/dav/");
                    },
                    [](const std::string& o) { return "http://localhost:" + o.substr(o.rfind(':') + 1) + "/dav/"; }},
        ForeignCase{"RedirectToPlainHttp",
                    [](const auto&, const std::string&) { return redirectTo("http://dav.example.com/caldav/"); },
                    [](const std::string&) { return std::string("http://dav.example.com/caldav/"); }},
        ForeignCase{"PrincipalOnAnotherServer",
                    [](const auto& r, const std::string& o) { return discovery(r, o + "/alice/", o + "/cal/"); },
                    [](const std::string& o) { return o + "/alice/"; }},
        ForeignCase{"HomeOnAnotherServer",
                    [](const auto& r, const std::string& o) { return discovery(r, "/alice/", o + "/cal/"); },
                    [](const std::string& o) { return o + "/cal/"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A task list whose server tells what changed since a sync token (tok-0 at first).
std::string taskListProps(const std::string& href)
{
    return answer207(multistatus(propResponse(
        href, "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype><c:supported-calendar-component-set>"
              "<c:comp name=\"VTODO\"/></c:supported-calendar-component-set><d:sync-token>tok-0</d:sync-token>")));
}

std::string resourceOf(const std::string& key)
{
    return propResponse("/alice/tasks/" + key + ".ics",
                        "<d:getetag>\"e-" + key +
                            "\"</d:getetag><c:calendar-data>BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//x//y//EN\n"
                            "BEGIN:VTODO\nUID:" +
                            key + "\nSUMMARY:Task " + key +
                            "\nDTSTAMP:20240105T000000Z\nEND:VTODO\nEND:VCALENDAR\n</c:calendar-data>");
}

std::string truncatedMark()
{
    return "<d:response><d:href>/alice/tasks/</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status>"
           "</d:response>";
}

struct ChangesCase
{
    const char* name;
    /// The answer to the n-th sync-collection request (from 0).
    std::function<std::string(int n)> changes;
    int maxPages;
    int syncRequests; ///< sync-collection requests the second pull makes
    int multigets;
    bool pulled;  ///< whether the second pull succeeds
    size_t tasks; ///< the tasks it then hands over
};

class CalDavChangesTest : public ::testing::TestWithParam<ChangesCase>
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        CalDavDatabase::forgetListings();
    }
};

// The changes since the last pull may come in pieces (a 507 for the task list, then the rest from
// the new token): every piece is read, and a server whose pieces never end is stopped on a token
// handed out again or after its pages, with a message naming it.
TEST_P(CalDavChangesTest, ReadsEveryPieceAndStopsAServerThatNeverEnds)
{
    std::atomic<int> syncRequests{0}, multigets{0};
    LoopbackHttpServer server([&](const auto& r, const auto& write) {
        if (r.method == "PROPFIND")
            write(taskListProps("/alice/tasks/"));
        else if (r.body.find("calendar-query") != std::string::npos)
            write(answer207(multistatus("")));
        else if (r.body.find("sync-collection") != std::string::npos)
            write(answer207(GetParam().changes(syncRequests++)));
        else if (r.body.find("calendar-multiget") != std::string::npos) {
            ++multigets;
            std::string found;
            for (size_t at = r.body.find("/alice/tasks/K"); at != std::string::npos;
                 at = r.body.find("/alice/tasks/K", at + 1))
                found += resourceOf(r.body.substr(at + 13, r.body.find(".ics", at) - at - 13));
            write(answer207(multistatus(found)));
        } else
            write(LoopbackHttpServer::answer("400 Bad Request", ""));
    });
    CalDavSettings s;
    s.server = server.address() + "/";
    s.user = "alice";
    s.calendar = "/alice/tasks/";
    s.listing.maxPages = GetParam().maxPages;
    auto db = std::make_shared<CalDavDatabase>(s, "pw");
    auto pull = [&] {
        std::promise<QueryAnswer> answered;
        db->queryAll(kTaskRecordType, [&](QueryAnswer a) { answered.set_value(std::move(a)); });
        return answered.get_future().get();
    };
    ASSERT_FALSE(pull().error); // the first pull lists everything (nothing) and keeps tok-0
    QueryAnswer second = pull();
    EXPECT_EQ(syncRequests.load(), GetParam().syncRequests);
    EXPECT_EQ(multigets.load(), GetParam().multigets);
    if (GetParam().pulled) {
        EXPECT_FALSE(second.error) << second.error->message;
        EXPECT_EQ(second.records.size(), GetParam().tasks);
    } else {
        ASSERT_TRUE(second.error);
        EXPECT_EQ(second.error->code, kEndlessListing);
        EXPECT_NE(second.error->message.find(originOf(server.address())), std::string::npos) << second.error->message;
    }
}

std::string changed(int from, int count)
{
    std::string out;
    for (int i = from; i < from + count; ++i)
        out += propResponse("/alice/tasks/K" + std::to_string(i) + ".ics",
                            "<d:getetag>\"e-K" + std::to_string(i) + "\"</d:getetag>");
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, CalDavChangesTest,
    ::testing::Values(ChangesCase{"TruncatedOnce",
                                  [](int n) {
                                      return n == 0 ? multistatus(truncatedMark() + changed(0, 1), "tok-1")
                                                    : multistatus(changed(1, 1), "tok-2");
                                  },
                                  100, 2, 1, true, 2},
                      ChangesCase{"ANewTokenEveryTime",
                                  [](int n) {
                                      return multistatus(truncatedMark() + changed(n, 1),
                                                         "tok-" + std::to_string(n + 1));
                                  },
                                  25, 25, 0, false, 0},
                      ChangesCase{"TheSameTokenAgain", [](int) { return multistatus(truncatedMark(), "tok-1"); }, 100,
                                  2, 0, false, 0},
                      ChangesCase{"NoNewToken", [](int) { return multistatus(truncatedMark()); }, 100, 1, 0, false, 0},
                      ChangesCase{"MoreMultigetsThanTheBound",
                                  [](int) { return multistatus(changed(0, 350), "tok-1"); }, 2, 1, 2, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tamsel::cloud
