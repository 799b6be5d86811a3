// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloudkit_database.h"
#include "cloud_test_support.h"
#include "fake_cloudkit_server.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/loopback_http_server.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>

namespace tamsel::cloud {
namespace {

using nlohmann::json;
using testing::FakeCloudKitServer;
using testing::LogCapture;
using testing::runToCompletion;
using testing::sampleTask;

// Runs the CloudKit database, and pushes, pulls and deletes over it, against local HTTP servers.
// The fixture starts a fake service, points the settings at it and stores the API token. A test
// then adds tasks, starts a run and reads the outcome from the task manager, the server's records
// and requests, the run's report or the log. Settings must be final before the database is built
// from them, and signIn() must come before any run that should succeed. Parameterized fixtures
// extend this one, while a separate fixture scripts raw answers such as redirects and endless
// listings.
class CloudKitTest : public ::testing::Test
{
protected:
    // The order matters: the server must be up before its address is copied into the settings, and
    // the settings must be complete before useDatabase() reads them. Only the API token is stored
    // here, so each test starts without a signed-in user.
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        server = std::make_unique<FakeCloudKitServer>();
        settings.server = server->address();
        settings.container = server->container;
        settings.environment = server->environment;
        settings.connectTimeout = std::chrono::milliseconds(2000);
        settings.timeout = std::chrono::milliseconds(3000);
        platform::credentialStore().store(kApiTokenKind, server->container, server->apiToken);
        useDatabase();
    }
    // Tests that change `settings` call this again, so that the next run gets a database built
    // from the new values.
    void useDatabase() { database = std::make_shared<CloudKitDatabase>(settings); }
    // Server and credential store must hold the same token, or the first request would be refused.
    // The token contains "+", "/" and "=", which have a meaning of their own in an address, so a
    // missing encoding step shows up as a different token at the server.
    void signIn()
    {
        server->signIn("first+token/==");
        platform::credentialStore().store(kWebAuthTokenKind, server->container, "first+token/==");
    }
    std::optional<std::string> storedWebToken()
    {
        return platform::credentialStore().lookup(kWebAuthTokenKind, server->container);
    }
    static void add(const task& t)
    {
        taskManager().addTask(t.key, t.date, t.name, t.desc, t.color, t.due, t.status, t.priority, t.statusName,
                              t.priorityName, t.hidden, t.startHour, t.startMin, t.endHour, t.endMin, t.client,
                              t.teamMember);
    }
    // A run over `database`, or over the one the settings choose when it is empty.
    template <typename Start> bool run(Start start)
    {
        // Each call makes a new CloudSync that is gone when the call returns. A test that wants
        // lastReport() afterwards therefore builds its own object instead of using this helper.
        CloudSync sync = database ? CloudSync(taskManager(), database) : CloudSync(taskManager());
        return runToCompletion([&](auto done) { start(sync, done); });
    }
    bool push()
    {
        return run([](CloudSync& sync, auto done) { sync.syncToCloud(done); });
    }
    bool pull()
    {
        return run([](CloudSync& sync, auto done) { sync.updateFromCloud(done); });
    }
    // A record as the service would list it. Timestamps are in milliseconds, so the due value
    // 1704573000500 must arrive in a task as 1704573000.5 seconds. colorRed is written as the
    // integer 1 under the type DOUBLE, so a reader has to accept whole numbers there too.
    json taskRecordJson(const std::string& key, const std::string& name)
    {
        return {{"recordName", "REC-" + key},
                {"recordType", "Task"},
                {"fields",
                 {{"key", {{"value", key}, {"type", "STRING"}}},
                  {"date", {{"value", 1704486600000}, {"type", "TIMESTAMP"}}},
                  {"name", {{"value", name}, {"type", "STRING"}}},
                  {"desc", {{"value", "d"}, {"type", "STRING"}}},
                  {"due", {{"value", 1704573000500}, {"type", "TIMESTAMP"}}},
                  {"status", {{"value", 1}, {"type", "INT64"}}},
                  {"statusName", {{"value", "Closed"}, {"type", "STRING"}}},
                  {"priority", {{"value", 2}, {"type", "INT64"}}},
                  {"priorityName", {{"value", "High"}, {"type", "STRING"}}},
                  {"hidden", {{"value", 1}, {"type", "INT64"}}},
                  {"startHour", {{"value", 8}, {"type", "INT64"}}},
                  {"startMin", {{"value", 0}, {"type", "INT64"}}},
                  {"endHour", {{"value", 17}, {"type", "INT64"}}},
                  {"endMin", {{"value", 30}, {"type", "INT64"}}},
                  {"client", {{"value", "Acme"}, {"type", "STRING"}}},
                  {"teamMember", {{"value", "Jo"}, {"type", "STRING"}}},
                  {"colorRed", {{"value", 1}, {"type", "DOUBLE"}}},
                  {"colorGreen", {{"value", 0.5}, {"type", "DOUBLE"}}},
                  {"colorBlue", {{"value", 0.25}, {"type", "DOUBLE"}}},
                  {"colorAlpha", {{"value", 1.0}, {"type", "DOUBLE"}}}}}};
    }

