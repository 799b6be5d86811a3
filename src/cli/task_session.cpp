// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/task_session.h"

#include "model/writer_form_note.h"
#include "platform/crash_point.h"
#include "platform/file_io.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <ostream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tamsel::cli {

namespace fs = std::filesystem;

TaskManager& commandStore()
{
    static TaskManager& store = *new TaskManager;
    return store;
}

void reportUnreadableRows(Context& ctx, TaskFile& file)
{
    if (const std::size_t unreadable = file.takeUnreadableRowReport())
        ctx.err << "tamsel-cli: " << (file.path() ? file.path()->string() : std::string()) << ": " << unreadable
                << (unreadable == 1 ? " row could not be read and is kept as it is\n"
                                    : " rows could not be read and are kept as they are\n");
}

TaskSession::TaskSession(Context& ctx, bool forChange, TaskManager& store,
                         std::function<bool(const TaskFile::RowPreview&)> rowFilter)
    : m_ctx(ctx), m_store(store), m_forChange(forChange)
{
    const auto path = ctx.taskFile();
    if (!path)
        throw CommandError("no documents folder to find the task list in; give --file PATH");
    m_path = *path;
    m_file = std::make_unique<TaskFile>(m_path);
    if (!forChange)
        m_rowFilter = std::move(rowFilter);

    std::error_code ec;
    const fs::path folder = m_path.has_parent_path() ? m_path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        if (forChange)
            throw CommandError("cannot write " + m_path.string() + ": the folder " + folder.string() +
                               " does not exist");
    } else {
        m_lock = std::make_unique<TaskFile::UpdateLock>(*m_file);
        if (forChange && !m_lock->locked())
            throw CommandError("cannot lock " + platform::FileLock::lockPath(m_path).string());
    }

    std::string why;
    if (!load(&why))
        throw CommandError(why);
    m_writer = std::make_unique<ChangeWriter>(*m_file, m_store, "tamsel-cli", [this] { return load(nullptr); });
}

bool TaskSession::load(std::string* why)
{
    // A program that rewrites the list in place rather than replacing it (`cp backup.txt
    // tamsellist.txt`) changes a mapping while it is read: what was loaded is then a mix of the two
    // versions, and the list is read again, a few times at most.
    constexpr int kTries = 4;
    for (int attempt = 1;; ++attempt) {
        const ReadOutcome outcome = readOnce(why);
        if (outcome == ReadOutcome::Failed)
            return false;
        if (outcome == ReadOutcome::Loaded)
            break;
        m_store.removeAllTasks();
        if (attempt == kTries) {
            if (why)
                *why = "cannot read " + m_path.string() +
                       ": another program kept rewriting it in place while it was read; try again";
            return false;
        }
        // Time for the other program to finish its copy.
        ::usleep(static_cast<useconds_t>(attempt) * 20000);
    }
    reportUnreadableRows(m_ctx, *m_file);
    // The window's start-up order. A list written after such a start is mostly in that order
    // already, and then the stable sort would change nothing.
    const auto earlier = [](const task& a, const task& b) { return a.date < b.date; };
    if (!std::is_sorted(m_store.tasks.begin(), m_store.tasks.end(), earlier))
        m_store.sortTasks("DateCellID", true);
    return true;
}

TaskSession::ReadOutcome TaskSession::readOnce(std::string* why)
{
    // Read here rather than through the file class, which would move an unreadable file aside:
    // the command stops instead, with the file left exactly where and as it is. A command that
    // writes keeps the file's text, so that its unchanged rows are copied back; one that only reads
    // maps the file instead, and the tasks it loads hold copies of their texts.
    platform::ReadResult read;
    std::optional<platform::MappedFile> mapped;
    std::string_view data;
    if (m_forChange) {
        read = platform::readFile(m_path);
        data = read.data;
    } else {
        mapped.emplace(m_path);
        read.status = mapped->status();
        read.error = mapped->error();
        data = mapped->bytes();
    }
    // Checked after the bytes were looked at, and again after they were loaded.
    const auto rewritten = [&mapped] { return mapped && mapped->rewrittenInPlace(); };
    std::string problem;
    if (read.status == platform::ReadStatus::Unreadable || read.status == platform::ReadStatus::Special)
        problem = "cannot read " + m_path.string() + ": " + read.error;
    else if (read.status == platform::ReadStatus::Ok && !platform::isValidUtf8(data))
        problem = "cannot read " + m_path.string() + ": it is not UTF-8 text";
    if (!problem.empty()) {
        if (rewritten())
            return ReadOutcome::Rewritten;
        if (why)
            *why = problem;
        return ReadOutcome::Failed;
    }
    const bool byteOrderMark = data.substr(0, 3) == "\xEF\xBB\xBF"; // left by another editor

    m_store.removeAllTasks();
    if (m_forChange) {
        if (byteOrderMark)
            read.data.erase(0, 3);
        m_file->loadTaskFile(std::move(read.data), m_store);
    } else {
        // A list this program noted holds only rows in the writer's form: rows the filter leaves
        // out need not be checked for being readable.
        m_file->setRowFilter(m_rowFilter, m_rowFilter && WriterFormNote::holds(m_path, mapped->stamp()));
        m_file->loadTaskFile(byteOrderMark ? data.substr(3) : data, m_store);
    }
    return rewritten() ? ReadOutcome::Rewritten : ReadOutcome::Loaded;
}

void TaskSession::commit(const Change& change, const std::string& undoes)
{
    const ChangeWriter::Outcome outcome = m_writer->commit(change, undoes);
    if (outcome.status == ChangeWriter::Status::Refused)
        throw CommandError(change.describe() + " was not made: " + outcome.why + "; nothing was written");
    if (!outcome.written())
        throw CommandError("could not write " + m_path.string() + ": " + outcome.why);
    noteWritten();
}

void TaskSession::noteWritten()
{
    // The next command may then change one row without loading the others.
    WriterFormNote::record(m_path, WriterFormNote::inWriterForm(m_store, *m_file), m_store.fullList().size());
    platform::crashPoint("noted");
}

void TaskSession::holdStoredColors()
{
    if (!m_file->invertedColors)
        return;
    const TaskList& list = m_store.fullList();
    for (std::size_t i = 0; i < list.size(); ++i)
        m_store.updateSlot(list.slotAt(i), [this](task& t) { t.color = m_file->fileColor(t.color); });
    m_file->invertedColors = false;
}

} // namespace tamsel::cli
