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

/// Runs the program (a path) with the arguments in the current environment, its standard input
/// holding `input` (nothing when empty), and collects its output and exit status.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {});

} // namespace tamsel::testing
