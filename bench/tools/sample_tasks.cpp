// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the benchmarks' task list file of COUNT tasks to PATH: `tamsel_sample_tasks COUNT PATH`.

#include "sample_task_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Checks the arguments, builds the whole text in memory and writes it in binary mode, so the bytes
// land unchanged. Exit status is 2 for bad arguments, 1 when the file fails and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tamsel_sample_tasks COUNT PATH\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long count = std::strtoull(argv[1], &end, 10);
    if (!end || *end != '\0' || count == 0) {
        std::fprintf(stderr, "tamsel_sample_tasks: COUNT must be a positive number\n");
        return 2;
    }
    const std::string text = tamsel::bench::sampleTaskFile(static_cast<std::size_t>(count));
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::perror(argv[2]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may fail only at closing, and fclose stands first so it runs even after a
    // short write.
    if (std::fclose(f) != 0 || !written) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
