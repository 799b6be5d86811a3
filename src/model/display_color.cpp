// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/display_color.h"

#include <charconv>
#include <cmath>

namespace tamsel {

Color displayedColor(const Color& stored, bool dark)
{
    return dark ? stored.inverted() : stored;
}

Color storedColor(const Color& displayed, bool dark)
{
    if (!dark)
        return displayed;
    return {lightComponent(displayed.red), lightComponent(displayed.green), lightComponent(displayed.blue),
            displayed.alpha};
}

double lightComponent(double displayed)
{
    // Inverting a light component below 0.5 rounds, so several light values show alike; the one
    // the program most likely read is chosen among them. The colour well gives sixteen bits per
    // component; a hand-written or older value is most likely the shortest decimal.
    const double direct = 1.0 - displayed;
    if (direct >= 0.0 && direct <= 1.0) {
        const double fromWell = std::round(direct * 65535.0) / 65535.0;
        if (1.0 - fromWell == displayed)
            return fromWell;
    }
    char buffer[64];
    for (int precision = 1; precision <= 17; ++precision) {
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, direct, std::chars_format::general, precision);
        double candidate = 0;
        auto parsed = std::from_chars(buffer, ptr, candidate, std::chars_format::general);
        if (ec == std::errc{} && parsed.ec == std::errc{} && 1.0 - candidate == displayed)
            return candidate;
    }
    return direct;
}

} // namespace tamsel
