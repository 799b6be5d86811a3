// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/command.h"
#include "model/change.h"
#include "model/change_writer.h"
#include "model/display_color.h"
#include "model/task.h"
#include "model/task_file.h"
#include "model/task_manager.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tamsel::cli {

/// The store of this run. It is never destroyed: the process ends right after its one command, and
/// freeing a large list task by task at exit would take longer than listing it.
TaskManager& commandStore();

/// Tells the user on standard error how many rows the last load of `file` could not read (they
/// are kept as they are), when there were any.
void reportUnreadableRows(Context& ctx, TaskFile& file);

/// One load-change-write of the task list file, under its lock. Changes go through `commit`, which
/// writes them and adds them to the journal.
class TaskSession
{
public:
    /// Locks and loads. `forChange`: the command will write, so the lock is required. A command
    /// that only reads may load just the rows `rowFilter` accepts (see `TaskFile::setRowFilter`).
    TaskSession(Context& ctx, bool forChange, TaskManager& store = commandStore(),
                std::function<bool(const TaskFile::RowPreview&)> rowFilter = {});
    TaskManager& store() { return m_store; }

    /// Colours as the file holds them (the light appearance), whatever the appearance: the store
    /// holds display colours, inverted while the appearance is dark.
    Color storedColor(const Color& held) const { return m_file->fileColor(held); }
    Color heldColor(const Color& stored) const { return displayedColor(stored, m_file->invertedColors); }

    /// Puts the stored (light) colours the file holds into the store and keeps them there until the
    /// write, whatever the appearance. For commands that carry colours in and out of the list as
    /// they are (export and import): inverting them for the dark appearance and back can change a
    /// component in its last digit.
    void holdStoredColors();

    /// Selects the task with the key, or fails naming it.
    void select(const std::string& key)
    {
        if (m_store.findTask(key) < 0)
            throw CommandError("no task with the key " + key);
    }

    /// The index in the full list of the task with the key, or fails naming it.
    std::size_t indexOf(const std::string& key)
    {
        select(key);
        return static_cast<std::size_t>(m_store.selected());
    }

    const TaskFile& file() const { return *m_file; }
    ChangeWriter& writer() { return *m_writer; }

    /// Applies, writes and journals the change; fails with the reason when the change no longer
    /// applies or the list could not be written (nothing is written then).
    void commit(const Change& change, const std::string& undoes = {});
    /// After a write: notes whether the list is now in the writer's form, for the next command's
    /// row path (see `WriterFormNote`).
    void noteWritten();

private:
    /// Reads the file into the emptied store and puts it in start-date order; false, with `why`
    /// set, when the file cannot be read.
    bool load(std::string* why);
    enum class ReadOutcome
    {
        Loaded,
        Failed,   ///< `why` says why
        Rewritten ///< another program rewrote the file in place while it was read: nothing loaded
    };
    /// One read of the file into the emptied store.
    ReadOutcome readOnce(std::string* why);

    Context& m_ctx;
    TaskManager& m_store;
    bool m_forChange;
    std::filesystem::path m_path;
    std::unique_ptr<TaskFile> m_file;
    std::unique_ptr<TaskFile::UpdateLock> m_lock;
    std::unique_ptr<ChangeWriter> m_writer;
    std::function<bool(const TaskFile::RowPreview&)> m_rowFilter;
};

} // namespace tamsel::cli
