// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>

namespace tamsel::platform {

/// What identifies one version of a file without reading it: device, inode, size and modification
/// time in nanoseconds. Every replacing write renames a new file over the old one, so a write by
/// any program gives a new inode even when size and time stay the same.
struct FileStamp
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeSec = 0;
    std::int64_t mtimeNsec = 0;

    bool operator==(const FileStamp&) const = default;
};

/// The stamp of the file the path names (a symbolic link is followed); `exists` false when there is none.
FileStamp fileStamp(const std::filesystem::path& path);

} // namespace tamsel::platform
