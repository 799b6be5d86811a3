#pragma once

#include "cli/command.h"
#include "model/change.h"
#include "model/task.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel::cli {

/// A change of one row of a large task list without loading the others: the file's bytes are read,
/// the one row is found by its key (or the new one appended) and the rest is written back as it
/// was read.
///
/// The bytes are only that when a load and write would leave every other row as it stands: every
/// row in the writer's own form, none that the loader cannot read, rows in start-date order (the
/// order every load puts them in) and colours not turned for the dark appearance. Checking that
/// would mean reading every row, so it is recorded instead: after each write that leaves the file
/// so, tamsel-cli notes the file's stamp (device, inode, size, time) beside the journal, and a
/// later command takes the row path only while the file still has that stamp. Any other program's
/// write, or an edit by hand, gives the file a new stamp and the next command loads it whole.
///
/// The change itself is built, journalled and written as the whole path does it: the same change
/// from the same task, the same row text, an atomic replacement under the task list's lock.
class RowChange
{
public:
    /// Locks the file and reads it when its stamp is the one noted; `usable()` is false otherwise
    /// (and then nothing was changed: the caller takes the whole path).
    explicit RowChange(Context& ctx);
    bool usable() const { return m_usable; }

    /// The task of the row with the key as a store of that one task; nothing when no row or more
    /// than one has the key (the whole path then finds the task or says why not).
    const TaskManager* taskWithKey(const std::string& key);
    /// A store holding the list's last task, for the new task's default hours and the place a new
    /// task goes; nothing when that row cannot be read alone (the whole path then adds the task).
    const TaskManager* lastTask();
    /// Some row holds the text where a key could be (the whole path then checks it).
    bool mayHoldKey(const std::string& key) const;
    /// The file form of the colours (never inverted here).
    const TaskFile& file() const { return m_file; }
    /// The number of tasks in the list.
    std::size_t taskCount() const;

    /// Writes the change of the row found by `taskWithKey` (or the row appended for an add), adds
    /// it to the journal and notes the new stamp; throws `CommandError` as the whole path would.
    void commit(const Change& change);

    /// The file at `path`, in the version with the stamp, is the one noted: every row in it is a
    /// full row as the writer leaves them.
    static bool noted(const std::filesystem::path& path, const platform::FileStamp& stamp);

    /// Notes the file as written by the whole path when its list and file are in the form the
    /// row path needs; forgets any note otherwise.
    static void noteWholeWrite(const std::filesystem::path& path, const TaskManager& store, const TaskFile& file);

private:
    /// The task of the row text (without its terminator), alone in a store.
    std::unique_ptr<TaskManager> loadRow(std::string_view row) const;
    /// The row the writer composes for the store's one task, with its terminator.
    std::string composeRow(const TaskManager& one) const;

    std::filesystem::path m_path;
    std::optional<platform::FileLock> m_lock;
    TaskFile m_file{std::nullopt};
    bool m_usable = false;
    std::optional<platform::MappedFile> m_mapped;
    std::string_view m_bytes;
    // The row being changed: its place in the bytes and its task; none for an add.
    std::size_t m_rowStart = 0;
    std::size_t m_rowEnd = 0;
    std::unique_ptr<TaskManager> m_row;
    std::unique_ptr<TaskManager> m_last;
};

} // namespace tamsel::cli
