// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cli/cli_runner.h"

#include <sstream>

namespace tamsel::testing {

// Starts the tamsel-cli of this build through runProgram and splits captured output into lines for
// the tests to compare.
CliResult runCli(const std::vector<std::string>& args, const std::string& input)
{
    return runProgram(TAMSEL_CLI_PATH, args, input);
}

std::vector<std::string> outputLines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // Blank lines inside the text are kept, but a final line feed adds none: "a\n\nb\n" gives
    // three lines.
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

} // namespace tamsel::testing
