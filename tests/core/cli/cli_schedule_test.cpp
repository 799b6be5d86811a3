/*
 * Tests `tamsel-cli schedule send` from the task list to the messages that reach a gateway. The
 * gateway is a loopback server inside the test process, so the tests can count and inspect the
 * requests that the separate program makes. SetUp saves clients, tasks and account settings before
 * the program starts, and the secret travels through the environment that the program inherits.
 * Tests then compare the printed report with the server's count, which has to stay at zero for
 * previews and refusals.
 */
#include "contacts/contact_store.h"
#include "core/cli/cli_runner.h"
#include "core/messaging/loopback_gateway.h"
#include "messaging/messaging_settings.h"
#include "model/rule_file.h"
#include "model/task_file.h"
#include "model/task_manager.h"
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

// The tasks lie on fixed days in January 2024, so the expected texts do not depend on the day of
// the run; only the test of the daily run uses today.
class CliScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first: the task file, the contacts and the settings below all go into the
        // environment that this resets.
        auto& env = testing::resetEnvironment();
        taskFile = env.documents / "tamsellist.txt";
        contacts::ManagedObjectContext clients(std::make_shared<contacts::PersistentContainer>(),
                                               contacts::Entity::Clients);
        clients.insert({0, "Ann", "+15551110000"});
        clients.insert({0, "Bob", "+15552220000"});
        // The program reads the saved clients from its own process, so unsaved ones would not
        // exist for it.
        ASSERT_TRUE(clients.save());

        TaskManager store;
        auto& cal = platform::calendar();
        // The client is written "ann" here and "Ann" in the contacts, so the tests also show that
        // the two are matched without regard to case.
        store.addTask("", cal.make(2024, 1, 10, 9), "Fit boiler", "", {}, cal.make(2024, 1, 10, 17), 0, 0, "", "",
                      false, 9, 0, 17, 0, "ann", "Tom");
        store.addTask("", cal.make(2024, 1, 11, 9), "Not tomorrow", "", {}, cal.make(2024, 1, 11, 17), 0, 0, "", "",
                      false, 9, 0, 17, 0, "Ann", "Tom");
        ASSERT_TRUE(TaskFile(taskFile).writeTaskFile(store));

        // The secret itself comes from the environment, as on a server without a keyring.
        messaging::saveMessagingSettings({"AC7", "", "+15005550006", "Schedule", "", "", true, false, 0});
        // Without this the program would use the default gateway and send its requests to the real
        // service.
        platform::settings().setString(messaging::kGatewayUrlKey, server.baseUrl());
        ::setenv("TAMSEL_TWILIO_SECRET", "env-secret", 1);
    }
    // The variable belongs to the whole test process and would otherwise be passed on to programs
    // that later tests start.
    void TearDown() override { ::unsetenv("TAMSEL_TWILIO_SECRET"); }

    /// `tamsel-cli schedule send` over the test's task file; the arguments are separated by spaces.
    CliResult cli(const std::string& arguments)
    {
        std::vector<std::string> args{"schedule", "send", "--file", taskFile.string()};
        // Splits at white space, so a name with a blank in it cannot be passed this way. The task
        // file's path is added on its own and may contain blanks.
        std::istringstream words(arguments);
        for (std::string word; words >> word;)
            args.push_back(word);
        return testing::runCli(args);
    }

    std::filesystem::path taskFile;
    // Each test gets a new fixture object and with it a new server, so the count starts at zero.
    testing::LoopbackGateway server;
};

