// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloud_settings.h"
#include "cloud/caldav_database.h"
#include "core/cli/cli_runner.h"
#include "core/cloud/cloud_test_support.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"
#include "support/loopback_http_server.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

// Whether the programs of this build run under a sanitizer, which reserves terabytes of address
// space: an address-space limit cannot hold them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAMSEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAMSEL_SANITIZED 1
#endif
#endif

namespace tamsel {
namespace {

using testing::LoopbackHttpServer;

// The most a hostile answer may cost the command: the largest cap (a CalDAV listing's 256 MiB)
// once its buffer has grown to it (about 410 MiB measured, the program included). Under a sanitizer
// freed blocks are held back for a while and allocations have their shadow (about 640 MiB under
// AddressSanitizer). An answer read without bound passes either within a second.
#ifdef TAMSEL_SANITIZED
constexpr long kPeakLimitMiB = 1024;
#else
constexpr long kPeakLimitMiB = 600;
#endif

struct CappedRun
{
    testing::CliResult result;
    std::chrono::steady_clock::duration took;
    long peakMiB; ///< the largest resident size any program this test ran reached
};

// tamsel-cli under a cap on its address space (where no sanitizer makes one impossible), timed.
CappedRun runCapped(const std::vector<std::string>& args)
{
    std::vector<std::string> all;
#ifndef TAMSEL_SANITIZED
    all = {"--as=" + std::to_string(std::size_t{2} << 30), "--", TAMSEL_CLI_PATH};
#else
    all = {"--", TAMSEL_CLI_PATH};
#endif
    all.insert(all.end(), args.begin(), args.end());
    const auto start = std::chrono::steady_clock::now();
    CappedRun run{testing::runProgram("/usr/bin/prlimit", all), {}, 0};
    run.took = std::chrono::steady_clock::now() - start;
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    run.peakMiB = usage.ru_maxrss / 1024;
    return run;
}

class CliHostileServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        TaskManager store;
        store.appendTask(testing::sampleTask("KEY-1", "Local"));
        ASSERT_TRUE(TaskFile(tamsel::testing::environment().documents / "tamsellist.txt").writeTaskFile(store));
    }
    void expectEndsSoonNamingTheServer(const CappedRun& run, const LoopbackHttpServer& server, const std::string& why)
    {
        EXPECT_EQ(run.result.status, 1) << run.result.out << run.result.err;
        EXPECT_LT(run.took, std::chrono::seconds(10));
        EXPECT_LT(run.peakMiB, kPeakLimitMiB);
        EXPECT_NE(run.result.err.find(why), std::string::npos) << run.result.err;
        EXPECT_NE(run.result.err.find("http://127.0.0.1:" + std::to_string(server.port())), std::string::npos)
            << run.result.err;
    }
};

// A CalDAV server whose listing never ends: the pull stops at the listing's cap, within seconds and
// without the memory an endless answer would take, and the list is left as it was.
TEST_F(CliHostileServerTest, AnEndlessCalDavListingEndsThePull)
{
    LoopbackHttpServer server([](const auto& r, const auto& write) {
        if (r.method == "PROPFIND")
            write(LoopbackHttpServer::answer(
                "207 Multi-Status", "Content-Type: application/xml\r\n",
                "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:response>"
                "<d:href>/alice/tasks/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:calendar/>"
                "</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                "</d:multistatus>"));
        else
            LoopbackHttpServer::endlessChunks(write, "207 Multi-Status", "Content-Type: application/xml\r\n",
                                              "<d:response>" + std::string(64 * 1024, ' '));
    });
    auto& s = platform::settings();
    s.setString(cloud::kCloudBackendKey, cloud::kBackendCalDav);
    s.setString(cloud::kCalDavServerKey, server.address() + "/");
    s.setString(cloud::kCalDavUserKey, "alice");
    s.setString(cloud::kCalDavCalendarKey, "/alice/tasks/");
    ::setenv(cloud::kCalDavPasswordVariable, "pw", 1);
    const CappedRun run = runCapped({"cloud", "pull"});
    ::unsetenv(cloud::kCalDavPasswordVariable);
    expectEndsSoonNamingTheServer(run, server, "longer than 256 MiB");
}

// CloudKit from the command line needs the keyring for its tokens.
class CliHostileCloudKitTest : public CliHostileServerTest
{
protected:
    void SetUp() override
    {
        CliHostileServerTest::SetUp();
        if (!keyring.available())
            GTEST_SKIP() << "no keyring";
        // A container of this test process alone: tests running side by side share the keyring.
        container = "iCloud.test.hostile" + std::to_string(::getpid());
        keyring.store(cloud::kApiTokenKind, container, "api");
        keyring.store(cloud::kWebAuthTokenKind, container, "web");
    }
    void TearDown() override
    {
        keyring.clear(cloud::kApiTokenKind, container);
        keyring.clear(cloud::kWebAuthTokenKind, container);
    }
    void useService(const LoopbackHttpServer& server)
    {
        auto& s = platform::settings();
        s.setString(cloud::kCloudBackendKey, cloud::kBackendCloudKit);
        s.setString(cloud::kCloudKitServerKey, server.address());
        s.setString(cloud::kCloudKitContainerKey, container);
    }
    static bool answerUser(const LoopbackHttpServer::Request& r, const LoopbackHttpServer::Write& write)
    {
        if (r.target.find("/users/current") == std::string::npos)
            return false;
        write(LoopbackHttpServer::answer("200 OK", "Content-Type: application/json\r\n", R"({"userRecordName":"_u"})"));
        return true;
    }
    platform::SecretServiceStore keyring;
    std::string container;
};

TEST_F(CliHostileCloudKitTest, AnEndlessPageEndsThePull)
{
    LoopbackHttpServer server([](const auto& r, const auto& write) {
        if (!answerUser(r, write))
            LoopbackHttpServer::endlessChunks(write, "200 OK", "Content-Type: application/json\r\n",
                                              "{\"records\": [" + std::string(64 * 1024, ' '));
    });
    useService(server);
    expectEndsSoonNamingTheServer(runCapped({"cloud", "pull"}), server, "longer than 32 MiB");
}

} // namespace
} // namespace tamsel