    // Held by pointer so that a test can destroy the server in the middle and go on with an
    // address where nothing listens.
    std::unique_ptr<FakeCloudKitServer> server;
    CloudKitSettings settings;
    std::shared_ptr<CloudDatabase> database;
};

// SetUp stores no web token, so this push carries the API token alone. The failure has to come
// from the service's answer and not from a check beforehand, which is why a query must have
// arrived although no record was stored.
TEST_F(CloudKitTest, WithoutASignedInUserTheAccountIsMissingAndThePushFails)
{
    add(sampleTask("K", "a"));
    EXPECT_FALSE(push());
    EXPECT_EQ(taskManager().lastMessage, "----iCloud:User is NOT Logged In----");
    EXPECT_FALSE(server->requestsTo("records/query").empty()) << "the request is sent all the same";
    EXPECT_TRUE(server->records().empty());

    // The sign-in page comes from the service's answer.
    auto db = std::make_shared<CloudKitDatabase>(settings);
    // get() blocks this thread without draining the main-thread queue, unlike runToCompletion().
    // The callback must therefore not depend on that queue, or the test would hang.
    std::promise<std::optional<std::string>> address;
    db->signInAddress([&](std::optional<std::string> a, std::optional<CloudError>) { address.set_value(a); });
    EXPECT_EQ(address.get_future().get(), server->redirectUrl);
}

TEST_F(CloudKitTest, PushCreatesThenUpdatesTypedRecordsAndPullBringsThemBack)
{
    signIn();
    task t = sampleTask("K-1", "Plan");
    // A quarter of a second is exact in binary, so the date becomes exactly 1704486600250 ms and
    // compares equal again after the pull.
    t.date = 1704486600.25;
    add(t);
    ASSERT_TRUE(push());
    ASSERT_EQ(server->records().size(), 1u);

    // The create: a fresh UUID record name and every field with its service type.
    auto modifies = server->requestsTo("records/modify");
    ASSERT_EQ(modifies.size(), 1u);
    const json& op = modifies[0].body["operations"][0];
    EXPECT_EQ(op["operationType"], "create");
    EXPECT_EQ(op["record"]["recordType"], "Task");
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(op["record"]["recordName"].get<std::string>().size(), 36u);
    const json& f = op["record"]["fields"];
    // Sixteen plain fields and four colour channels. A field added to the task record changes this
    // number.
    EXPECT_EQ(f.size(), 20u);
    EXPECT_EQ(f["date"]["type"], "TIMESTAMP");
    EXPECT_EQ(f["date"]["value"], 1704486600250);
    EXPECT_EQ(f["hidden"]["type"], "INT64");
    EXPECT_EQ(f["colorRed"]["type"], "DOUBLE");
    EXPECT_EQ(f["key"]["value"], "K-1");

    // The second push finds the record by key and updates it with its change tag, leaving out "key".
    taskManager().findTask("K-1");
    taskManager().hideSelectedTask();
    ASSERT_TRUE(push());
    ASSERT_EQ(server->records().size(), 1u);
    // `op` and `f` refer into the old contents of `modifies` and must not be read after this
    // assignment.
    modifies = server->requestsTo("records/modify");
    ASSERT_EQ(modifies.size(), 2u);
    const json& update = modifies[1].body["operations"][0];
    EXPECT_EQ(update["operationType"], "update");
    EXPECT_FALSE(update["record"]["recordChangeTag"].get<std::string>().empty());
    EXPECT_FALSE(update["record"]["fields"].contains("key"));
    auto queries = server->requestsTo("records/query");
    EXPECT_EQ(queries.back().body["query"]["filterBy"][0]["comparator"], "IN");
    EXPECT_EQ(queries.back().body["query"]["filterBy"][0]["fieldValue"]["value"], json::array({"K-1"}));

    // Another machine pulls it.
    std::vector<task> pushed = taskManager().tasks;
    tamsel::testing::resetEnvironment();
    platform::credentialStore().store(kApiTokenKind, server->container, server->apiToken);
    // The token from signIn() has been replaced by the answers since, so the second machine starts
    // with the one the server accepts now.
    platform::credentialStore().store(kWebAuthTokenKind, server->container, server->currentToken());
    useDatabase();
    ASSERT_TRUE(pull());
    EXPECT_EQ(taskManager().tasks, pushed);
    // A push asks for its own keys with a filter; a pull must ask for everything and so sends
    // none.
    EXPECT_FALSE(server->requestsTo("records/query").back().body["query"].contains("filterBy"));
}

TEST_F(CloudKitTest, KeepsTheRotatedTokenAndEncodesTokensInTheAddress)
{
    signIn();
    add(sampleTask("K", "a"));
    ASSERT_TRUE(push());
    // The server saw the tokens exactly, "+", "/" and "=" included, and each answer's successor was used next.
    auto seen = server->requests();
    // A push of one task makes an account check, a query and a modify, hence at least three
    // requests. ASSERT is needed because the lines below index into the list.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].apiToken, server->apiToken);
    EXPECT_EQ(seen[0].webAuthToken, "first+token/==");
    // The first answer handed out this token, so finding it on the second request shows that the
    // stored token was replaced between the two and not just at the end of the run.
    EXPECT_EQ(seen[1].webAuthToken, "rotated+1/==");
    EXPECT_EQ(storedWebToken(), server->currentToken());
}

TEST_F(CloudKitTest, PullFollowsContinuationMarkers)
{
    signIn();
    // Five records at two a page come as 2, 2 and 1, so the pull must send three queries: the
    // first one and two that follow a marker.
    server->pageSize = 2;
    for (int i = 0; i < 5; ++i)
        server->putRecord(taskRecordJson("K" + std::to_string(i), "task " + std::to_string(i)));
    ASSERT_TRUE(pull());
    ASSERT_EQ(taskManager().tasks.size(), 5u);
    // The last record sits on the last page, so this checks both that the pages were joined and
    // that their order was kept.
    EXPECT_EQ(taskManager().tasks[4].key, "K4");
    EXPECT_EQ(server->requestsTo("records/query").size(), 3u);
    // The record's values as the service wrote them.
    const task& t = taskManager().tasks[0];
    EXPECT_DOUBLE_EQ(t.date, 1704486600.0);
    EXPECT_DOUBLE_EQ(t.due, 1704573000.5);
    EXPECT_TRUE(t.hidden);
    EXPECT_EQ(t.status, 1);
    EXPECT_DOUBLE_EQ(t.color.red, 1.0);
}

// One error answer: the operation that gets it, its HTTP status and the service's error code,
// which must turn up in the log.
struct ErrorCase
{
    const char* name;
    const char* operation;
    int status;
    const char* code;
};

class CloudKitErrorTest : public CloudKitTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(CloudKitErrorTest, AnErrorAnswerFailsThePushWithoutARetry)
{
    const auto& c = GetParam();
    signIn();
    add(sampleTask("K", "a"));
    server->failNext(c.operation, c.status, c.code);
    LogCapture log;
    EXPECT_FALSE(push());
    // One attempt per request: nothing was sent twice.
    EXPECT_EQ(server->requestsTo("records/query").size(), 1u);
    // An upper bound serves both kinds of case: two of them fail the query and two fail the
    // modify, and in neither may a second modify appear.
    EXPECT_LE(server->requestsTo("records/modify").size(), 1u);
    bool logged = false;
    for (const auto& l : log.lines())
        logged = logged || l.find(c.code) != std::string::npos;
    EXPECT_TRUE(logged);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloudKitErrorTest,
                         ::testing::Values(ErrorCase{"ThrottledQuery", "records/query", 429, "THROTTLED"},
                                           ErrorCase{"QuotaOnSave", "records/modify", 413, "QUOTA_EXCEEDED"},
                                           ErrorCase{"AuthOnSave", "records/modify", 421, "AUTHENTICATION_REQUIRED"},
                                           ErrorCase{"ServerError", "records/query", 500, "INTERNAL_ERROR"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Saves through the database directly. A push would first look the key up, find this record and
// send an update, so the conflict under test would not arise.
TEST_F(CloudKitTest, AnErrorOfOneRecordInAModifyAnswerFailsTheSave)
{
    signIn();
    json existing = taskRecordJson("K", "x");
    server->putRecord(existing);
    // A create under a name that exists: the answer is 200 with the error in the record entry.
    auto db = std::make_shared<CloudKitDatabase>(settings);
    CloudRecord r;
    r.recordName = existing["recordName"];
    fillTaskRecord(r, sampleTask("K", "x"), true, false);
    std::promise<SaveAnswer> answer;
    db->save(r, [&](SaveAnswer a) { answer.set_value(std::move(a)); });
    SaveAnswer a = answer.get_future().get();
    // The HTTP status reports success here, so the error is seen only if the save reads the entry
    // of each record. ASSERT guards the dereference below.
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, "EXISTS");
}

TEST_F(CloudKitTest, NetworkFailuresAndTimeOutsFailTheRun)
{
    signIn();
    add(sampleTask("K", "a"));
    // The server delays by 1000 ms and the client gives up after 300 ms, so the answer is too late
    // by a wide margin. The bound of 3 seconds leaves room for a slow machine.
    settings.timeout = std::chrono::milliseconds(300);
    useDatabase();
    server->delayMs = 1000;
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(push());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    server->delayMs = 0;

    // Nobody listening at all.
    std::string address = server->address();
    // The address is copied first because the server object is gone after this line; nothing below
    // may use `server`. Both directions must then report failure and not hang.
    server.reset();
    settings.server = address;
    useDatabase();
    EXPECT_FALSE(push());
    EXPECT_FALSE(pull());
}

// The delete first queries for the key and then removes what it found. The second record has a
// different key and shows that the filter limits the deletion. A forceDelete removes a record
// without comparing change tags.
TEST_F(CloudKitTest, DeleteRemovesTheRecordsOfTheKey)
{
    signIn();
    server->putRecord(taskRecordJson("K", "x"));
    server->putRecord(taskRecordJson("OTHER", "y"));
    ASSERT_TRUE(run([](CloudSync& sync, auto done) { sync.deleteTaskFromCloud("K", done); }));
    ASSERT_EQ(server->records().size(), 1u);
    EXPECT_EQ(server->records()[0]["fields"]["key"]["value"], "OTHER");
    EXPECT_EQ(server->requestsTo("records/modify").back().body["operations"][0]["operationType"], "forceDelete");
}

TEST_F(CloudKitTest, UnusableSettingsSendNothing)
{
    struct Bad
    {
        const char* container;
        const char* environment;
        std::string server;
    };
    // Each entry spoils one setting and keeps the others usable: an empty container, one with path
    // parts, an unknown environment, and a plain HTTP address outside this machine. The container
    // becomes part of the request path, so "../" in it would lead to a different one.
    for (const Bad& b :
         {Bad{"", "development", server->address()}, Bad{"../../etc", "development", server->address()},
          Bad{"iCloud.x", "staging", server->address()}, Bad{"iCloud.x", "development", "http://example.com"}}) {
        SCOPED_TRACE(std::string(b.container) + " " + b.environment + " " + b.server);
        CloudKitSettings s = settings;
        s.container = b.container;
        s.environment = b.environment;
        s.server = b.server;
        // checkSettings() returns a message, and an empty one means the settings are usable. The
        // fixture's own settings pass after the loop, so the refusals come from the spoilt values.
        EXPECT_FALSE(CloudKitDatabase::checkSettings(s).empty());
        database = std::make_shared<CloudKitDatabase>(s);
        EXPECT_FALSE(pull());
        EXPECT_EQ(taskManager().lastMessage, "----iCloud:Cannot Login (Unknown)----");
    }
    // The first three cases point at this server, so a request sent despite the refusal would be
    // counted here.
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(CloudKitDatabase::checkSettings(settings).empty());
}

TEST_F(CloudKitTest, NoTokenEverReachesTheLog)
{
    signIn();
    LogCapture log;
    add(sampleTask("K", "a"));
    ASSERT_TRUE(push());
    ASSERT_TRUE(pull());
    // A refused request takes a different path through the logging than a successful one, so both
    // kinds are covered.
    server->failNext("records/query", 421, "AUTHENTICATION_REQUIRED");
    EXPECT_FALSE(pull());
    // With no captured lines the loop below would pass without checking anything.
    ASSERT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
        // This finds the signed-in token "first+token/==" and also the bare word, so log messages
        // of these runs may not contain "token" in lower case at all. The search for "rotated+"
        // covers the tokens the server hands out later.
        EXPECT_EQ(line.find("token"), std::string::npos) << line;
        EXPECT_EQ(line.find("ckAPIToken"), std::string::npos) << line;
        EXPECT_EQ(line.find("rotated+"), std::string::npos) << line;
    }
}

TEST_F(CloudKitTest, TheSettingsChooseTheServiceAndItsAddress)
{
    auto& s = platform::settings();
    s.setString(kCloudBackendKey, kBackendCloudKit);
    s.setString(kCloudKitServerKey, server->address());
    s.setString(kCloudKitContainerKey, server->container);
    // With no database set, run() uses the CloudSync constructor that picks one from the platform
    // settings. The fixture's own settings play no part then, so the stored record shows that the
    // strings above reached the client.
    database.reset();
    signIn();
    add(sampleTask("K", "a"));
    ASSERT_TRUE(push());
    EXPECT_EQ(server->records().size(), 1u);
}

struct TokenCase
{
    const char* input;
    const char* token; ///< nullptr: none
};

class WebAuthTokenTest : public ::testing::TestWithParam<TokenCase>
{
};

// A null expected token means that the input must yield nothing, which is not the same as yielding
// an empty string.
TEST_P(WebAuthTokenTest, IsFoundInACallbackAPastedAddressOrABareToken)
{
    auto got = webAuthTokenFrom(GetParam().input);
    if (GetParam().token) {
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, GetParam().token);
    } else {
        EXPECT_FALSE(got);
    }
}

// A query parameter ends at "&" and is percent-decoded: "abc%2Bdef%2F%3D%3D" becomes "abc+def/==".
// A bare token is only trimmed and otherwise kept as typed, so "bad%zz" comes back unchanged. An
// empty parameter, blanks, and a request line without the parameter give no token.
INSTANTIATE_TEST_SUITE_P(
    Inputs, WebAuthTokenTest,
    ::testing::Values(TokenCase{"GET /callback?ckWebAuthToken=abc%2Bdef%2F%3D%3D&ckSession=1 HTTP/1.1", "abc+def/=="},
                      TokenCase{"http://127.0.0.1:8917/?ckWebAuthToken=xyz", "xyz"},
                      TokenCase{"  raw+token/==  \n", "raw+token/=="}, TokenCase{"GET /favicon.ico HTTP/1.1", nullptr},
                      TokenCase{"   ", nullptr}, TokenCase{"GET /?ckWebAuthToken= HTTP/1.1", nullptr},
                      TokenCase{"bad%zz", "bad%zz"}));

// Where a server stops answering, and what the push must then have sent and reported.
struct SilenceCase
{
    const char* name;
    int answeredRequests;    ///< answered before the server goes silent
    std::size_t savedTasks;  ///< tasks the push saved before that
    std::size_t unsentTasks; ///< tasks named as not sent
};

class SilentServerTest : public CloudKitTest, public ::testing::WithParamInterface<SilenceCase>
{
};

// 450 tasks make one account check, three queries (200, 200, 50 keys) and three modify requests.
TEST_P(SilentServerTest, APushStopsWithinTwiceTheTimeOutAndNamesEveryTaskNotSent)
{
    // The requests go out in a fixed order: the account check, all three queries, then the three
    // modifies. The number of answered requests therefore decides which step meets the silence.
    const SilenceCase& c = GetParam();
    signIn();
    // Long enough that an answered request of 200 records never times out on a slow, loaded or
    // sanitizer-built run, so that only the silence ends the push.
    settings.timeout = std::chrono::milliseconds(1500);
    useDatabase();
    constexpr int kTasks = 450;
    for (int i = 0; i < kTasks; ++i)
        add(sampleTask("K" + std::to_string(i), "task " + std::to_string(i)));
    server->silentAfter = c.answeredRequests;

    // Built here and not through run(), because the report is read from this object after the push
    // has ended.
    CloudSync sync(taskManager(), database);
    LogCapture log;
    EXPECT_FALSE(runToCompletion([&](auto done) { sync.syncToCloud(done); }));
    // Counted from the moment the server stopped answering.
    EXPECT_LT(std::chrono::steady_clock::now() - server->silencedAt(), 2 * settings.timeout)
        << "the push waited out more than one time-out";
    // Lets the server go on, and the pause gives a request sent too late the time to arrive. The
    // count may then exceed the answered ones by one, the request that timed out.
    server->silentAfter = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server->arrived(), c.answeredRequests + 1) << "nothing is sent after the request that timed out";
    EXPECT_EQ(server->records().size(), c.savedTasks);

