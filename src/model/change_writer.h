#pragma once

#include "model/change.h"
#include "model/journal.h"
#include "model/rule_file.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tamsel {

class TaskFile;
class TaskManager;

/// The journal's entry for one write of the task list, appended in the step between the new
/// version's writing and its taking the list's name: a crash at any moment leaves either the old
/// list (and at most an entry naming a version the list never had, which undo passes over) or the
/// new list with its entry. Every write of the list by either program goes through one, whether it
/// writes the whole list (`ChangeWriter`) or one row of it.
class JournalledWrite
{
public:
    /// The entry for `change` (a rewrite when it changes nothing) made by `program` to the list the
    /// journal names `file`, whose version before the write is `base`. `undoes`: the id of the entry
    /// it takes back.
    JournalledWrite(Journal& journal, std::string program, std::string file, const Change& change,
                    const platform::FileStamp& base, const std::string& undoes = {});
    /// What the write calls just before the replacement: appends the entry with the new version.
    platform::BeforeReplace beforeReplace();
    /// After the write: an entry whose list was not written after all is taken out again.
    void finish(bool written);
    /// The entry, once appended (with the steps of a change of at most `Journal::kStepsKeptWhole`).
    const std::optional<JournalEntry>& entry() const { return m_appended; }

private:
    Journal& m_journal;
    const Change& m_change; // journalled as it is: a change of a million tasks is not copied
    JournalEntry m_entry;   // without the steps
    std::optional<JournalEntry> m_appended;
};

/// The one way both programs make a change to the task list: under the file's lock it checks
/// whether another program replaced the file since this one last read or wrote it; if so it reads
/// the file again and applies the change to what it holds now, by key. Then it writes the list with
/// its journal entry (see `JournalledWrite`), still under the lock, so the file and the journal
/// agree. A change that no longer applies (its task was deleted or changed elsewhere) is refused,
/// and nothing is written.
class ChangeWriter
{
public:
    /// `reload` reads the file into the store again as the program does (false when it could not);
    /// `program` names the program in the journal.
    ChangeWriter(TaskFile& file, TaskManager& store, std::string program, std::function<bool()> reload,
                 Journal journal = Journal(), RuleFile rules = RuleFile());

    /// The file as it is now is the one the store holds (called after each read of it).
    void noteRead();
    /// Another program replaced the file since it was last read or written here.
    bool changedOnDisk() const;

    enum class Status
    {
        Written,
        Refused,    ///< the change no longer applies; nothing was written
        NotWritten, ///< the file could not be read again, locked or written
    };
    struct Outcome
    {
        Status status = Status::NotWritten;
        std::string why;          ///< for the user when not written
        platform::Message reason; ///< `why` as a message, for the window's translation
        bool reloaded = false;    ///< the store was read from the file again first
        bool applied = false;     ///< the change is in the store, also when the file could not be written
        std::optional<JournalEntry> entry;
        bool written() const { return status == Status::Written; }
    };

    /// Applies and writes the change; `undoes` is the journal id of the change it takes back, if any.
    Outcome commit(const Change& change, const std::string& undoes = {});
    /// The write of a list this program did not change: when another program replaced the file,
    /// the file is read again instead, so that its changes are kept.
    Outcome writeUnchanged();

    Journal& journal() { return m_journal; }
    /// The repeat rules as the last commit left them (read again by each commit that changes one).
    RuleFile& rules() { return m_rules; }
    /// How the journal names a task list: its absolute path with links resolved.
    static std::string journalName(const std::filesystem::path& path);
    /// The task list's path as the journal names it ("" without a file).
    const std::string& journalFileName() const { return m_fileName; }

private:
    bool reloadIfChanged(Outcome& outcome);
    /// Why the file's lock could not be taken, for the user.
    platform::Message lockFailure() const;
    bool write(Outcome& outcome, const Change& change, const std::string& undoes);

    TaskFile& m_file;
    TaskManager& m_store;
    std::string m_program;
    std::function<bool()> m_reload;
    Journal m_journal;
    RuleFile m_rules;
    std::string m_fileName;
    platform::FileStamp m_seen;
};

} // namespace tamsel
