// SPDX-License-Identifier: GPL-3.0-or-later
// Pushes and pulls of many tasks: the number of requests a CloudKit push makes, and the
// transactions and time of a push to the local database. The 20,000-task runs against the loopback CloudKit server are
// measurements, run on request (--gtest_also_run_disabled_tests); they print their figures.
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloudkit_database.h"
#include "cloud_test_support.h"
#include "fake_cloudkit_server.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace tamsel::cloud {
namespace {

using testing::FakeCloudKitServer;
using testing::runToCompletion;
using testing::sampleTask;
using Clock = std::chrono::steady_clock;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAMSEL_TEST_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAMSEL_TEST_UNDER_SANITIZER 1
#endif
#ifdef TAMSEL_TEST_UNDER_SANITIZER
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

void addTasks(int count)
{
    for (int i = 0; i < count; ++i) {
        task t = sampleTask("KEY-" + std::to_string(i), "task " + std::to_string(i));
        taskManager().addTask(t.key, t.date, t.name, t.desc, t.color, t.due, t.status, t.priority, t.statusName,
                              t.priorityName, t.hidden, t.startHour, t.startMin, t.endHour, t.endMin, t.client,
                              t.teamMember);
    }
}

double secondsOf(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The runs of one measurement, timed. Returns the outcomes of push (create), push (update), pull.
struct Timings
{
    double create = 0, update = 0, pull = 0;
};

Timings pushTwiceThenPull(CloudSync& sync, int tasks)
{
    Timings t;
    auto at = Clock::now();
    EXPECT_TRUE(runToCompletion([&](auto done) { sync.syncToCloud(done); }, 600));
    t.create = secondsOf(at);
    at = Clock::now();
    EXPECT_TRUE(runToCompletion([&](auto done) { sync.syncToCloud(done); }, 600));
    t.update = secondsOf(at);
    at = Clock::now();
    EXPECT_TRUE(runToCompletion([&](auto done) { sync.updateFromCloud(done); }, 600));
    t.pull = secondsOf(at);
    EXPECT_EQ(taskManager().fullList().size(), static_cast<std::size_t>(tasks)) << "the pull matched every task";
    return t;
}

class CloudKitScaleTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        server = std::make_unique<FakeCloudKitServer>();
        CloudKitSettings s;
        s.server = server->address();
        s.container = server->container;
        s.environment = server->environment;
        platform::credentialStore().store(kApiTokenKind, server->container, server->apiToken);
        server->signIn("token");
        platform::credentialStore().store(kWebAuthTokenKind, server->container, "token");
        database = std::make_shared<CloudKitDatabase>(s);
    }
    std::unique_ptr<FakeCloudKitServer> server;
    std::shared_ptr<CloudKitDatabase> database;
};

TEST_P(CloudKitScaleTest, APushMakesOneAccountCheckAndARequestPer200Tasks)
{
    const int tasks = GetParam();
    addTasks(tasks);
    CloudSync sync(taskManager(), database);
    const Timings t = pushTwiceThenPull(sync, tasks);
    ASSERT_EQ(server->records().size(), static_cast<std::size_t>(tasks));

    const std::size_t batches = (static_cast<std::size_t>(tasks) + 199) / 200;
    // Two pushes and a pull: an account check each; a lookup and a save batch per push; the
    // pull pages through every record.
    EXPECT_EQ(server->requestsTo("users/current").size(), 3u);
    EXPECT_EQ(server->requestsTo("records/query").size(), 2 * batches + batches);
    EXPECT_EQ(server->requestsTo("records/modify").size(), 2 * batches);
    std::printf("CloudKit (loopback) %d tasks: push new %.2f s, push again %.2f s, pull %.2f s (of the three, "
                "%.2f s in the loopback server); requests: users/current %zu, records/query %zu, "
                "records/modify %zu\n",
                tasks, t.create, t.update, t.pull, server->handlingSeconds(),
                server->requestsTo("users/current").size(), server->requestsTo("records/query").size(),
                server->requestsTo("records/modify").size());
}

INSTANTIATE_TEST_SUITE_P(Tasks, CloudKitScaleTest, ::testing::Values(1000));
INSTANTIATE_TEST_SUITE_P(DISABLED_Measure, CloudKitScaleTest, ::testing::Values(20000));

class LocalCopyScaleTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

// The database file's change counter (bytes 24 to 27 of its header, big-endian): one more for
// every write transaction committed.
std::uint32_t changeCounter(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char header[28] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_TRUE(in) << "no database header in " << file;
    return (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) | (std::uint32_t{header[26]} << 8) |
           std::uint32_t{header[27]};
}

double cpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// One transaction per run, and little work: a push of 20,000 tasks takes well under two seconds
// (one commit per record took 34). The wall time depends on the machine's load and is printed;
// the processor time of the whole program is what is held to the bound.
TEST_P(LocalCopyScaleTest, APushOfManyTasksCommitsOnce)
{
    const int tasks = GetParam();
    addTasks(tasks);
    CloudSync sync(taskManager());
    const auto file = localDatabaseFile();

    const double cpuBefore = cpuSeconds();
    auto at = Clock::now();
    ASSERT_TRUE(runToCompletion([&](auto done) { sync.syncToCloud(done); }, 600));
    const double createWall = secondsOf(at), createCpu = cpuSeconds() - cpuBefore;

    const std::uint32_t before = changeCounter(file);
    const double cpuMiddle = cpuSeconds();
    at = Clock::now();
    ASSERT_TRUE(runToCompletion([&](auto done) { sync.syncToCloud(done); }, 600));
    const double updateWall = secondsOf(at), updateCpu = cpuSeconds() - cpuMiddle;
    EXPECT_EQ(changeCounter(file) - before, 1u) << "the push of every task is one write transaction";

    at = Clock::now();
    ASSERT_TRUE(runToCompletion([&](auto done) { sync.updateFromCloud(done); }, 600));
    const double pullWall = secondsOf(at);
    EXPECT_EQ(taskManager().fullList().size(), static_cast<std::size_t>(tasks)) << "the pull matched every task";
    std::printf("Local copy %d tasks: push new %.2f s (processor %.2f s), push again %.2f s (processor %.2f s), "
                "pull %.2f s\n",
                tasks, createWall, createCpu, updateWall, updateCpu, pullWall);
    if (kUnderSanitizer)
        GTEST_SKIP() << "times under a sanitizer say nothing";
    EXPECT_LE(createCpu, 2.0);
    EXPECT_LE(updateCpu, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Tasks, LocalCopyScaleTest, ::testing::Values(1000, 20000));

} // namespace
} // namespace tamsel::cloud
