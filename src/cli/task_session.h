#pragma once

#include "cli/command.h"
#include "model/display_color.h"
#include "model/task.h"
#include "model/task_file.h"
#include "model/task_manager.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tamsel::cli {

/// The store of this run. It is never destroyed: the process ends right after its one command, and
/// freeing a large list task by task at exit would take longer than listing it.
TaskManager& commandStore();

/// One load-change-write of the task list file, under its lock.
class TaskSession
{
public:
    /// Locks and loads. `forChange`: the command will write, so the lock is required.
    TaskSession(Context& ctx, bool forChange, TaskManager& store = commandStore());
    TaskManager& store() { return m_store; }

    /// Colours as the file holds them (the light appearance), whatever the appearance: the store
    /// holds display colours, inverted while the appearance is dark.
    Color storedColor(const Color& held) const { return m_file->fileColor(held); }
    Color heldColor(const Color& stored) const { return displayedColor(stored, m_file->invertedColors); }

    /// Selects the task with the key, or fails naming it.
    void select(const std::string& key)
    {
        if (m_store.findTask(key) < 0)
            throw CommandError("no task with the key " + key);
    }

    void save()
    {
        if (!m_file->writeTaskFile(m_store))
            throw CommandError("could not write " + m_path.string() + ": " + m_file->lastError());
    }

private:
    TaskManager& m_store;
    std::filesystem::path m_path;
    std::unique_ptr<TaskFile> m_file;
    std::unique_ptr<TaskFile::UpdateLock> m_lock;
};

} // namespace tamsel::cli
