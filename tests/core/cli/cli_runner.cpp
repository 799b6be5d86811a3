#include "core/cli/cli_runner.h"

namespace tamsel::testing {

CliResult runCli(const std::vector<std::string>& args, const std::string& input)
{
    return runProgram(TAMSEL_CLI_PATH, args, input);
}

} // namespace tamsel::testing