    const RunReport& report = sync.lastReport();
    EXPECT_TRUE(report.stopped);
    ASSERT_TRUE(report.error);
    EXPECT_EQ(report.error->code, kTimeout);
    // Unsaved covers both tasks sent without an answer and tasks never sent. With 200 saved that
    // is 250: the 200 of the second batch and the last 50.
    EXPECT_EQ(report.notSaved.size(), kTasks - c.savedTasks);
    EXPECT_EQ(log.countStartingWith("Not sent: K"), c.unsentTasks);
    // K449 is the last task in the last batch, so it is among the unsent ones in each of the
    // cases.
    EXPECT_TRUE(log.contains("Not sent: K449 task 449"));
    EXPECT_EQ(taskManager().lastMessage, "----iCloud:Push stopped (TIMEOUT), " + std::to_string(kTasks - c.savedTasks) +
                                             " of 450 task(s) not saved----");
    // The tasks of the batch that timed out were sent, their fate unknown: named as not saved.
    EXPECT_EQ(log.countStartingWith("Not saved: K"), kTasks - c.savedTasks - c.unsentTasks);
}

// Five answered requests are the account check, three queries and the first modify, so the sixth,
// the second modify, meets the silence. Two answered ones end the push among the queries, before
// anything is saved, and all 450 tasks count as not sent.
INSTANTIATE_TEST_SUITE_P(Bounds, SilentServerTest,
                         ::testing::Values(SilenceCase{"AtTheAccountCheck", 0, 0, 450},
                                           SilenceCase{"AtTheSecondQuery", 2, 0, 450},
                                           // The first 200 were saved; the second batch timed out,
                                           // the last 50 were never sent.
                                           SilenceCase{"AtTheSecondSave", 5, 200, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

class UnreachableAccountTest : public CloudKitTest, public ::testing::WithParamInterface<std::string>
{
};

// The first request of a run already gets no answer. The run must end there: going on would cost
// one more time-out for every further request, and the limit of two time-outs would be passed.
TEST_P(UnreachableAccountTest, ARunEndsAtAnAccountCheckThatTimesOut)
{
    signIn();
    settings.timeout = std::chrono::milliseconds(400);
    useDatabase();
    server->silentAfter = 0;
    CloudSync sync(taskManager(), database);
    EXPECT_FALSE(runToCompletion([&](auto done) {
        // Any parameter other than "pull" runs the delete, so a new kind of run needs a branch of
        // its own.
        if (GetParam() == "pull")
            sync.updateFromCloud(done);
        else
            sync.deleteTaskFromCloud("K", done);
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - server->silencedAt(), 2 * settings.timeout);
    // A request sent after the account check waits behind it at the server; let it through.
    server->silentAfter = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server->arrived(), 1) << "only the account check was sent";
    ASSERT_TRUE(sync.lastReport().error);
    EXPECT_EQ(sync.lastReport().error->code, kTimeout);
    EXPECT_TRUE(sync.lastReport().stopped);
}

// The parameter doubles as the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, UnreachableAccountTest, ::testing::Values("pull", "delete"),
                         [](const auto& info) { return info.param; });

TEST_F(CloudKitTest, APushOfManyTasksBatchesItsRequests)
{
    signIn();
    for (int i = 0; i < 450; ++i)
        add(sampleTask("K" + std::to_string(i), "task " + std::to_string(i)));
    // Counts over the server's whole life, so the expected numbers after the second push are
    // totals of both.
    auto counts = [&] {
        return std::vector<std::size_t>{server->requestsTo("users/current").size(),
                                        server->requestsTo("records/query").size(),
                                        server->requestsTo("records/modify").size()};
    };
    ASSERT_TRUE(push());
    EXPECT_EQ(server->records().size(), 450u);
    EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 3, 3}));
    const auto modifies = server->requestsTo("records/modify");
    EXPECT_EQ(modifies[0].body["operations"].size(), 200u);
    EXPECT_EQ(modifies[2].body["operations"].size(), 50u);
    // The third batch starts at task 400, so its entry 49 is task 449; the order of the tasks is
    // kept across batches.
    EXPECT_EQ(modifies[2].body["operations"][49]["record"]["fields"]["key"]["value"], "K449");

    // Again: every task finds its record, and updates it.
    ASSERT_TRUE(push());
    EXPECT_EQ(server->records().size(), 450u) << "the second push must update, not add";
    // Twice the first totals: the account is checked again for each push, although both use the
    // same database object.
    EXPECT_EQ(counts(), (std::vector<std::size_t>{2, 6, 6}));
    EXPECT_EQ(server->requestsTo("records/modify").back().body["operations"][0]["operationType"], "update");
}

