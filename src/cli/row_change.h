// SPDX-License-Identifier: GPL-3.0-or-later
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
/// was read. That is only the same as a load and write while the file is in the writer's form,
/// which `WriterFormNote` records: the row path is taken only for the version of the file noted.
///
/// The change itself is built, journalled and written as the whole path does it: the same change
/// from the same task, the same row text, an atomic replacement with its journal entry
/// (`JournalledWrite`) under the task list's lock.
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
    /// The number of tasks in the list, as the note of the file's version gives it.
    std::size_t taskCount() const;

    /// Writes the change of the row found by `taskWithKey` (or the row appended for an add), adds
    /// it to the journal and notes the new stamp; throws `CommandError` as the whole path would.
    void commit(const Change& change);

private:
    /// The task of the row text (without its terminator), alone in a store.
    std::unique_ptr<TaskManager> loadRow(std::string_view row) const;
    /// The row the writer composes for the store's one task, with its terminator.
    std::string composeRow(const TaskManager& one) const;

    std::filesystem::path m_path;
    std::optional<platform::FileLock> m_lock;
    TaskFile m_file{std::nullopt};
    bool m_usable = false;
    std::size_t m_rows = 0; ///< the rows of the version read, each a task (the note says so)
    std::optional<platform::MappedFile> m_mapped;
    std::string_view m_bytes;
    // The row being changed: its place in the bytes and its task; none for an add.
    std::size_t m_rowStart = 0;
    std::size_t m_rowEnd = 0;
    std::unique_ptr<TaskManager> m_row;
    std::unique_ptr<TaskManager> m_last;
};

} // namespace tamsel::cli
