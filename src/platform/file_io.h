#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel::platform {

enum class ReadStatus
{
    Ok,
    Missing,   ///< no such file
    Unreadable ///< exists but could not be read (permissions, a folder, an I/O error)
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    std::string data;
    std::string error; ///< why, when not Ok
};

/// Reads a whole file as bytes.
ReadResult readFile(const std::filesystem::path& path);

struct WriteResult
{
    bool ok = false;
    std::string error;
};

/// Replaces the file's content atomically: writes a temporary file beside the target, flushes it
/// to disk, then renames it over the target. A symbolic link is followed, so the link keeps
/// pointing at its target, which receives the content; an existing file keeps its permissions.
/// On failure (a full disk, no permission) the previous file stays whole and the temporary is removed.
WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view data);

/// Moves a file that could not be read out of the way, to "<name>.unreadable-<date>-<time>" in the
/// same folder (with a counter if that exists), so that the next write cannot destroy its bytes.
/// Returns the new path, or nothing with `error` set when it could not be moved.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path, std::string* error = nullptr);

/// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

/// Holds an advisory lock (flock) on "<file>.lock" beside `file` for the object's lifetime, so that
/// the window and the command line never interleave a load-change-write of the same file.
class FileLock
{
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

namespace testing {
/// Makes the next `count` atomic writes fail after writing part of their data, as a full disk
/// would (errno ENOSPC). For tests of the write-failure paths.
void failNextAtomicWrites(int count);
} // namespace testing

} // namespace tamsel::platform