// How the service throttles, and what the push then does.
struct ThrottleCase
{
    const char* name;
    const char* operation;
    int throttledAnswers;
    FakeCloudKitServer::Throttle how;
    bool pushSucceeds;
    std::size_t requestsToOperation;
    std::chrono::milliseconds leastWait; ///< the push took at least this long
    const char* logged;                  ///< "" when nothing in particular
};

class ThrottleTest : public CloudKitTest, public ::testing::WithParamInterface<ThrottleCase>
{
};

TEST_P(ThrottleTest, WaitsAsAskedAtMostThreeTimes)
{
    const ThrottleCase& c = GetParam();
    signIn();
    add(sampleTask("K1", "one"));
    add(sampleTask("K2", "two"));
    server->throttleNext(c.operation, c.throttledAnswers, c.how);
    LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(push(), c.pushSucceeds);
    // Only a lower bound: the waits must really be kept, while a slow machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - started, c.leastWait);
    EXPECT_EQ(server->requestsTo(c.operation).size(), c.requestsToOperation);
    EXPECT_EQ(server->records().size(), c.pushSucceeds ? 2u : 0u);
    if (*c.logged) {
        bool found = false;
        for (const std::string& l : log.lines())
            found = found || l.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.logged;
    }
    if (!c.pushSucceeds) {
        EXPECT_EQ(server->requestsTo("records/modify").size(), 0u) << "a throttled push stops, it sends nothing more";
    }
}