TEST_F(CliScheduleTest, PreviewPrintsTheMessagesAndSendsNothing)
{
    // The range includes both its ends: the same day twice covers that day, and the task of 11
    // January stays out.
    CliResult r = cli("--clients Ann --from 2024-01-10 --to 2024-01-10 --preview");
    EXPECT_EQ(r.status, 0);
    // The header is a message of its own, so one task makes two messages. The recipient is written
    // as in the contacts, the title line as in the task.
    EXPECT_EQ(r.out, "1. Header to Ann <+15551110000>: Preview, not sent\n"
                     "    Schedule\n"
                     "    Client Schedule: ann\n"
                     "    1/10/24-1/10/24\n"
                     "2. Task to Ann <+15551110000>: Preview, not sent\n"
                     "    1/10/24 09:00AM-1/10/24 05:00PM Fit boiler-Tom\n"
                     "2 message(s) would be sent\n");
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(CliScheduleTest, AWeeklyTaskIsTextedForEachOccurrenceInTheRange)
{
    TaskManager store;
    TaskFile file(taskFile);
    file.loadTaskFile(file.readTaskFile(), store);
    // Rules are kept apart from the task file and refer to a task by its key, so the key has to be
    // looked up first.
    const std::string key = store.fullList()[0].key; // "Fit boiler", Wednesday 10 January
    RuleFile rules;
    rules.setRule(key, "FREQ=WEEKLY");
    ASSERT_TRUE(rules.save());

    CliResult r = cli("--clients Ann --from 2024-01-09 --to 2024-01-22 --preview");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("    1/10/24 09:00AM-1/10/24 05:00PM Fit boiler-Tom\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    1/17/24 09:00AM-1/17/24 05:00PM Fit boiler-Tom\n"), std::string::npos) << r.out;
    // Weekly from 10 January gives the 10th, 17th and 24th, and the last lies beyond 22 January.
    EXPECT_EQ(r.out.find("1/24/24"), std::string::npos) << r.out;
    // One header, two occurrences of the weekly task and the single task of 11 January make 4.
    EXPECT_NE(r.out.find("4 message(s) would be sent"), std::string::npos) << r.out;
}

TEST_F(CliScheduleTest, OneMessagePutsHeaderAndTasksInOneText)
{
    // The same range without --one-message would give three messages, a header and two tasks; here
    // they become one text with one recipient line.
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

TEST_F(CliScheduleTest, TheDailyRunTextsTodayOnce)
{
    // No date is given, so the task falls on today and is the only one in the range of --days 1.
    ASSERT_EQ(
        testing::runCli({"add", "--file", taskFile.string(), "--name", "Today's visit", "--client", "Ann"}).status, 0);
    CliResult first = cli("--clients Ann --days 1 --daily");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(server.count(), 2u) << first.out; // the header and today's task
    // The second run is a new process, so it can know of the first only from something that was
    // stored.
    CliResult second = cli("--clients Ann --days 1 --daily");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("already sent today"), std::string::npos) << second.out;
    EXPECT_EQ(server.count(), 2u);
    CliResult status = testing::runCli({"schedule", "status"});
    EXPECT_NE(status.out.find("Last run: "), std::string::npos);
    EXPECT_NE(status.out.find("Today's visit"), std::string::npos) << status.out;
    // --days and --from both say where the range begins, so giving them together is wrong usage.
    EXPECT_EQ(cli("--clients Ann --days 1 --from 2024-01-10").status, 2);
}

TEST_F(CliScheduleTest, RowsOfTheTaskListThatCannotBeReadAreReported)
{
    // "^" ends a row, and this one has three fields, too few for a task.
    testing::writeBytes(taskFile, testing::readBytes(taskFile) + "not|a|task^");
    CliResult r = cli("--clients Ann --from 2024-01-10 --to 2024-01-10 --preview");
    // An unreadable row is reported but does not stop the run, and the readable tasks are still
    // counted below.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(taskFile.string() + ": 1 row could not be read and is kept as it is\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("2 message(s) would be sent"), std::string::npos) << r.out;
}

