// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cli/cli_runner.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tamsel::testing {
namespace {

// Drives the command line through runCli with argument lists and judges it by exit status,
// standard output and standard error. Help that was asked for must exit with 0 and print to
// standard output, while wrong use must exit with 2 and explain itself on standard error. SetUp
// resets the environment before each test, so runs share files only within one test. The UTF-8
// test depends on that: it first stores a task and a contact, then checks that refused commands
// leave both unchanged.
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override { resetEnvironment(); }
};

TEST_F(CommandLineTest, OverviewOnRequestGoesToStandardOutput)
{
    // Only the first element spells out its type, because the type of a braced list cannot be
    // deduced from bare inner braces; the others convert to it.
    for (const auto& args : {std::vector<std::string>{"--help"}, {"help"}, {"-h"}}) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find("Usage: tamsel-cli"), std::string::npos) << args[0];
        EXPECT_NE(r.out.find("--file PATH"), std::string::npos) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
}

TEST_F(CommandLineTest, VersionIsTheProjectsAndTheOverviewOffersIt)
{
    const CliResult version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // Adjacent literals are joined at compile time, so TAMSEL_VERSION has to be a string literal.
    // Equality also rules out any further output.
    EXPECT_EQ(version.out, "tamsel-cli " TAMSEL_VERSION "\n");
    // The line feed and the spaces tie the match to an entry of the option list, not a mention of
    // --version within a sentence.
    EXPECT_NE(runCli({"--help"}).out.find("\n  --version "), std::string::npos);
}

TEST_F(CommandLineTest, FullHelpHasEveryCommandUnderItsUsageLine)
{
    const CliResult all = runCli({"help", "--all"});
    ASSERT_EQ(all.status, 0) << all.err;
    for (const char* heading :
         {"\ntamsel-cli add [options]:\n  Add a task", "\ntamsel-cli move KEY up|down:\n",
          "\ntamsel-cli schedule send [options] [NAME...]:\n", "\ntamsel-cli config set KEY VALUE:\n"})
        EXPECT_NE(all.out.find(heading), std::string::npos) << heading;
    for (const char* section : {"\nExit status:\n", "\nFiles:\n", "\nEnvironment:\n", "\nExamples:\n"})
        EXPECT_NE(all.out.find(section), std::string::npos) << section;
}

TEST_F(CommandLineTest, WrongTopLevelUseIsAUsageError)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // Empty arguments expect the same usage text as --help, but on standard error and with status
    // 2.
    const Case cases[] = {
        {{}, "Usage: tamsel-cli"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"--bogus", "list"}, "unknown option --bogus"},
        {{"--file"}, "--file needs a value"},
        {{"help", "frobnicate"}, "no such command \"frobnicate\""},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(CommandLineTest, CommandHelpIsPrintedAndNothingElseDone)
{
    // The list that add writes to when no --file is given.
    const auto file = environment().documents / "tamsellist.txt";
    for (const auto& args : {std::vector<std::string>{"add", "--help"},
                             {"help", "add"},
                             {"--help", "add", "--name", "x"},
                             {"add", "--name", "x", "-h"}}) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: nothing may precede the usage line.
        EXPECT_EQ(r.out.rfind("Usage: tamsel-cli add [options]\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("  --name TEXT "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  --file PATH "), std::string::npos) << r.out;
    }
    // Two of the forms carry a complete --name, so a run that went on to add the task would have
    // created the list.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CommandLineTest, GroupsDispatchToTheirCommands)
{
    const CliResult help = runCli({"contacts", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tamsel-cli contacts <command>"), std::string::npos) << help.out;

    const CliResult bare = runCli({"contacts"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("Usage: tamsel-cli contacts <command>"), std::string::npos) << bare.err;

    const CliResult unknown = runCli({"contacts", "frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command \"frobnicate\""), std::string::npos) << unknown.err;

    const CliResult sub = runCli({"help", "contacts", "list"});
    EXPECT_EQ(sub.status, 0);
    EXPECT_EQ(sub.out.rfind("Usage: tamsel-cli contacts list", 0), 0u) << sub.out;
}

TEST_F(CommandLineTest, TextThatIsNotUtf8IsRefusedBeforeAnythingIsWritten)
{
    const auto file = environment().documents / "tamsellist.txt";
    // The fixed key lets the edit and hide cases below name a task that exists, so their refusal
    // can only come from the bad bytes.
    const CliResult added = runCli({"add", "--name", "Kept", "--key", "K"});
    ASSERT_EQ(added.status, 0) << added.err;
    ASSERT_EQ(runCli({"contacts", "add", "--name", "Acme"}).status, 0);
    const std::string tasksBefore = readBytes(file);
    const std::string contactsBefore = runCli({"contacts", "list"}).out;

    struct Case
    {
        std::vector<std::string> args;
        std::string what;
    };
    // Each text breaks UTF-8 in its own way: \xe9 and \xc3 start a sequence that never continues,
    // \xff and \xfe occur in no sequence, \x80 continues nothing, \xed\xa0\x80 encodes the
    // surrogate U+D800, and \xc0\xaf is an overlong slash. An operand has no option name, so
    // hide's key is reported by position, counted from 1.
    const Case cases[] = {
        {{"add", "--client", "Caf\xe9"}, "--client"},
        {{"add", "--name=Bad\xff"}, "--name"},
        {{"edit", "K", "--desc", "two\nlines \xc3"}, "--desc"},
        {{"--file", file.string(), "add", "--team-member", "\xed\xa0\x80"}, "--team-member"},
        {{"hide", "K\x80"}, "argument 1"},
        {{"list", "--search", "\xc0\xaf"}, "--search"},
        {{"contacts", "add", "--name", "Bad\xff"}, "--name"},
        {{"contacts", "edit", "1", "--phone", "+1555\xfe"}, "--phone"},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("not UTF-8 text"), std::string::npos) << r.err;
    }
    EXPECT_EQ(readBytes(file), tasksBefore);
    EXPECT_EQ(runCli({"contacts", "list"}).out, contactsBefore);

    // A path is the system's bytes, not text: a file whose name is not UTF-8 is still usable.
    const auto latin1 = environment().documents / "caf\xe9.txt";
    const CliResult r = runCli({"--file", latin1.string(), "add", "--name", "x"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The file did not exist before, so add must have created it under exactly these bytes.
    EXPECT_TRUE(std::filesystem::exists(latin1));
}

} // namespace
} // namespace tamsel::testing