using Throttle = FakeCloudKitServer::Throttle;
using std::chrono::milliseconds;
// Two waits of 0.1 s give three requests and at least 200 ms. Four throttled answers of 0.05 s use
// up the three waits, 150 ms in all, and the fourth request ends the push. Without a named wait,
// or with one of 3600 s, the push stops after a single request.
INSTANTIATE_TEST_SUITE_P(
    Answers, ThrottleTest,
    ::testing::Values(ThrottleCase{"RetryAfterInTheBody", "records/modify", 2, Throttle{429, 0.1, false, ""}, true, 3,
                                   milliseconds(200), ""},
                      ThrottleCase{"RetryAfterHeaderOf503", "records/query", 1, Throttle{503, -1, true, "1"}, true, 2,
                                   milliseconds(1000), ""},
                      ThrottleCase{"GivesUpAfterThreeWaits", "users/current", 4, Throttle{429, 0.05, false, ""}, false,
                                   4, milliseconds(150), "still throttling requests after 3 waits"},
                      ThrottleCase{"NoWaitNamedStopsAtOnce", "records/query", 1, Throttle{429, -1, false, ""}, false, 1,
                                   milliseconds(0), "named no wait"},
                      ThrottleCase{"TooLongAWaitStopsAtOnce", "records/query", 1, Throttle{503, -1, true, "3600"},
                                   false, 1, milliseconds(0), "too long to wait"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudKitTest, AThrottledOperationOfAModifyIsSentAgainAlone)
{
    signIn();
    for (int i = 0; i < 3; ++i)
        add(sampleTask("K" + std::to_string(i), "t"));
    // One operation in the answer is throttled while the other two succeed. Sending the whole
    // batch again would repeat saves already made, so the second modify may hold only the first
    // task.
    server->throttleOperations(1, 0.05);
    ASSERT_TRUE(push());
    EXPECT_EQ(server->records().size(), 3u);
    const auto modifies = server->requestsTo("records/modify");
    ASSERT_EQ(modifies.size(), 2u);
    ASSERT_EQ(modifies[1].body["operations"].size(), 1u);
    EXPECT_EQ(modifies[1].body["operations"][0]["record"]["fields"]["key"]["value"], "K0");
}

// Both header forms are reduced to a wait from `now`: 22:13:50 is 30 seconds after 22:13:20, hence
// 30,000 ms. A date in the past gives zero, not a negative wait. Text that cannot be read gives no
// value, which callers can tell apart from zero.
TEST(RetryAfterTest, ReadsSecondsAndHttpDates)
{
    const double now = 1'700'000'000; // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(retryAfterFrom("120", now), std::chrono::milliseconds(120'000));
    EXPECT_EQ(retryAfterFrom("Tue, 14 Nov 2023 22:13:50 GMT", now), std::chrono::milliseconds(30'000));
    EXPECT_EQ(retryAfterFrom("Tue, 14 Nov 2023 22:00:00 GMT", now), std::chrono::milliseconds(0)) << "in the past";
    EXPECT_EQ(retryAfterFrom("soon", now), std::nullopt);
    EXPECT_EQ(retryAfterFrom("", now), std::nullopt);
}

// --- a service that sends requests elsewhere, or answers and lists without end -----------------------

using testing::LoopbackHttpServer;

// Uses a server whose raw answers each test scripts itself. Both tokens are stored, so requests go
// out as for a signed-in user, and both contain "secret", so one search finds either of them in a
// message.
class HostileCloudKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        platform::credentialStore().store(kApiTokenKind, "iCloud.x", "api-secret");
        platform::credentialStore().store(kWebAuthTokenKind, "iCloud.x", "web-secret");
    }
    std::shared_ptr<CloudKitDatabase> databaseAt(const LoopbackHttpServer& server, ListingLimits limits = {})
    {
        CloudKitSettings s;
        s.server = server.address();
        s.container = "iCloud.x";
        // Far above the 5 seconds the tests below allow, so a query that ends in time was ended by
        // the rule under test and not by the request time-out.
        s.timeout = std::chrono::seconds(20);
        s.listing = limits;
        return std::make_shared<CloudKitDatabase>(s);
    }
    // Waits for the callback without draining the main thread. The query has to answer exactly
    // once, on failure too: without an answer get() would block forever.
    static QueryAnswer queryAll(CloudKitDatabase& db)
    {
        std::promise<QueryAnswer> answered;
        db.queryAll(kTaskRecordType, [&](QueryAnswer a) { answered.set_value(std::move(a)); });
        return answered.get_future().get();
    }
    // A page holds one record, so the number of records equals the number of pages read. Leaving
    // the marker out altogether is what makes a page the last one.
    static json page(int n, const std::string& marker)
    {
        json p = {{"records", json::array({{{"recordName", "R" + std::to_string(n)},
                                            {"recordType", "Task"},
                                            {"fields", {{"key", {{"value", "K" + std::to_string(n)}}}}}}})}};
        if (!marker.empty())
            p["continuationMarker"] = marker;
        return p;
    }
    static std::string jsonAnswer(const json& body)
    {
        return LoopbackHttpServer::answer("200 OK", "Content-Type: application/json\r\n", body.dump());
    }
};

