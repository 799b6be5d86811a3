// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdint>

// Under AddressSanitizer the leak checker looks for pointers in the heap, the stacks and the
// globals only; a mapped block holding the only pointers to heap texts (the command line's store,
// never freed before exit) would have them all reported as leaks. The block is named to it.
#if defined(__SANITIZE_ADDRESS__)
#define TAMSEL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMSEL_LEAK_CHECKED 1
#endif
#endif
#ifdef TAMSEL_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace tamsel::platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;

std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

void* allocateLargeBlock(std::size_t bytes)
{
    if (bytes < kMappedFrom)
        return ::operator new(bytes);
    const std::size_t size = mappedSize(bytes);
    // Mapped one huge page larger than needed, then trimmed at both ends, so that the block starts
    // on a 2 MiB boundary: only whole aligned 2 MiB ranges can be backed by huge pages.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::size_t tail = kHugePage - (aligned - start); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off or none is free the block is simply made of small pages.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
#ifdef TAMSEL_LEAK_CHECKED
    __lsan_register_root_region(reinterpret_cast<void*>(aligned), size);
#endif
    return reinterpret_cast<void*>(aligned);
}

void adviseHugePages(void* block, std::size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    if (!block || bytes < kMappedFrom)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void releaseLargeBlock(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < kMappedFrom) {
        ::operator delete(block);
        return;
    }
#ifdef TAMSEL_LEAK_CHECKED
    __lsan_unregister_root_region(block, mappedSize(bytes));
#endif
    ::munmap(block, mappedSize(bytes));
}

} // namespace tamsel::platform
