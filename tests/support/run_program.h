// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tamsel::testing {

struct ProgramResult
{
    int status = -1; ///< the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

/// Runs the program (a path) with the arguments in the current environment, its standard input
/// holding `input` (nothing when empty), and collects its output and exit status.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {});

/// Starts the program (a path) with the arguments in the current environment and does not wait
/// for it: standard input from /dev/null, standard output and error together into `outputFile`
/// (created or emptied), or into /dev/null when it is empty. The process id, or -1 when it could
/// not be started; the caller ends and reaps it.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& outputFile = {});

/// Ends a program `startProgram` started and reaps it: asked to stop, then killed when it has not
/// stopped within a few seconds (a server still serving a connection may never stop when asked).
void stopProgram(pid_t pid);

} // namespace tamsel::testing
