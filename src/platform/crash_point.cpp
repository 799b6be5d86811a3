// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/crash_point.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tamsel::platform {

namespace {
// Reads TAMSEL_CRASH_AT once, on the first pass through a crash point, then counts down the passes
// whose name matches until one kills the process.
struct Target
{
    std::string name;
    long remaining = 0; // the pass that kills; 0 when no place is named
};

Target& target()
{
    static Target t = [] {
        Target result;
        const char* v = std::getenv("TAMSEL_CRASH_AT");
        if (!v || !*v)
            return result;
        std::string_view text = v;
        result.remaining = 1;
        if (const auto hash = text.find('#'); hash != std::string_view::npos) {
            // Without a leading number strtol gives 0, so "replaced#" or "replaced#x" never kills.
            result.remaining = std::strtol(std::string(text.substr(hash + 1)).c_str(), nullptr, 10);
            text = text.substr(0, hash);
        }
        result.name = std::string(text);
        return result;
    }();
    return t;
}
} // namespace

void crashPoint(const char* name)
{
    Target& t = target();
    if (t.remaining <= 0 || t.name != name)
        return;
    // With "replaced#3" the count goes 3, 2, 1, 0, and the third matching pass kills.
    if (--t.remaining == 0)
        std::raise(SIGKILL);
}

} // namespace tamsel::platform
