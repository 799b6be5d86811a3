// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file_stamp.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel::platform {

enum class ReadStatus
{
    Ok,
    Missing,    ///< no such file
    Unreadable, ///< exists but could not be read (permissions, a folder, an I/O error)
    Special     ///< a device, pipe or socket (or a link to one): never opened, moved or replaced
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    std::string data;
    std::string error; ///< why, when not Ok
};

/// Reads a whole file as bytes. Only a regular file is opened: a device, pipe or socket is refused
/// without being opened, so reading can neither block on a pipe nor act on a device. A file that
/// another program writes in place meanwhile is read again, a few times at most, for a read that
/// saw no change.
ReadResult readFile(const std::filesystem::path& path);

struct WriteResult
{
    bool ok = false;
    std::string error;
};

/// Replaces the file's content atomically: writes a temporary file beside the target, flushes it
/// to disk, then renames it over the target. A symbolic link is followed, so the link keeps
/// pointing at its target, which receives the content; an existing file keeps its permissions and,
/// where the process may set them, its owner and group.
/// Refused, with the target untouched: a target that is not a regular file (a device, a pipe, a
/// folder), and a file whose owner took away its own write permission (made it read-only).
/// On failure (a full disk, no permission) the previous file stays whole and the temporary is removed.
/// After a successful write, temporaries of the same file left by writers that died (no live writer
/// holds them) are removed.
/// `options` adjust a few of these steps.
/// See `WriteOptions::beforeReplace`.
using BeforeReplace = std::function<std::string(const FileStamp& next)>;

struct WriteOptions
{
    /// The file holds the user's private data (contacts, settings, the cloud copy, sync state): when
    /// it does not exist yet it is created 0600 and its missing folders 0700, whatever the umask.
    /// A file that exists keeps its mode either way.
    bool privateFile = false;
    /// Flushes the file to disk before the rename and the folder after it. Off only for files whose
    /// loss in a crash costs nothing but time.
    bool durable = true;
    /// Called once the temporary holds the whole content, just before it replaces the file, with
    /// the stamp the new version will have under the file's name (a rename keeps the inode, size
    /// and modification time): a non-empty text refuses the write with that reason, and the
    /// previous file stays. What must be recorded before a version becomes the file (the journal's
    /// entry for it) is recorded here.
    BeforeReplace beforeReplace;
};
WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view data,
                                const WriteOptions& options = {});
/// The same for a file made of the parts one after the other, written from where they lie.
WriteResult writeFileAtomically(const std::filesystem::path& path, std::initializer_list<std::string_view> parts,
                                const WriteOptions& options = {});
/// Takes the next piece of the content into the temporary file; false once a piece could not be
/// written (the disk full, an I/O error), after which the rest is dropped and the write fails.
using AppendPiece = std::function<bool(std::string_view piece)>;
/// Produces the content piece by piece, so that it never needs to be held whole.
using WriteContent = std::function<void(const AppendPiece& append)>;
/// The same for content made while it is written: `content` is called once, between the temporary's
/// creation and its flush, and hands each piece to `append` in order.
WriteResult writeFileAtomically(const std::filesystem::path& path, const WriteContent& content,
                                const WriteOptions& options = {});

/// Creates the folder and those missing above it as private folders (0700, whatever the umask); a
/// folder that exists is left as it is. False, with `error` set, when it could not be made.
bool makePrivateFolder(const std::filesystem::path& dir, std::string* error = nullptr);

/// For a file of private data that a library then opens itself (an SQLite database: contacts, the
/// cloud copy, a sync state): when nothing has the name yet, creates it empty, 0600 whatever the
/// umask, in folders made by `makePrivateFolder`. An existing file, link or other node is left
/// exactly as it is. SQLite gives the side files it makes (journal, WAL) the database's mode.
/// False, with `error` set, when the file could not be made.
bool createPrivateFile(const std::filesystem::path& file, std::string* error = nullptr);

/// Moves a file that could not be read out of the way, to "<name>.unreadable-<date>-<time>" in the
/// same folder (with a counter if that exists), so that the next write cannot destroy its bytes.
/// Returns the new path, or nothing with `error` set when it could not be moved. A device, pipe or
/// socket is never moved.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path, std::string* error = nullptr);

/// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

/// The file that receives a write to `path`: symbolic links followed to their final target (which
/// need not exist yet).
std::filesystem::path resolveLinks(const std::filesystem::path& path);

/// A regular file's bytes mapped read-only, for reading a large file without copying it. Meant for
/// files replaced by renaming (as every writer here does): a mapping keeps the version it mapped
/// while a new one takes its name.
///
/// A program that ignores that and rewrites the file in place (`cp backup.txt tamsellist.txt`)
/// changes the mapped bytes under the reader, and cutting the file short takes away the pages past
/// its new end: reading them would end the process with SIGBUS. Such pages read as zeros instead,
/// and `rewrittenInPlace` tells the reader that what it read is not one version of the file, so
/// that it reads again or gives up, never acts on the mix.
class MappedFile
{
public:
    /// Maps the file, refusing what `readFile` refuses (a device or pipe is not even opened).
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool ok() const { return m_status == ReadStatus::Ok; }
    /// As `ReadResult`: how the mapping went, and why not when it did not.
    ReadStatus status() const { return m_status; }
    const std::string& error() const { return m_error; }
    /// The file's bytes; an empty file (nothing mapped) gives an empty text that still has an
    /// address, since the C functions that scan texts take none as null.
    std::string_view bytes() const
    {
        if (m_data)
            return {static_cast<const char*>(m_data), m_size};
        return m_copy ? std::string_view(*m_copy) : std::string_view("");
    }
    /// The stamp of the version mapped.
    const FileStamp& stamp() const { return m_stamp; }
    /// True when the file mapped has been cut short or written to since it was mapped (its size or
    /// times differ, or a page was found cut away): the bytes read may then mix versions. A file
    /// replaced by renaming leaves the mapping whole, and this false.
    bool rewrittenInPlace() const;

private:
    FileStamp m_stamp;
    timespec m_ctime{};
    std::uint64_t m_links = 0;
    int m_fd = -1;
    void* m_data = nullptr;
    std::size_t m_size = 0;
    int m_slot = -1; ///< where the mapping is known to the SIGBUS handler
    // Read instead of mapped when every slot of the handler is taken, as a last resort.
    std::optional<std::string> m_copy;
    ReadStatus m_status = ReadStatus::Unreadable;
    std::string m_error;
};

/// Holds an advisory lock (flock) on the hidden ".<name>.lock" beside the file `file` resolves to,
/// for the object's lifetime, so that the window and the command line never interleave a
/// load-change-write of the same file, whichever path or link to it each was given.
class FileLock
{
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_fd >= 0; }
    /// The lock file used for `file`.
    static std::filesystem::path lockPath(const std::filesystem::path& file);

private:
    int m_fd = -1;
};

namespace testing {
/// Makes the next `count` atomic writes fail after writing part of their data, as a full disk
/// would (errno ENOSPC). For tests of the write-failure paths.
void failNextAtomicWrites(int count);
/// Runs `action` once, in the next `readFile`, after the file's bytes were read and before it looks
/// whether they changed meanwhile: for tests of a file rewritten in place while it is read.
void duringNextRead(std::function<void()> action);
} // namespace testing

} // namespace tamsel::platform
