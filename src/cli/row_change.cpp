// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/row_change.h"

#include "cli/task_session.h"
#include "model/change_writer.h"
#include "model/journal.h"
#include "model/writer_form_note.h"
#include "platform/crash_point.h"
#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <signal.h>
#include <string.h>
#include <system_error>

namespace tamsel::cli {

namespace fs = std::filesystem;

RowChange::RowChange(Context& ctx)
{
    const auto path = ctx.taskFile();
    if (!path || commandStore().isDarkMode())
        return;
    m_path = *path;
    // The note is read and the file's stamp compared under the lock, so that no other program can
    // replace the file between the comparison and the write.
    m_lock.emplace(m_path);
    if (!m_lock->locked()) {
        m_lock.reset();
        return;
    }
    if (!WriterFormNote::holds(m_path, platform::fileStamp(m_path), &m_rows)) {
        m_lock.reset();
        return;
    }
    // Mapped rather than read: the rows not changed go from the page cache to the new file without
    // a copy in between. Every writer of the list replaces it by renaming, so the mapping keeps the
    // bytes it mapped.
    m_mapped.emplace(m_path);
    if (!m_mapped->ok() || m_mapped->bytes().empty() || m_mapped->bytes().back() != '^') {
        m_mapped.reset();
        m_lock.reset();
        return;
    }
    m_bytes = m_mapped->bytes();
    m_usable = true;
}

std::unique_ptr<TaskManager> RowChange::loadRow(std::string_view row) const
{
    auto one = std::make_unique<TaskManager>();
    TaskFile file(std::nullopt);
    file.loadTaskFile(std::string(row) + '^', *one);
    if (one->fullList().size() != 1 || file.keptRowCount() != 0)
        return nullptr;
    return one;
}

std::string RowChange::composeRow(const TaskManager& one) const
{
    return m_file.taskFileText(one);
}

std::size_t RowChange::taskCount() const
{
    return m_rows;
}

const TaskManager* RowChange::taskWithKey(const std::string& key)
{
    if (!m_usable || key.empty())
        return nullptr;
    // Looked for as the file holds it: a separator in the key is escaped there.
    const std::string stored = TaskFile::storedText(key);
    std::size_t found = std::string::npos;
    std::size_t from = 0;
    while (from < m_bytes.size()) {
        const void* hit = ::memmem(m_bytes.data() + from, m_bytes.size() - from, stored.data(), stored.size());
        if (!hit)
            break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - m_bytes.data());
        from = at + 1;
        const std::size_t end = at + stored.size();
        if (at == 0 || m_bytes[at - 1] != '|' || end >= m_bytes.size() || m_bytes[end] != '|')
            continue;
        // The key is field 12: twelve separators between the row's start and it.
        const std::size_t before = m_bytes.rfind('^', at);
        const std::size_t rowStart = before == std::string::npos ? 0 : before + 1;
        if (std::count(m_bytes.begin() + static_cast<std::ptrdiff_t>(rowStart),
                       m_bytes.begin() + static_cast<std::ptrdiff_t>(at), '|') != 12)
            continue;
        if (found != std::string::npos)
            return nullptr; // two tasks with the key: the whole path picks the one it acts on
        found = rowStart;
    }
    if (found == std::string::npos)
        return nullptr;
    const std::size_t rowEnd = m_bytes.find('^', found);
    auto one = loadRow(std::string_view(m_bytes).substr(found, rowEnd - found));
    if (!one || one->fullList()[0].key != key)
        return nullptr;
    m_rowStart = found;
    m_rowEnd = rowEnd;
    m_row = std::move(one);
    return m_row.get();
}

const TaskManager* RowChange::lastTask()
{
    if (!m_last && m_usable) {
        const std::size_t end = m_bytes.size() - 1;
        const std::size_t before = end == 0 ? std::string::npos : m_bytes.rfind('^', end - 1);
        const std::size_t start = before == std::string::npos ? 0 : before + 1;
        m_last = loadRow(std::string_view(m_bytes).substr(start, end - start));
    }
    return m_last.get();
}

bool RowChange::mayHoldKey(const std::string& key) const
{
    const std::string stored = TaskFile::storedText(key);
    return key.empty() || ::memmem(m_bytes.data(), m_bytes.size(), stored.data(), stored.size()) != nullptr;
}

void RowChange::commit(const Change& change)
{
    TaskManager* store = m_row ? m_row.get() : m_last.get();
    if (!store)
        throw CommandError("no row to change");
    const ApplyResult applied = applyChange(*store, m_file, change);
    if (!applied.applied)
        throw CommandError(change.describe() + " was not made: " + applied.why + "; nothing was written");

    TAMSEL_TRACE("Changing the one row of " << change.describe() << " in " << m_path.string());
    // The file is written from the bytes read, around the one row composed anew.
    const std::string_view bytes = m_bytes;
    std::string row;
    std::string_view head = bytes, tail;
    bool ordered = true;
    if (m_row) {
        row = composeRow(*m_row);
        const TimePoint date = m_row->fullList()[0].date;
        // The rows beside it, to tell whether the list is still in start-date order.
        if (m_rowStart > 0) {
            const std::size_t before = m_rowStart >= 2 ? bytes.rfind('^', m_rowStart - 2) : std::string::npos;
            const std::size_t start = before == std::string::npos ? 0 : before + 1;
            auto previous = loadRow(bytes.substr(start, m_rowStart - 1 - start));
            ordered = previous && previous->fullList()[0].date <= date;
        }
        if (ordered && m_rowEnd + 1 < bytes.size()) {
            const std::size_t end = bytes.find('^', m_rowEnd + 1);
            auto next = loadRow(bytes.substr(m_rowEnd + 1, end - m_rowEnd - 1));
            ordered = next && date <= next->fullList()[0].date;
        }
        head = bytes.substr(0, m_rowStart);
        tail = bytes.substr(m_rowEnd + 1);
    } else {
        // An add: the new task is the last of the store now, after the list's old last task.
        const TaskList& list = store->fullList();
        TaskManager added;
        added.appendTask(task(list[list.size() - 1]));
        ordered = WriterFormNote::inDateOrder(*store);
        row = composeRow(added);
    }

    // The bytes around the row come from the mapping: a program that rewrote the list in place
    // meanwhile (ignoring the lock) has changed them, and the mix must not replace its version. That
    // is checked before the journal is told of the new version.
    Journal journal;
    JournalledWrite journalled(journal, "tamsel-cli", ChangeWriter::journalName(m_path), change, m_mapped->stamp());
    const platform::BeforeReplace record = journalled.beforeReplace();
    const std::string rewritten =
        "another program rewrote it in place while it was being changed; nothing was written, try again";
    platform::WriteOptions options;
    options.beforeReplace = [this, &rewritten, &record](const platform::FileStamp& next) {
        return m_mapped->rewrittenInPlace() ? rewritten : record(next);
    };
    const platform::WriteResult w = platform::writeFileAtomically(m_path, {head, row, tail}, options);
    journalled.finish(w.ok);
    if (!w.ok)
        throw CommandError("could not write " + m_path.string() + ": " +
                           (m_mapped->rewrittenInPlace() ? rewritten : w.error));
    WriterFormNote::record(m_path, ordered, m_row ? m_rows : m_rows + 1);
    platform::crashPoint("noted");
}

} // namespace tamsel::cli
