// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/run_program.h"

#include <string>
#include <vector>

namespace tamsel::testing {

using CliResult = ProgramResult;

/// Runs the real tamsel-cli with the arguments, in the current environment (the test's HOME, XDG
/// folders, time zone and locale), and collects its output and exit status. Its standard input
/// holds `input` (nothing when empty).
CliResult runCli(const std::vector<std::string>& args, const std::string& input = {});

/// The lines of a command's output, without their line feeds.
std::vector<std::string> outputLines(const std::string& text);

} // namespace tamsel::testing
