#pragma once

#include <string>
#include <vector>

namespace tamsel::testing {

struct CliResult
{
    int status = -1; ///< the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

/// Runs the real tamsel-cli with the arguments, in the current environment (the test's HOME, XDG
/// folders, time zone and locale), and collects its output and exit status.
CliResult runCli(const std::vector<std::string>& args);
/// The same with the program's standard input read from a file (else it reads /dev/null).
CliResult runCli(const std::vector<std::string>& args, const std::string& inputFile);

/// The lines of a command's output, without their line feeds.
std::vector<std::string> outputLines(const std::string& text);

} // namespace tamsel::testing