TEST_F(CliScheduleTest, SendReportsEachAnswerAndTheExitStatusSaysWhetherAllWereAccepted)
{
    // All clients are chosen, but Bob has no task on that day and gets no header either, so both
    // requests go to Ann.
    CliResult r = cli("--all-clients --from 2024-01-10 --to 2024-01-10");
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(server.count(), 2u);
    for (const auto& req : server.requests()) {
        EXPECT_EQ(req.param("To"), "+15551110000");
        // The account's SID, AC7, is part of the request's path.
        EXPECT_EQ(req.target, "/2010-04-01/Accounts/AC7/SMS/Messages");
        EXPECT_FALSE(req.authorization.empty());
    }
    EXPECT_NE(r.out.find("1. Header to Ann <+15551110000>: Accepted (HTTP 201)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Steps Performed:4 Schedules Sent:1\n"), std::string::npos) << r.out;
    // The secret may reach the gateway but must not appear in the printed report.
    EXPECT_EQ(r.out.find("env-secret"), std::string::npos);
    // The command's own report says how it went; the core's lines of progress are trace.
    for (const char* line : {"Response: ", "---Persistent Store---", "Finished"})
        EXPECT_EQ(r.err.find(line), std::string::npos) << r.err;
    ::setenv("TAMSEL_TRACE", "1", 1);
    // This run sends for real again and adds to the server's count, which is why the count is
    // asserted before it.
    const CliResult traced = cli("--clients Ann --from 2024-01-10 --to 2024-01-10");
    ::unsetenv("TAMSEL_TRACE");
    EXPECT_NE(traced.err.find("---Persistent Store---"), std::string::npos) << traced.err;
    EXPECT_NE(traced.err.find("Response: "), std::string::npos) << traced.err;

    server.setMode(testing::LoopbackGateway::Mode::Refuse);
    r = cli("--clients Ann Bob --from 2024-01-10 --to 2024-01-11");
    // One refused message is enough for status 1, so a script can notice it without reading the
    // report.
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
    // No clients, clients named twice over, a range without a start and an unreadable day are
    // wrong usage and give 2. An unknown client is only found in the contacts and gives 1.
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
    // Switched on again so that the missing secret is the only reason left for the next refusal.
    platform::settings().setBool(messaging::kNotificationsKey, true);
    EXPECT_EQ(cli("--clients Ann --from 2024-01-10 --to 2024-01-10").status, 1) << "no secret anywhere";
    // Holds for all the calls above: each refusal came before the first request.
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(CliScheduleTest, AClientNamedTwiceIsTextedOnce)
{
    // Repeated --clients options add up, and names are compared without regard to case, so the
    // three spellings are one client.
    CliResult r = cli("--clients Ann --clients ANN ann --from 2024-01-10 --to 2024-01-10");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(server.count(), 2u) << "one header and one task line";
}

TEST_F(CliScheduleTest, AClientWithoutANumberIsNamedAndNotTexted)
{
    contacts::ManagedObjectContext clients(std::make_shared<contacts::PersistentContainer>(),
                                           contacts::Entity::Clients);
    clients.insert({0, "Cy", ""});
    ASSERT_TRUE(clients.save());
    CliResult r = cli("--clients Cy Ann --from 2024-01-10 --to 2024-01-10");
    // A client who cannot be texted gives a warning but does not make the run fail, as the others
    // are still served.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("the client \"Cy\" has no phone number and is not texted"), std::string::npos) << r.err;
    EXPECT_EQ(server.count(), 2u) << "Ann's header and task line only";
    // The count alone would not show who was texted, so the recipient of each request is checked
    // too.
    for (const auto& req : server.requests())
        EXPECT_EQ(req.param("To"), "+15551110000");
}

TEST_F(CliScheduleTest, AnAccountThatCannotSendIsNamedInTheRefusal)
{
    ::unsetenv("TAMSEL_TWILIO_SECRET");
    platform::settings().setString(messaging::kSendingPhoneNoKey, "");
    CliResult r = cli("--clients Ann --from 2024-01-10 --to 2024-01-10");
    EXPECT_EQ(r.status, 1);
    // Both gaps are named in one refusal, so the user does not have to find them one after the
    // other.
    EXPECT_NE(r.err.find("the auth token and the sending number are missing; set it with tamsel-cli config set"),
              std::string::npos)
        << r.err;

    ::setenv("TAMSEL_TWILIO_SECRET", "env-secret", 1);
    // The secret and the number are back in place, so only the gateway address can be the reason
    // for the next refusal.
    platform::settings().setString(messaging::kSendingPhoneNoKey, "+15005550006");
    platform::settings().setString(messaging::kGatewayUrlKey, "ftp://127.0.0.1");
    r = cli("--clients Ann --from 2024-01-10 --to 2024-01-10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the gateway address must start with https://"), std::string::npos) << r.err;
    // Covers both refusals: the account and the address are checked before anything is sent.
    EXPECT_EQ(server.count(), 0u);
}

} // namespace
} // namespace tamsel
