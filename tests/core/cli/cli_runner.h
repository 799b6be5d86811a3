#pragma once

#include "support/run_program.h"

#include <string>
#include <vector>

namespace tamsel::testing {

using CliResult = ProgramResult;

/// Runs the real tamsel-cli with the arguments, in the current environment (the test's HOME, XDG
/// folders, time zone and locale), and collects its output and exit status.
CliResult runCli(const std::vector<std::string>& args);

} // namespace tamsel::testing
