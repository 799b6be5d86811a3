#include "cli/task_session.h"

#include "platform/file_io.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace tamsel::cli {

namespace fs = std::filesystem;

TaskManager& commandStore()
{
    static TaskManager& store = *new TaskManager;
    return store;
}

TaskSession::TaskSession(Context& ctx, bool forChange, TaskManager& store) : m_store(store)
{
    const auto path = ctx.taskFile();
    if (!path)
        throw CommandError("no documents folder to find the task list in; give --file PATH");
    m_path = *path;
    m_file = std::make_unique<TaskFile>(m_path);

    std::error_code ec;
    const fs::path folder = m_path.has_parent_path() ? m_path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        if (forChange)
            throw CommandError("cannot write " + m_path.string() + ": the folder " + folder.string() +
                               " does not exist");
    } else {
        m_lock = std::make_unique<TaskFile::UpdateLock>(*m_file);
        if (forChange && !m_lock->locked())
            throw CommandError("cannot lock " + m_path.string() + ".lock");
    }

    // Read here rather than through the file class, which would move an unreadable file aside:
    // the command stops instead, with the file left exactly where and as it is.
    platform::ReadResult read = platform::readFile(m_path);
    if (read.status == platform::ReadStatus::Unreadable)
        throw CommandError("cannot read " + m_path.string() + ": " + read.error);
    if (read.status == platform::ReadStatus::Ok && !platform::isValidUtf8(read.data))
        throw CommandError("cannot read " + m_path.string() + ": it is not UTF-8 text");
    if (read.data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        read.data.erase(0, 3); // a byte-order mark left by another editor

    m_store.removeAllTasks();
    // A command that writes keeps the file's text, so that its unchanged rows are copied back; one
    // that only reads need not check which rows could be.
    if (forChange)
        m_file->loadTaskFile(std::move(read.data), m_store);
    else
        m_file->loadTaskFile(read.data, m_store);
    std::string().swap(read.data);
    // The window's start-up order. A list written after such a start is mostly in that order
    // already, and then the stable sort would change nothing.
    const auto earlier = [](const task& a, const task& b) { return a.date < b.date; };
    if (!std::is_sorted(m_store.tasks.begin(), m_store.tasks.end(), earlier))
        m_store.sortTasks("DateCellID", true);
}

} // namespace tamsel::cli
