// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <new>

namespace tamsel::platform {

/// Memory for one large array that is filled at once (the store's records, a few hundred bytes a
/// task). A block of 4 MiB or more is mapped on its own, aligned to 2 MiB and offered to the kernel
/// for transparent huge pages, so that filling it costs one page fault per 2 MiB instead of one
/// per 4 KiB; smaller blocks come from the ordinary heap. `bytes` must be the same at release.
void* allocateLargeBlock(std::size_t bytes);
void releaseLargeBlock(void* block, std::size_t bytes) noexcept;

/// Offers the whole aligned 2 MiB pages inside a block of 4 MiB or more, not yet written, for
/// transparent huge pages (a large read buffer); smaller blocks are left as they are.
void adviseHugePages(void* block, std::size_t bytes) noexcept;

/// A standard allocator over `allocateLargeBlock`, for a `std::vector` that grows to many MiB.
template <typename T> struct LargeBlockAllocator
{
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocateLargeBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { releaseLargeBlock(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept { return true; }
};

} // namespace tamsel::platform
