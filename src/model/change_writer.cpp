#include "model/change_writer.h"

#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/log.h"

#include <filesystem>
#include <system_error>

namespace tamsel {

namespace fs = std::filesystem;

JournalledWrite::JournalledWrite(Journal& journal, std::string program, std::string file, const Change& change,
                                 const platform::FileStamp& base, const std::string& undoes)
    : m_journal(journal), m_change(change)
{
    m_entry.program = std::move(program);
    m_entry.file = std::move(file);
    m_entry.change = Change{change.kind, change.title, {}, change.reverted, change.rules};
    m_entry.undoes = undoes;
    m_entry.base = base;
}

platform::BeforeReplace JournalledWrite::beforeReplace()
{
    return [this](const platform::FileStamp& next) {
        m_entry.stamp = next;
        // A change that changes nothing is journalled as a rewrite: the list as it was, in a
        // version of its own. The list is saved either way: a journal that cannot be written costs
        // only the undo, and the list's version no entry names then makes undo say so rather than
        // take back another change.
        static const Change kNone{};
        if (m_journal.append(m_entry, m_change.changesNothing() ? kNone : m_change)) {
            m_appended = m_entry;
            if (m_change.steps.size() <= Journal::kStepsKeptWhole && !m_change.changesNothing())
                m_appended->change = m_change;
        }
        return std::string();
    };
}

void JournalledWrite::finish(bool written)
{
    if (!written && m_appended) {
        m_journal.withdrawLast();
        m_appended.reset();
    }
}

ChangeWriter::ChangeWriter(TaskFile& file, TaskManager& store, std::string program, std::function<bool()> reload,
                           Journal journal, RuleFile rules)
    : m_file(file), m_store(store), m_program(std::move(program)), m_reload(std::move(reload)),
      m_journal(std::move(journal)), m_rules(std::move(rules))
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
    // The rules are read under the same lock, so that another program's rule change is seen, and
    // a rule that is no longer as the change expects refuses it whole.
    std::optional<RuleFile> rulesBefore;
    if (!change.rules.empty()) {
        if (!m_rules.load()) {
            outcome.why = m_rules.lastError();
            return outcome;
        }
        rulesBefore = m_rules;
        if (auto why = m_rules.apply(change)) {
            outcome.status = Status::Refused;
            outcome.why = *why;
            return outcome;
        }
    }
    const ApplyResult applied = applyChange(m_store, m_file, change);
    if (!applied.applied) {
        if (rulesBefore)
            m_rules = *rulesBefore;
        outcome.status = Status::Refused;
        outcome.why = applied.why;
        outcome.reason = applied.reason;
        return outcome;
    }
    outcome.applied = true;
    // The rules are saved before the list and put back when the list cannot be written, so that
    // the rules on disk always belong to the list on disk. Either failure leaves the store as a
    // failed write of the list alone does.
    if (rulesBefore && !m_rules.save()) {
        outcome.why = m_rules.lastError();
        m_rules = *rulesBefore;
        return outcome;
    }
    if (!write(outcome, change, undoes) && rulesBefore) {
        m_rules = *rulesBefore;
        m_rules.save();
    }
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
    write(outcome, Change{}, {});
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

bool ChangeWriter::write(Outcome& outcome, const Change& change, const std::string& undoes)
{
    std::optional<JournalledWrite> journalled;
    if (m_file.path())
        journalled.emplace(m_journal, m_program, m_fileName, change, platform::fileStamp(*m_file.path()), undoes);
    const bool written =
        journalled ? m_file.writeTaskFile(m_store, journalled->beforeReplace()) : m_file.writeTaskFile(m_store);
    if (journalled)
        journalled->finish(written);
    if (!written) {
        outcome.why = m_file.lastError();
        outcome.reason = m_file.lastErrorMessage();
        return false;
    }
    noteRead();
    outcome.status = Status::Written;
    if (journalled && !change.changesNothing())
        outcome.entry = journalled->entry();
    return true;
}

} // namespace tamsel
