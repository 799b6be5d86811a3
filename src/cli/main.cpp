// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command.h"

#include "platform/log.h"

#include <iostream>
#include <malloc.h>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The log goes to standard error, so that standard output carries only the results a script reads.
    tamsel::platform::setLogToStandardError(true);
    // Its own messages say how a command went; the core's lines of progress are trace here.
    tamsel::platform::setProgressLinesOnlyWhenTracing(true);
    // Large blocks (a big task list's vectors and texts) come from the heap rather than from
    // fresh mappings, so that memory freed by one step of a command is reused by the next instead
    // of being mapped and faulted in anew; this process is short-lived and ends after one command.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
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
