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

} // namespace
} // namespace tamsel
