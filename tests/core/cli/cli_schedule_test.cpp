#include "contacts/contact_store.h"
#include "core/cli/cli_runner.h"
#include "core/messaging/loopback_gateway.h"
#include "messaging/messaging_settings.h"
#include "model/task_file.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tamsel {
namespace {

using testing::CliResult;

class CliScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& env = testing::resetEnvironment();
        taskFile = env.documents / "tamsellist.txt";
        contacts::ManagedObjectContext clients(std::make_shared<contacts::PersistentContainer>(),
                                               contacts::Entity::Clients);
        clients.insert({0, "Ann", "+15551110000"});
        clients.insert({0, "Bob", "+15552220000"});
        ASSERT_TRUE(clients.save());

        TaskManager store;
        auto& cal = platform::calendar();
        store.addTask("", cal.make(2024, 1, 10, 9), "Fit boiler", "", {}, cal.make(2024, 1, 10, 17), 0, 0, "", "",
                      false, 9, 0, 17, 0, "ann", "Tom");
        store.addTask("", cal.make(2024, 1, 11, 9), "Not tomorrow", "", {}, cal.make(2024, 1, 11, 17), 0, 0, "", "",
                      false, 9, 0, 17, 0, "Ann", "Tom");
        ASSERT_TRUE(TaskFile(taskFile).writeTaskFile(store));

        // The secret itself comes from the environment, as on a server without a keyring.
        messaging::saveMessagingSettings({"AC7", "", "+15005550006", "Schedule", "", "", true, false, 0});
        platform::settings().setString(messaging::kGatewayUrlKey, server.baseUrl());
        ::setenv("TAMSEL_TWILIO_SECRET", "env-secret", 1);
    }
    void TearDown() override { ::unsetenv("TAMSEL_TWILIO_SECRET"); }

    /// `tamsel-cli schedule send` over the test's task file; the arguments are separated by spaces.
    CliResult cli(const std::string& arguments)
    {
        std::vector<std::string> args{"schedule", "send", "--file", taskFile.string()};
        std::istringstream words(arguments);
        for (std::string word; words >> word;)
            args.push_back(word);
        return testing::runCli(args);
    }

    std::filesystem::path taskFile;
    testing::LoopbackGateway server;
};

TEST_F(CliScheduleTest, PreviewPrintsTheMessagesAndSendsNothing)
{
    CliResult r = cli("--clients Ann --from 2024-01-10 --to 2024-01-10 --preview");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1. Header to Ann <+15551110000>: Preview, not sent\n"
                     "    Schedule\n"
                     "    Client Schedule: ann\n"
                     "    1/10/24-1/10/24\n"
                     "2. Task to Ann <+15551110000>: Preview, not sent\n"
                     "    1/10/24 09:00AM-1/10/24 05:00PM Fit boiler-Tom\n"
                     "2 message(s) would be sent\n");
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(CliScheduleTest, OneMessagePutsHeaderAndTasksInOneText)
{
    CliResult r = cli("--clients Ann --from 2024-01-10 --to 2024-01-11 --preview --one-message");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1. Schedule to Ann <+15551110000>: Preview, not sent\n"
                     "    Schedule\n"
                     "    Client Schedule: ann\n"
                     "    1/10/24-1/11/24\n"
                     "    1/10/24 09:00AM-1/10/24 05:00PM Fit boiler-Tom\n"
                     "    1/11/24 09:00AM-1/11/24 05:00PM Not tomorrow-Tom\n"
                     "1 message(s) would be sent\n");
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(CliScheduleTest, RowsOfTheTaskListThatCannotBeReadAreReported)
{
    testing::writeBytes(taskFile, testing::readBytes(taskFile) + "not|a|task^");
    CliResult r = cli("--clients Ann --from 2024-01-10 --to 2024-01-10 --preview");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(taskFile.string() + ": 1 row could not be read and is kept as it is\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("2 message(s) would be sent"), std::string::npos) << r.out;
}

TEST_F(CliScheduleTest, SendReportsEachAnswerAndTheExitStatusSaysWhetherAllWereAccepted)
{
    CliResult r = cli("--all-clients --from 2024-01-10 --to 2024-01-10");
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(server.count(), 2u);
    for (const auto& req : server.requests()) {
        EXPECT_EQ(req.param("To"), "+15551110000");
        EXPECT_EQ(req.target, "/2010-04-01/Accounts/AC7/SMS/Messages");
        EXPECT_FALSE(req.authorization.empty());
    }
    EXPECT_NE(r.out.find("1. Header to Ann <+15551110000>: Accepted (HTTP 201)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Steps Performed:4 Schedules Sent:1\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("env-secret"), std::string::npos);

    server.setMode(testing::LoopbackGateway::Mode::Refuse);
    r = cli("--clients Ann Bob --from 2024-01-10 --to 2024-01-11");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Refused (HTTP 400, error 21211"), std::string::npos) << r.out;
}

TEST_F(CliScheduleTest, RefusesBadUsageAndAnAccountThatCannotSend)
{
    struct Case
    {
        const char* args;
        int status;
    };
    for (const Case& c :
         {Case{"--from 2024-01-10 --to 2024-01-10", 2},
          Case{"--clients Ann --all-clients --from 2024-01-10 --to 2024-01-10", 2},
          Case{"--clients Ann --to 2024-01-10", 2}, Case{"--clients Ann --from someday --to 2024-01-10", 2},
          Case{"--clients Nobody --from 2024-01-10 --to 2024-01-10", 1}}) {
        EXPECT_EQ(cli(c.args).status, c.status) << c.args;
    }
    platform::settings().setBool(messaging::kNotificationsKey, false);
    EXPECT_EQ(cli("--clients Ann --from 2024-01-10 --to 2024-01-10").status, 1);
    ::unsetenv("TAMSEL_TWILIO_SECRET");
    platform::settings().setBool(messaging::kNotificationsKey, true);
    EXPECT_EQ(cli("--clients Ann --from 2024-01-10 --to 2024-01-10").status, 1) << "no secret anywhere";
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(CliScheduleTest, AClientNamedTwiceIsTextedOnce)
{
    CliResult r = cli("--clients Ann --clients ANN ann --from 2024-01-10 --to 2024-01-10");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(server.count(), 2u) << "one header and one task line";
}

TEST_F(CliScheduleTest, AnAccountThatCannotSendIsNamedInTheRefusal)
{
    ::unsetenv("TAMSEL_TWILIO_SECRET");
    platform::settings().setString(messaging::kSendingPhoneNoKey, "");
    CliResult r = cli("--clients Ann --from 2024-01-10 --to 2024-01-10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the auth token and the sending number are missing"), std::string::npos) << r.err;

    ::setenv("TAMSEL_TWILIO_SECRET", "env-secret", 1);
    platform::settings().setString(messaging::kSendingPhoneNoKey, "+15005550006");
    platform::settings().setString(messaging::kGatewayUrlKey, "ftp://127.0.0.1");
    r = cli("--clients Ann --from 2024-01-10 --to 2024-01-10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the gateway address must start with https://"), std::string::npos) << r.err;
    EXPECT_EQ(server.count(), 0u);
}

} // namespace
} // namespace tamsel
