// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A task list file of generated tasks, row by row as the program writes them, with the mix a
// long-used list has: short and long descriptions (some of several lines), colours from a palette,
// a tenth of the tasks hidden, a third closed, dates over four years. The same count gives the same
// text, so the benchmarks and the window's measurement see the same tasks.

#include "sample_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tamsel::bench {

inline const char* const kPriorities[] = {"Low", "Normal", "High", "Urgent"};

// The text of a task list file of `count` tasks, about 200 bytes a row.
inline std::string sampleTaskFile(std::size_t count)
{
    std::mt19937 rng(20240105);
    std::string out;
    out.reserve(count * 210);
    char buffer[512];
    for (std::size_t i = 0; i < count; ++i) {
        const int dayOffset = static_cast<int>(rng() % 1460) - 730;
        const int month = 1 + (dayOffset + 730) % 12, dayOfMonth = 1 + (dayOffset + 730) % 28;
        const int year = 22 + (dayOffset + 730) / 365;
        const bool dueToday = rng() % 200 == 0;
        const int status = rng() % 3 == 0 ? 1 : 0;
        const bool hidden = rng() % 10 == 0;
        const int sh = static_cast<int>(rng() % 24), sm = static_cast<int>(rng() % 60);
        const std::string name = words(rng, 1 + static_cast<int>(rng() % 4));
        const std::string desc = words(rng, static_cast<int>(rng() % 10));
        const int r = static_cast<int>(rng() % 256), g = static_cast<int>(rng() % 256),
                  b = static_cast<int>(rng() % 8) * 32;
        char key[48];
        std::snprintf(key, sizeof key, "%08X-%04X-4%03X-8%03X-%012llX", static_cast<unsigned>(rng()),
                      static_cast<unsigned>(rng() % 0x10000), static_cast<unsigned>(rng() % 0x1000),
                      static_cast<unsigned>(rng() % 0x1000), static_cast<unsigned long long>(i));
        auto component = [](int v) -> const std::string& {
            static const std::vector<std::string> texts = [] {
                std::vector<std::string> all;
                for (int k = 0; k < 256; ++k) {
                    char c[32];
                    // The shortest form that reads back: try increasing precision.
                    for (int p = 1; p <= 17; ++p) {
                        std::snprintf(c, sizeof c, "%.*g", p, k / 255.0);
                        if (std::strtod(c, nullptr) == k / 255.0)
                            break;
                    }
                    std::string s = c;
                    if (s.find('.') == std::string::npos)
                        s += ".0";
                    all.push_back(s);
                }
                return all;
            }();
            return texts[static_cast<std::size_t>(v)];
        };
        std::snprintf(buffer, sizeof buffer,
                      "%d/%d/%02d|%s|%s|%s|%s|%s|1.0|%d/%d/%02d|%d|%d|%s|%s|%s|%s|%d|%d|%d|%d|%s|%s^", month,
                      dayOfMonth, year, name.c_str(), desc.c_str(), component(r).c_str(), component(g).c_str(),
                      component(b).c_str(), dueToday ? 1 : month, dueToday ? 5 : std::min(28, dayOfMonth + 3),
                      dueToday ? 24 : year, status, static_cast<int>(rng() % 4), status ? "Closed" : "Open",
                      kPriorities[rng() % 4], key, hidden ? "true" : "false", sh, sm, std::min(23, sh + 1), sm,
                      kContacts[rng() % std::size(kContacts)], kContacts[rng() % std::size(kContacts)]);
        out += buffer;
    }
    return out;
}

} // namespace tamsel::bench
