/*
 * Checks the commands that set up, report and remove a daily systemd user timer. The fixture first
 * cuts the process off from the real user manager by changing two environment variables, and puts
 * them back afterwards. Enabling then writes its unit files below the test's home but exits with
 * 1, since no manager can be reached, and the tests read those files directly. A second test makes
 * sure that refused arguments write nothing.
 */
#include "core/cli/cli_runner.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tamsel::testing {
namespace {

namespace fs = std::filesystem;

class ScheduleTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetEnvironment();
        // No user manager can be reached from here: the test never starts a timer of the user's own.
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            m_bus = bus;
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // An empty runtime folder holds no socket of a user manager, so systemctl finds none
        // through it either.
        m_runtime = environment().home / "runtime";
        fs::create_directories(m_runtime);
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            m_oldRuntime = runtime;
        ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        // Does not exist after the reset, which the test of refused arguments relies on.
        units = environment().home / ".config/systemd/user";
    }
    // Puts back what SetUp saved. The bus address needs no other branch, as SetUp left it unset,
    // whereas the runtime folder was replaced and must be unset if there was none before.
    void TearDown() override
    {
        if (!m_bus.empty())
            ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.c_str(), 1);
        if (!m_oldRuntime.empty())
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    fs::path units;

private:
    std::string m_bus;
    std::string m_oldRuntime;
    fs::path m_runtime;
};

TEST_F(ScheduleTimerTest, EnableWritesUnitsSystemdAcceptsAndDisableRemovesThem)
{
    // The first name holds characters that are special in a unit file. A percent sign and a dollar
    // sign are doubled and the quote gets a backslash, so Ann %$"x is written as "Ann %%$$\"x" and
    // systemd reads the original back.
    const CliResult enabled =
        runCli({"schedule", "enable", "--at", "07:30", "--days", "3", "--clients", "Ann %$\"x", "Bob"});
    // The units are written; with no user manager the command says how to start the timer.
    EXPECT_EQ(enabled.status, 1);
    EXPECT_NE(enabled.err.find("systemctl --user enable --now tamsel-schedule.timer"), std::string::npos)
        << enabled.err;
    const std::string service = readBytes(units / "tamsel-schedule.service");
    const std::string timer = readBytes(units / "tamsel-schedule.timer");
    EXPECT_NE(service.find(" schedule send --daily --days 3 \"--clients\" \"Ann %%$$\\\"x\" \"--clients\" \"Bob\"\n"),
              std::string::npos)
        << service;
    EXPECT_NE(timer.find("OnCalendar=*-*-* 07:30:00\nPersistent=true\n"), std::string::npos) << timer;

    // systemd's own checker reads both units, so a mistake in syntax shows up even where the texts
    // compared above do not cover it.
    const ProgramResult verified =
        runProgram("/usr/bin/systemd-analyze", {"verify", (units / "tamsel-schedule.timer").string(),
                                                (units / "tamsel-schedule.service").string()});
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;

    const CliResult status = runCli({"schedule", "status"});
    EXPECT_NE(status.out.find("Sends each day at 07:30"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Next run: "), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Last run: none yet"), std::string::npos) << status.out;

    EXPECT_EQ(runCli({"schedule", "disable"}).status, 0);
    EXPECT_FALSE(fs::exists(units / "tamsel-schedule.timer"));
    EXPECT_FALSE(fs::exists(units / "tamsel-schedule.service"));
}

TEST_F(ScheduleTimerTest, EnableRefusesABadTimeOrNoRecipients)
{
    // In turn: an hour of one digit, an hour past 23, no recipients, and a span of zero days. Each
    // is a wrong command line, hence status 2.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"schedule", "enable", "--at", "7:30", "--all-clients"},
             {"schedule", "enable", "--at", "24:00", "--all-clients"},
             {"schedule", "enable", "--at", "07:30"},
             {"schedule", "enable", "--at", "07:30", "--days", "0", "--all-clients"},
         }) {
        EXPECT_EQ(runCli(args).status, 2) << args[3];
    }
    // The arguments are checked before anything is written, so not even the folder is made.
    EXPECT_FALSE(fs::exists(units));
}

} // namespace
} // namespace tamsel::testing
