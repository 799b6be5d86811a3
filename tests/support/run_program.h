#pragma once

#include <string>
#include <vector>

namespace tamsel::testing {

struct ProgramResult
{
    int status = -1; ///< the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

/// Runs the program (a path) with the arguments, standard input from /dev/null, in the current
/// environment, and collects its output and exit status.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args);

} // namespace tamsel::testing
