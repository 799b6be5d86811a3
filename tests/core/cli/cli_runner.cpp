#include "core/cli/cli_runner.h"

namespace tamsel::testing {

CliResult runCli(const std::vector<std::string>& args)
{
    return runProgram(TAMSEL_CLI_PATH, args);
}

} // namespace tamsel::testing
