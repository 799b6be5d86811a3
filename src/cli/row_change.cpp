#include "cli/row_change.h"

#include "cli/task_session.h"
#include "model/change_writer.h"
#include "model/journal.h"
#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <signal.h>
#include <string.h>
#include <system_error>

namespace tamsel::cli {

namespace fs = std::filesystem;

namespace {

// The note of the last task list tamsel-cli left in the row path's form: its name as the journal
// gives it, then its stamp and the first year of the two-digit dates' century when it was written.
fs::path notePath()
{
    return Journal::defaultPath().parent_path() / "task-list-form";
}

std::string noteFor(const fs::path& path, const platform::FileStamp& s)
{
    return ChangeWriter::journalName(path) + '\n' + std::to_string(s.device) + ' ' + std::to_string(s.inode) + ' ' +
           std::to_string(s.size) + ' ' + std::to_string(s.mtimeSec) + ' ' + std::to_string(s.mtimeNsec) + ' ' +
           std::to_string(TaskFile::dateWindowStart()) + '\n';
}

void forgetNote()
{
    std::error_code ec;
    fs::remove(notePath(), ec);
}

// Earlier versions wrote the note through "task-list-form.<pid>"; one that was killed left it
// behind. The number says whose it is: the temporary of a process that is gone is removed.
void removeOldNoteTemporaries(const fs::path& note)
{
    const std::string prefix = note.filename().string() + ".";
    std::error_code ec;
    for (fs::directory_iterator it(note.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name.substr(prefix.size())));
        std::error_code ignored;
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            fs::remove(it->path(), ignored);
    }
}

// Replaced by renaming but not flushed to disk: the note only ever allows the row path for the one
// version of the file it names, so a note lost or left behind by a crash costs a whole load at most.
// The temporary is the atomic writer's, so that one left by a killed writer is removed as the task
// list's are.
void writeNote(const std::string& text)
{
    const fs::path path = notePath();
    platform::WriteOptions options;
    options.privateFile = true;
    options.durable = false;
    if (!platform::writeFileAtomically(path, text, options).ok)
        forgetNote();
    removeOldNoteTemporaries(path);
}

bool inDateOrder(const TaskList& list)
{
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].date < list[i - 1].date)
            return false;
    return true;
}

} // namespace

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
    if (!noted(m_path, platform::fileStamp(m_path))) {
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
    return static_cast<std::size_t>(std::count(m_bytes.begin(), m_bytes.end(), '^'));
}

const TaskManager* RowChange::taskWithKey(const std::string& key)
{
    // A key with a separator or the escape byte is held escaped in the file; such a rare key is
    // left to the whole path.
    if (!m_usable || key.empty() || key.find_first_of("|^\x10") != std::string::npos)
        return nullptr;
    std::size_t found = std::string::npos;
    std::size_t from = 0;
    while (from < m_bytes.size()) {
        const void* hit = ::memmem(m_bytes.data() + from, m_bytes.size() - from, key.data(), key.size());
        if (!hit)
            break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - m_bytes.data());
        from = at + 1;
        const std::size_t end = at + key.size();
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
    return key.empty() || ::memmem(m_bytes.data(), m_bytes.size(), key.data(), key.size()) != nullptr;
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
        ordered = inDateOrder(list);
        row = composeRow(added);
    }

    // The bytes around the row come from the mapping: a program that rewrote the list in place
    // meanwhile (ignoring the lock) has changed them, and the mix must not replace its version.
    platform::WriteOptions options;
    const std::string rewritten =
        "another program rewrote it in place while it was being changed; nothing was written, try again";
    options.beforeReplace = [this, &rewritten] { return m_mapped->rewrittenInPlace() ? rewritten : std::string(); };
    const platform::WriteResult w = platform::writeFileAtomically(m_path, {head, row, tail}, options);
    if (!w.ok)
        throw CommandError("could not write " + m_path.string() + ": " +
                           (m_mapped->rewrittenInPlace() ? rewritten : w.error));
    if (!change.changesNothing()) {
        JournalEntry entry;
        entry.program = "tamsel-cli";
        entry.file = ChangeWriter::journalName(m_path);
        entry.change = change;
        // The list is saved either way; a journal that cannot be written only costs the undo.
        Journal().append(entry);
    }
    if (ordered)
        writeNote(noteFor(m_path, platform::fileStamp(m_path)));
    else
        forgetNote();
}

bool RowChange::noted(const fs::path& path, const platform::FileStamp& stamp)
{
    const platform::ReadResult note = platform::readFile(notePath());
    return stamp.exists && note.status == platform::ReadStatus::Ok && note.data == noteFor(path, stamp);
}

void RowChange::noteWholeWrite(const fs::path& path, const TaskManager& store, const TaskFile& file)
{
    // What the whole path wrote is what it would write again after loading it, row for row, unless
    // rows it could not read were kept or the colours were turned for the dark appearance; and a
    // load keeps the rows where they are only when they are in start-date order.
    if (file.invertedColors || store.isDarkMode() || file.keptRowCount() != 0 || !inDateOrder(store.fullList()) ||
        store.fullList().empty())
        forgetNote();
    else
        writeNote(noteFor(path, platform::fileStamp(path)));
}

} // namespace tamsel::cli
