#include "core/cli/cli_runner.h"
#include "cloud/cloud_settings.h"
#include "core/cloud/cloud_test_support.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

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

TEST_F(CliCloudTest, AnUnusableCloudFailsThePushWithTheStatusLine)
{
    std::filesystem::create_directories(shared); // a folder where the database file should be
    writeList({sampleTask("K", "mine")});
    auto pushed = runCli({"cloud", "push"});
    EXPECT_EQ(pushed.status, 1);
    EXPECT_EQ(pushed.out, "----iCloud:Cannot Login (Unknown)----\nError sync to iCloud!\n");
}

} // namespace
} // namespace tamsel
