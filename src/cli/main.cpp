#include "cli/command.h"

#include "platform/log.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The log goes to standard error, so that standard output carries only the results a script reads.
    tamsel::platform::setLogToStandardError(true);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = tamsel::cli::runCommandLine(args, std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "tamsel-cli: could not write the output\n";
        return tamsel::cli::kExitFailure;
    }
    return status;
}
