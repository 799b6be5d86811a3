#include "model/change_writer.h"

#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/log.h"

#include <filesystem>
#include <system_error>

namespace tamsel {

namespace fs = std::filesystem;

ChangeWriter::ChangeWriter(TaskFile& file, TaskManager& store, std::string program, std::function<bool()> reload,
                           Journal journal)
    : m_file(file), m_store(store), m_program(std::move(program)), m_reload(std::move(reload)),
      m_journal(std::move(journal))
{
    if (const auto& path = m_file.path())
        m_fileName = journalName(*path);
    noteRead();
}

std::string ChangeWriter::journalName(const fs::path& path)
{
    // The same name whatever path a program was given to the file.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec)
        return path.string();
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    return (ec ? absolute : resolved).string();
}

void ChangeWriter::noteRead()
{
    if (const auto& path = m_file.path())
        m_seen = platform::fileStamp(*path);
}

bool ChangeWriter::changedOnDisk() const
{
    const auto& path = m_file.path();
    return path && platform::fileStamp(*path) != m_seen;
}

bool ChangeWriter::reloadIfChanged(Outcome& outcome)
{
    if (!changedOnDisk())
        return true;
    // A file that was removed is written again, whole, from the list this program holds: reading
    // "nothing" back would drop every task.
    if (!platform::fileStamp(*m_file.path()).exists)
        return true;
    TAMSEL_TRACE("Task list replaced by another program; reading it again before writing");
    if (!m_reload()) {
        outcome.status = Status::NotWritten;
        outcome.reason = {
            TAMSEL_MESSAGE("tamsel::core", "the task list was changed by another program and could not be read again"),
            {}};
        outcome.why = outcome.reason.text();
        return false;
    }
    outcome.reloaded = true;
    noteRead();
    return true;
}

ChangeWriter::Outcome ChangeWriter::commit(const Change& change, const std::string& undoes)
{
    Outcome outcome;
    TaskFile::UpdateLock lock(m_file);
    if (!lock.locked()) {
        outcome.reason = lockFailure();
        outcome.why = outcome.reason.text();
        return outcome;
    }
    if (!reloadIfChanged(outcome))
        return outcome;
    const ApplyResult applied = applyChange(m_store, m_file, change);
    if (!applied.applied) {
        outcome.status = Status::Refused;
        outcome.why = applied.why;
        outcome.reason = applied.reason;
        return outcome;
    }
    outcome.applied = true;
    if (!write(outcome))
        return outcome;
    if (!m_file.path() || change.changesNothing())
        return outcome;
    JournalEntry entry;
    entry.program = m_program;
    entry.file = m_fileName;
    entry.change = change;
    entry.undoes = undoes;
    // The list is saved either way; a journal that cannot be written only costs the undo.
    m_journal.append(entry);
    outcome.entry = std::move(entry);
    return outcome;
}

ChangeWriter::Outcome ChangeWriter::writeUnchanged()
{
    Outcome outcome;
    TaskFile::UpdateLock lock(m_file);
    if (!lock.locked()) {
        outcome.reason = lockFailure();
        outcome.why = outcome.reason.text();
        return outcome;
    }
    if (changedOnDisk()) {
        reloadIfChanged(outcome);
        if (outcome.reloaded)
            outcome.status = Status::Written;
        return outcome;
    }
    write(outcome);
    return outcome;
}

platform::Message ChangeWriter::lockFailure() const
{
    // The lock file lives beside the list: a list in a folder that is not there cannot be locked,
    // and saying so names the cause the user can mend.
    const fs::path folder = platform::FileLock::lockPath(*m_file.path()).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return {TAMSEL_MESSAGE("tamsel::core", "the folder %1 does not exist"), {folder.string()}};
    return {TAMSEL_MESSAGE("tamsel::core", "the task list could not be locked"), {}};
}

bool ChangeWriter::write(Outcome& outcome)
{
    if (!m_file.writeTaskFile(m_store)) {
        outcome.why = m_file.lastError();
        outcome.reason = m_file.lastErrorMessage();
        return false;
    }
    noteRead();
    outcome.status = Status::Written;
    return true;
}

} // namespace tamsel