// An answer that sends the request on (to another port here) is never followed: the tokens ride in
// the address, and the refusal names where it was sent.
TEST_F(HostileCloudKitTest, ARedirectIsNotFollowedAndNamed)
{
    // This server would answer with success, so a followed redirect would show in its request
    // list.
    LoopbackHttpServer other([](const auto&, const auto& write) { write(LoopbackHttpServer::answer("200 OK", "")); });
    const std::string target = other.address() + "/database/1/iCloud.x/development/private/records/query";
    LoopbackHttpServer server([&](const auto&, const auto& write) {
        // A 307 asks the client to repeat the same method and body at the new address, so
        // following it would hand over the query as well.
        write(LoopbackHttpServer::answer("307 Temporary Redirect", "Location: " + target + "?ckAPIToken=x\r\n"));
    });
    auto db = databaseAt(server);
    QueryAnswer a = queryAll(*db);
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, kForeignAddress);
    EXPECT_TRUE(endsRun(*a.error));
    EXPECT_NE(a.error->message.find(target), std::string::npos) << a.error->message;
    EXPECT_EQ(a.error->message.find("secret"), std::string::npos) << a.error->message;
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(other.requests().empty());
}

struct MarkerCase
{
    const char* name;
    std::function<std::string(int page)> marker; ///< the marker page n hands out ("" for the last page)
    ListingLimits limits;
    // Zero means the number depends on timing; the test then asks only for more than two pages.
    int pages; ///< the pages asked for before the listing ends
    bool complete;
};

