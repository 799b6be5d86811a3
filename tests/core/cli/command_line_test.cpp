#include "core/cli/cli_runner.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace tamsel::testing {
namespace {

class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override { resetEnvironment(); }
};

TEST_F(CommandLineTest, OverviewOnRequestGoesToStandardOutput)
{
    for (const auto& args : {std::vector<std::string>{"--help"}, {"help"}, {"-h"}}) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find("Usage: tamsel-cli"), std::string::npos) << args[0];
        EXPECT_NE(r.out.find("--file PATH"), std::string::npos) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
}

TEST_F(CommandLineTest, WrongTopLevelUseIsAUsageError)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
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

} // namespace
} // namespace tamsel::testing
