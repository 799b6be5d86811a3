// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message.h"

namespace tamsel::platform {

// Renders a message as English text: arguments first, by recursion, then the pattern in one pass
// from left to right.
std::string substitute(const std::string& pattern, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A placeholder without an argument stays as written: "%1 of %2" with the single
            // argument "5" gives "5 of %2".
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string Message::text() const
{
    // Literals end the recursion.
    if (literal)
        return pattern;
    std::vector<std::string> parts;
    parts.reserve(args.size());
    for (const Message& a : args)
        parts.push_back(a.text());
    return substitute(pattern, parts);
}

} // namespace tamsel::platform