class ContinuationMarkerTest : public HostileCloudKitTest, public ::testing::WithParamInterface<MarkerCase>
{
};

// The pages of a query follow the markers to the last page; a marker handed out again, more pages
// than the bound or a listing past its time ends the query with a message naming the service.
TEST_P(ContinuationMarkerTest, FollowsMarkersAndStopsAListingThatNeverEnds)
{
    // Atomic because the handler counts on a server thread while the test thread waits for the
    // answer.
    std::atomic<int> pages{0};
    LoopbackHttpServer server([&](const auto&, const auto& write) {
        const int n = pages++;
        // Only the case with the short time limit gets this delay. It keeps the listing to roughly
        // 15 pages in 300 ms instead of as many as the machine can serve.
        if (GetParam().limits.maxTime < std::chrono::seconds(1))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        write(jsonAnswer(page(n, GetParam().marker(n))));
    });
    auto db = databaseAt(server, GetParam().limits);
    const auto start = std::chrono::steady_clock::now();
    QueryAnswer a = queryAll(*db);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    if (GetParam().complete) {
        EXPECT_FALSE(a.error) << a.error->message;
        EXPECT_EQ(a.records.size(), static_cast<size_t>(GetParam().pages));
    } else {
        ASSERT_TRUE(a.error);
        EXPECT_EQ(a.error->code, kEndlessListing);
        EXPECT_NE(a.error->message.find(originOf(server.address())), std::string::npos) << a.error->message;
        // A listing cut short returns no records, so a caller cannot take part of it for the
        // whole.
        EXPECT_TRUE(a.records.empty());
    }
    if (GetParam().pages > 0)
        EXPECT_EQ(pages.load(), GetParam().pages);
    else
        EXPECT_GT(pages.load(), 2);
}

