// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cli/cli_runner.h"
#include "cloud/cloud_settings.h"
#include "core/cloud/cloud_test_support.h"
#include "core/cloud/fake_cloudkit_server.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tamsel {
namespace {

using testing::runCli;
using testing::sampleTask;

class CliCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        shared = tamsel::testing::environment().home / "shared.sqlite";
        platform::settings().setString(cloud::kCloudLocalFileKey, shared.string());
    }
    std::filesystem::path taskFile() const { return tamsel::testing::environment().documents / "tamsellist.txt"; }
    void writeList(const std::vector<task>& tasks)
    {
        TaskManager store;
        for (const task& t : tasks)
            store.addTask(t.key, t.date, t.name, t.desc, t.color, t.due, t.status, t.priority, t.statusName,
                          t.priorityName, t.hidden, t.startHour, t.startMin, t.endHour, t.endMin, t.client,
                          t.teamMember);
        ASSERT_TRUE(TaskFile(taskFile()).writeTaskFile(store));
    }
    std::vector<task> readList()
    {
        TaskManager store;
        TaskFile file(taskFile());
        file.loadTaskFile(file.readTaskFile(), store);
        return store.tasks;
    }
    // Another machine: a fresh home using the same cloud file.
    void otherMachine()
    {
        tamsel::testing::resetEnvironment();
        platform::settings().setString(cloud::kCloudLocalFileKey, shared.string());
    }

    std::filesystem::path shared;
};

TEST_F(CliCloudTest, PushThenPullOnAnotherMachineWritesTheTaskList)
{
    task hidden = sampleTask("K-2", "second");
    hidden.hidden = true;
    writeList({sampleTask("K-1", "first"), hidden});
    auto pushed = runCli({"cloud", "push"});
    EXPECT_EQ(pushed.status, 0) << pushed.err;
    EXPECT_EQ(pushed.out, "Sync to iCloud succesfully!\n");

    otherMachine();
    writeList({sampleTask("LOCAL", "mine")});
    auto pulled = runCli({"cloud", "pull"});
    EXPECT_EQ(pulled.status, 0) << pulled.err;
    EXPECT_EQ(pulled.out, "----iCloud:Update Complete!----\nSync from iCloud succesfully!\n");
    auto list = readList();
    ASSERT_EQ(list.size(), 3u);
    std::vector<std::string> keys;
    for (const task& t : list)
        keys.push_back(t.key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"K-1", "K-2", "LOCAL"}));
    for (const task& t : list)
        if (t.key == "K-2") {
            EXPECT_TRUE(t.hidden);
        }
}

TEST_F(CliCloudTest, APullWithNothingInTheCloudFailsAndLeavesTheFileAlone)
{
    writeList({sampleTask("K", "mine")});
    const std::string before = tamsel::testing::readBytes(taskFile());
    auto pulled = runCli({"cloud", "pull"});
    EXPECT_EQ(pulled.status, 1);
    EXPECT_EQ(pulled.out, "Error sync from iCloud!\n");
    EXPECT_EQ(tamsel::testing::readBytes(taskFile()), before);
}

