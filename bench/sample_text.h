// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts the benchmarks fill their tasks with: a small vocabulary (one word beyond ASCII), line
// breaks now and then, and the contact names the schedules use.

#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace tamsel::bench {

inline const char* const kWords[] = {"call",    "client", "invoice", "review", "draft",    "meeting", "send",
                                     "report",  "follow", "up",      "order",  "parts",    "check",   "site",
                                     "plan",    "budget", "quarter", "email",  "Dana",     "Acme",    "fix",
                                     "printer", "update", "website", "photos", "contract", "sign",    "café"};
inline const char* const kContacts[] = {"UnAssigned", "Acme Corp", "Dana Lee", "Jordan", "Northwind", "Sam Patel"};

/// `count` words of the vocabulary, separated by a space or, one time in twelve, a line feed.
inline std::string words(std::mt19937& rng, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += (rng() % 12 == 0) ? "\n" : " ";
        out += kWords[rng() % std::size(kWords)];
    }
    return out;
}

} // namespace tamsel::bench
