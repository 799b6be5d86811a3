// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace tamsel::platform {

// Takes every field from one stat call, without opening the file, so a pipe or device can be
// stamped without blocking.
FileStamp fileStamp(const std::filesystem::path& path)
{
    FileStamp s;
    struct stat st
    {
    };
    // Any failure, such as a folder that denies search, gives the default stamp too, so two failed
    // lookups compare equal.
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.mtimeSec = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    s.mtimeNsec = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return s;
}

} // namespace tamsel::platform
