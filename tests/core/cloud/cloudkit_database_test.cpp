#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloudkit_database.h"
#include "cloud_test_support.h"
#include "fake_cloudkit_server.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <future>

namespace tamsel::cloud {
namespace {

using nlohmann::json;
using testing::FakeCloudKitServer;
using testing::LogCapture;
using testing::runToCompletion;
using testing::sampleTask;

class CloudKitTest : public ::testing::Test
{
protected:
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
    void useDatabase() { database = std::make_shared<CloudKitDatabase>(settings); }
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

    std::unique_ptr<FakeCloudKitServer> server;
    CloudKitSettings settings;
    std::shared_ptr<CloudDatabase> database;
};

TEST_F(CloudKitTest, WithoutASignedInUserTheAccountIsMissingAndThePushFails)
{
    add(sampleTask("K", "a"));
    EXPECT_FALSE(push());
    EXPECT_EQ(taskManager().lastMessage, "----iCloud:User is NOT Logged In----");
    EXPECT_FALSE(server->requestsTo("records/query").empty()) << "the request is sent all the same";
    EXPECT_TRUE(server->records().empty());

    // The sign-in page comes from the service's answer.
    auto db = std::make_shared<CloudKitDatabase>(settings);
    std::promise<std::optional<std::string>> address;
    db->signInAddress([&](std::optional<std::string> a, std::optional<CloudError>) { address.set_value(a); });
    EXPECT_EQ(address.get_future().get(), server->redirectUrl);
}

TEST_F(CloudKitTest, PushCreatesThenUpdatesTypedRecordsAndPullBringsThemBack)
{
    signIn();
    task t = sampleTask("K-1", "Plan");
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
    EXPECT_EQ(op["record"]["recordName"].get<std::string>().size(), 36u);
    const json& f = op["record"]["fields"];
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
    modifies = server->requestsTo("records/modify");
    ASSERT_EQ(modifies.size(), 2u);
    const json& update = modifies[1].body["operations"][0];
    EXPECT_EQ(update["operationType"], "update");
    EXPECT_FALSE(update["record"]["recordChangeTag"].get<std::string>().empty());
    EXPECT_FALSE(update["record"]["fields"].contains("key"));
    auto queries = server->requestsTo("records/query");
    EXPECT_EQ(queries.back().body["query"]["filterBy"][0]["fieldValue"]["value"], "K-1");

    // Another machine pulls it.
    std::vector<task> pushed = taskManager().tasks;
    tamsel::testing::resetEnvironment();
    platform::credentialStore().store(kApiTokenKind, server->container, server->apiToken);
    platform::credentialStore().store(kWebAuthTokenKind, server->container, server->currentToken());
    useDatabase();
    ASSERT_TRUE(pull());
    EXPECT_EQ(taskManager().tasks, pushed);
    EXPECT_FALSE(server->requestsTo("records/query").back().body["query"].contains("filterBy"));
}

TEST_F(CloudKitTest, KeepsTheRotatedTokenAndEncodesTokensInTheAddress)
{
    signIn();
    add(sampleTask("K", "a"));
    ASSERT_TRUE(push());
    // The server saw the tokens exactly, "+", "/" and "=" included, and each answer's successor was used next.
    auto seen = server->requests();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].apiToken, server->apiToken);
    EXPECT_EQ(seen[0].webAuthToken, "first+token/==");
    EXPECT_EQ(seen[1].webAuthToken, "rotated+1/==");
    EXPECT_EQ(storedWebToken(), server->currentToken());
}

TEST_F(CloudKitTest, PullFollowsContinuationMarkers)
{
    signIn();
    server->pageSize = 2;
    for (int i = 0; i < 5; ++i)
        server->putRecord(taskRecordJson("K" + std::to_string(i), "task " + std::to_string(i)));
    ASSERT_TRUE(pull());
    ASSERT_EQ(taskManager().tasks.size(), 5u);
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
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, "EXISTS");
}

TEST_F(CloudKitTest, NetworkFailuresAndTimeOutsFailTheRun)
{
    signIn();
    add(sampleTask("K", "a"));
    settings.timeout = std::chrono::milliseconds(300);
    useDatabase();
    server->delayMs = 1000;
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(push());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    server->delayMs = 0;

    // Nobody listening at all.
    std::string address = server->address();
    server.reset();
    settings.server = address;
    useDatabase();
    EXPECT_FALSE(push());
    EXPECT_FALSE(pull());
}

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
    for (const Bad& b :
         {Bad{"", "development", server->address()}, Bad{"../../etc", "development", server->address()},
          Bad{"iCloud.x", "staging", server->address()}, Bad{"iCloud.x", "development", "http://example.com"}}) {
        SCOPED_TRACE(std::string(b.container) + " " + b.environment + " " + b.server);
        CloudKitSettings s = settings;
        s.container = b.container;
        s.environment = b.environment;
        s.server = b.server;
        EXPECT_FALSE(CloudKitDatabase::checkSettings(s).empty());
        database = std::make_shared<CloudKitDatabase>(s);
        EXPECT_FALSE(pull());
        EXPECT_EQ(taskManager().lastMessage, "----iCloud:Cannot Login (Unknown)----");
    }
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
    server->failNext("records/query", 421, "AUTHENTICATION_REQUIRED");
    EXPECT_FALSE(pull());
    ASSERT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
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

INSTANTIATE_TEST_SUITE_P(
    Inputs, WebAuthTokenTest,
    ::testing::Values(TokenCase{"GET /callback?ckWebAuthToken=abc%2Bdef%2F%3D%3D&ckSession=1 HTTP/1.1", "abc+def/=="},
                      TokenCase{"http://127.0.0.1:8917/?ckWebAuthToken=xyz", "xyz"},
                      TokenCase{"  raw+token/==  \n", "raw+token/=="}, TokenCase{"GET /favicon.ico HTTP/1.1", nullptr},
                      TokenCase{"   ", nullptr}, TokenCase{"GET /?ckWebAuthToken= HTTP/1.1", nullptr},
                      TokenCase{"bad%zz", "bad%zz"}));

} // namespace
} // namespace tamsel::cloud
