// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/display_color.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

namespace tamsel {
namespace {

// Colour components the task list file and the cloud commonly hold: hand-written decimals, a third
// as the file writes it, the ends of the range and 8-bit colours.
const double kStoredComponents[] = {0.2, 0.1, 0.3,  1.0 / 3.0,    0.0,     1.0,
                                    0.5, 0.7, 0.05, 67.0 / 255.0, 2.5e-10, 0.123456};

TEST(DisplayColorTest, TheDarkAppearanceShowsTheInvertedColourAndStoresItBackExactly)
{
    const std::size_t n = std::size(kStoredComponents);
    for (std::size_t i = 0; i < n; ++i) {
        const Color stored{kStoredComponents[i], kStoredComponents[(i + 1) % n], kStoredComponents[(i + 2) % n], 0.25};
        SCOPED_TRACE(stored.red);
        const Color shown = displayedColor(stored, true);
        EXPECT_EQ(shown, stored.inverted()) << "red, green and blue inverted, alpha kept";
        // Exactly, not nearly: the stored colour is written to the file and the cloud as text.
        EXPECT_EQ(storedColor(shown, true), stored);
    }
}

TEST(DisplayColorTest, EveryColourOfTheColourWellComesBackExactly)
{
    for (std::uint32_t n = 0; n <= 65535; ++n) {
        const double v = n / 65535.0;
        ASSERT_EQ(lightComponent(1.0 - v), v) << n << "/65535";
    }
}

TEST(DisplayColorTest, TheLightAppearanceKeepsTheColourAsItIs)
{
    const Color c{0.2, 0.19999999999999996, 1.0 / 3.0, 0.5};
    EXPECT_EQ(displayedColor(c, false), c);
    EXPECT_EQ(storedColor(c, false), c);
}

TEST(DisplayColorTest, AShownColourOfNoStoredValueStillInvertsToIt)
{
    // A colour picked while the appearance is dark: whatever is stored must show as picked again.
    for (double shown : {0.8, 0.6, 0.9999999999999999, 0.5, 0.75, 1.0 / 7.0}) {
        SCOPED_TRACE(shown);
        const double light = lightComponent(shown);
        EXPECT_NEAR(light, 1.0 - shown, 1e-15);
        if (shown >= 0.5) {
            EXPECT_EQ(1.0 - light, shown);
        }
    }
}

} // namespace
} // namespace tamsel
