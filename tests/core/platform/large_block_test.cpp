// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tamsel;

namespace {

struct Entry
{
    std::uint64_t index;
    std::uint64_t square;
    std::uint32_t check;
};

bool onHugePageBoundary(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % (std::uintptr_t{2} << 20) == 0;
}

// A vector grown one entry at a time passes from heap blocks to mapped ones, each growth copying
// the entries into the next block and releasing the last; every entry must survive all of them.
TEST(LargeBlockTest, VectorGrownPastTheMappedSizeKeepsEveryEntry)
{
    std::vector<Entry, platform::LargeBlockAllocator<Entry>> entries;
    constexpr std::uint64_t kCount = 600000; // about 14 MiB
    bool sawHeapBlock = false;
    for (std::uint64_t i = 0; i < kCount; ++i) {
        entries.push_back({i, i * i, static_cast<std::uint32_t>(i ^ 0x5A5A5A5Au)});
        sawHeapBlock |= !onHugePageBoundary(entries.data());
    }
    EXPECT_TRUE(sawHeapBlock);
    EXPECT_TRUE(onHugePageBoundary(entries.data())) << "a block of many MiB starts on a 2 MiB boundary";

    auto copy = entries;
    entries.clear();
    entries.shrink_to_fit();
    ASSERT_EQ(copy.size(), kCount);
    for (std::uint64_t i = 0; i < kCount; ++i) {
        const Entry& e = copy[i];
        ASSERT_TRUE(e.index == i && e.square == i * i && e.check == static_cast<std::uint32_t>(i ^ 0x5A5A5A5Au))
            << "entry " << i;
    }
}

} // namespace