// "m0", "m1", "m2" and then "m0" again ends at the fourth page, so a marker is compared with all
// earlier ones and not just the last. A constant marker is caught on page two. The last case sets
// a page bound out of reach, so that only its 300 ms can end the listing.
INSTANTIATE_TEST_SUITE_P(
    Servers, ContinuationMarkerTest,
    ::testing::Values(MarkerCase{"ThreePages", [](int n) { return n < 2 ? "m" + std::to_string(n) : ""; }, {}, 3, true},
                      MarkerCase{"TheSameMarkerAgain", [](int) { return std::string("m"); }, {}, 2, false},
                      MarkerCase{
                          "AnEarlierMarkerAgain", [](int n) { return "m" + std::to_string(n % 3); }, {}, 4, false},
                      MarkerCase{"ANewMarkerEveryPage", [](int n) { return "m" + std::to_string(n); },
                                 ListingLimits{40, std::chrono::minutes(1)}, 40, false},
                      MarkerCase{"PastItsTime", [](int n) { return "m" + std::to_string(n); },
                                 ListingLimits{100000, std::chrono::milliseconds(300)}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A page of records is held to its cap: an endless answer ends the query, naming the service.
TEST_F(HostileCloudKitTest, AnEndlessPageEndsTheQuery)
{
    // Blanks after the opened array are valid JSON so far, so no syntax error can end the answer
    // early; only the size limit can. The 32 MiB named in the message are 512 times the 64 KiB of
    // blanks.
    LoopbackHttpServer server([](const auto&, const auto& write) {
        LoopbackHttpServer::endlessChunks(write, "200 OK", "Content-Type: application/json\r\n",
                                          "{\"records\": [" + std::string(64 * 1024, ' '));
    });
    auto db = databaseAt(server);
    const auto start = std::chrono::steady_clock::now();
    QueryAnswer a = queryAll(*db);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, kAnswerTooLarge);
    EXPECT_NE(a.error->message.find("32 MiB"), std::string::npos) << a.error->message;
    EXPECT_NE(a.error->message.find(originOf(server.address())), std::string::npos) << a.error->message;
}

} // namespace
} // namespace tamsel::cloud
