// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tamsel;

// The age of this process in milliseconds, from the kernel's start time: it grows with the wall
// clock, in milliseconds (not ticks or seconds), and starts before the test did.
TEST(ProcessClock, CountsMillisecondsSinceTheProcessStarted)
{
    const auto before = std::chrono::steady_clock::now();
    const auto first = platform::millisecondsSinceProcessStart();
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(*first, 0.0);
    EXPECT_LT(*first, 24 * 3600 * 1000.0);

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto second = platform::millisecondsSinceProcessStart();
    const double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    ASSERT_TRUE(second.has_value());
    // The start is known to a clock tick (10 ms), so the two readings are that far apart at most.
    EXPECT_GE(*second - *first, 200.0 - 10.0);
    EXPECT_LE(*second - *first, waited + 10.0);
}