// Sync is for a CalDAV server: with the local copy chosen it sends nothing, writes nothing and says
// which backend is in use; the help of push and sync names CalDAV.
TEST_F(CliCloudTest, SyncNamesTheBackendInUseAndTheHelpNamesCalDav)
{
    writeList({sampleTask("K", "mine")});
    const std::string before = tamsel::testing::readBytes(taskFile());
    auto synced = runCli({"cloud", "sync"});
    EXPECT_EQ(synced.status, 1);
    EXPECT_NE(synced.err.find("the local copy is chosen"), std::string::npos) << synced.err;
    EXPECT_EQ(tamsel::testing::readBytes(taskFile()), before);
    EXPECT_FALSE(std::filesystem::exists(shared));
    for (const char* command : {"push", "sync"}) {
        auto help = runCli({"cloud", command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("CalDAV"), std::string::npos) << command << ": " << help.out;
    }
}

TEST_F(CliCloudTest, AnUnusableCloudFailsThePushWithTheStatusLine)
{
    std::filesystem::create_directories(shared); // a folder where the database file should be
    writeList({sampleTask("K", "mine")});
    auto pushed = runCli({"cloud", "push"});
    EXPECT_EQ(pushed.status, 1);
    EXPECT_EQ(pushed.out, "----iCloud:Cannot Login (Unknown)----\nError sync to iCloud!\n");
}

// The file keeps light colours and the dark appearance shows them inverted. A push made in the
// dark must store the file's own values, so that a pull, in either appearance, writes back every
// colour as it stood.
TEST_F(CliCloudTest, ADarkPushThenAPullLeavesEveryColourOfTheFileAsItWas)
{
    const std::vector<double> values = {0.2, 0.1, 0.3, 1.0 / 3.0, 0.0, 1.0, 67.0 / 255.0, 0.7, 0.05};
    std::vector<task> tasks;
    for (std::size_t i = 0; i < values.size(); ++i) {
        task t = sampleTask("K-" + std::to_string(i), "task " + std::to_string(i));
        t.color = {values[i], values[(i + 1) % values.size()], values[(i + 2) % values.size()],
                   values[(i + 3) % values.size()]};
        tasks.push_back(t);
    }
    writeList(tasks);
    const std::string file = tamsel::testing::readBytes(taskFile());

    platform::settings().setString("AppleInterfaceStyle", "Dark");
    auto pushed = runCli({"cloud", "push"});
    ASSERT_EQ(pushed.status, 0) << pushed.err;

    for (const char* appearance : {"Light", "Dark"}) {
        SCOPED_TRACE(appearance);
        // Another machine with the same tasks in other colours pulls them in.
        otherMachine();
        platform::settings().setString("AppleInterfaceStyle", appearance);
        std::vector<task> elsewhere = tasks;
        for (task& t : elsewhere)
            t.color = {0.5, 0.5, 0.5, 0.5};
        writeList(elsewhere);
        auto pulled = runCli({"cloud", "pull"});
        ASSERT_EQ(pulled.status, 0) << pulled.err;
        EXPECT_EQ(tamsel::testing::readBytes(taskFile()), file);
    }
}

// The command line's delete takes the task's cloud records along only where the cloud is set up,
// and says so when that part failed.
TEST_F(CliCloudTest, DeleteTouchesNoCloudThatIsNotSetUpAndFailsWhenTheCloudPartFails)
{
    writeList({sampleTask("K-1", "first"), sampleTask("K-2", "second")});
    auto deleted = runCli({"delete", "K-1"});
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(deleted.err.find("CloudKit"), std::string::npos) << "no cloud line: " << deleted.err;
    EXPECT_FALSE(std::filesystem::exists(shared)) << "no database file for a cloud never set up";
    ASSERT_EQ(readList().size(), 1u);

    // Set up, but the database cannot be opened: the task goes from the list, the command fails.
    platform::settings().setString(cloud::kCloudBackendKey, cloud::kBackendLocal);
    std::filesystem::create_directories(shared);
    deleted = runCli({"delete", "K-2"});
    EXPECT_EQ(deleted.status, 1);
    EXPECT_NE(deleted.err.find("deleted from the task list but not from the cloud: DATABASE_UNAVAILABLE"),
              std::string::npos)
        << deleted.err;
    EXPECT_TRUE(readList().empty());
}

TEST_F(CliCloudTest, DeleteOfAPushedTaskRemovesItsRecord)
{
    writeList({sampleTask("K-1", "first")});
    ASSERT_EQ(runCli({"cloud", "push"}).status, 0);
    auto deleted = runCli({"delete", "K-1"});
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    // Nothing left in the cloud to pull.
    auto pulled = runCli({"cloud", "pull"});
    EXPECT_EQ(pulled.status, 1);
    EXPECT_TRUE(readList().empty());
}

// CloudKit from the command line, against the loopback service, with the keyring the program uses.
class CliCloudKitTest : public CliCloudTest
{
protected:
    void SetUp() override
    {
        CliCloudTest::SetUp();
        if (!keyring.available())
            GTEST_SKIP() << "no keyring";
        // A container of this test process alone: tests running side by side share the keyring.
        server.setContainer("iCloud.test.cli" + std::to_string(::getpid()));
        auto& s = platform::settings();
        s.setString(cloud::kCloudBackendKey, cloud::kBackendCloudKit);
        s.setString(cloud::kCloudKitServerKey, server.address());
        s.setString(cloud::kCloudKitContainerKey, server.container);
        keyring.store(cloud::kApiTokenKind, server.container, server.apiToken);
        keyring.clear(cloud::kWebAuthTokenKind, server.container);
    }
    void TearDown() override
    {
        keyring.clear(cloud::kApiTokenKind, server.container);
        keyring.clear(cloud::kWebAuthTokenKind, server.container);
    }
    platform::SecretServiceStore keyring;
    testing::FakeCloudKitServer server;
};

TEST_F(CliCloudKitTest, SignedOutThePushSaysWhereToSignInAndSignInTakesThePastedAddress)
{
    writeList({sampleTask("K-1", "first")});
    auto pushed = runCli({"cloud", "push"});
    EXPECT_EQ(pushed.status, 1);
    EXPECT_EQ(pushed.out, "----iCloud:User is NOT Logged In----\nError sync to iCloud!\n");
    EXPECT_NE(pushed.err.find("Not signed in to the cloud. Sign in with \"tamsel-cli cloud sign-in\""),
              std::string::npos)
        << pushed.err;
    EXPECT_TRUE(server.requestsTo("records/modify").empty());

    // The sign-in page is named; a wrong token is refused.
    server.signIn("good+token/==");
    auto refused = runCli({"cloud", "sign-in"}, "not-the-token\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(server.redirectUrl), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("did not accept the token"), std::string::npos) << refused.err;

    // The address the browser was sent to, pasted after a blank line.
    auto signedIn =
        runCli({"cloud", "sign-in"}, "\nhttp://127.0.0.1:8917/callback?ckWebAuthToken=good%2Btoken%2F%3D%3D&x=1\n");
    EXPECT_EQ(signedIn.status, 0) << signedIn.err;
    EXPECT_EQ(signedIn.out, "Signed in to CloudKit (" + server.container + ").\n");

    pushed = runCli({"cloud", "push"});
    EXPECT_EQ(pushed.status, 0) << pushed.err;
    EXPECT_EQ(server.records().size(), 1u);
}

TEST_F(CliCloudKitTest, SignInWithoutATokenFails)
{
    auto result = runCli({"cloud", "sign-in"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no token was given"), std::string::npos) << result.err;
}

} // namespace
} // namespace tamsel
