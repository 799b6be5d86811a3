// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include <chrono>

namespace tamsel::platform {

// Gives wall-clock seconds since the epoch, fraction kept; setting the system's time can move it
// backwards.
TimePoint SystemClock::now() const
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

} // namespace tamsel::platform
