// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/change.h"
#include "platform/file_stamp.h"
#include "platform/time_point.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamsel {

/// One change as the journal keeps it.
struct JournalEntry
{
    std::string id{};      ///< a fresh UUID
    TimePoint time = 0;    ///< when it was written
    std::string program{}; ///< "tamsel" or "tamsel-cli"
    std::string file{};    ///< the task list it changed (absolute path)
    Change change{};
    std::string undoes{}; ///< the id of the entry this one takes back; empty for a change of its own
    /// The task list's version the change was made to and the version it wrote. Every write that
    /// journals names the version it writes, so a list no entry names was written without one.
    /// Absent (not `exists`) in entries of earlier versions of the programs.
    platform::FileStamp base{};
    platform::FileStamp stamp{};
    /// The change was too large to keep: its steps were left out, and it cannot be undone.
    bool stepsDropped = false;

    /// The list was written again without a change (the window saves its list on every reload):
    /// the entry only names the new version, so that the changes before it can still be undone.
    bool rewrite() const { return change.steps.empty() && !stepsDropped; }
};

/// The journal of recent changes, "journal.jsonl" in the data folder, shared by the window and the
/// command line: one JSON object per line, the newest last. Lines are appended under a lock of
/// their own (taken inside the task list's lock, never the other way round), each at the start of
/// a line: a line cut short by a crash is dropped by the next append, so it never runs into the
/// next entry. The journal is bounded: past twice `kKeep` entries or `kMaxBytes` it is rewritten
/// atomically with the newest entries; a journal far larger than that (not one this program
/// wrote), or one that is not a regular file, is kept aside and a new one started.
class Journal
{
public:
    static constexpr std::size_t kKeep = 200;
    static constexpr std::int64_t kMaxBytes = 16 << 20;
    /// An entry longer than this keeps no steps (`stepsDropped`).
    static constexpr std::size_t kMaxEntryBytes = 8 << 20;
    /// A change of more steps than this keeps the tasks it leaves only by a fingerprint each
    /// (`ChangeStep::afterDigest`): enough to undo it, not to make it again. An import or a pull
    /// of many tasks then costs the journal a fraction of the list's size.
    static constexpr std::size_t kStepsKeptWhole = 16;

    /// $XDG_DATA_HOME/tamsel/journal.jsonl.
    static std::filesystem::path defaultPath();

    explicit Journal(std::filesystem::path path = defaultPath());
    const std::filesystem::path& path() const { return m_path; }

    /// Appends the entry (id and time filled in when empty). False, with the reason in the log,
    /// when it could not be written.
    bool append(JournalEntry& entry);
    /// The same with the steps of `change` in place of the entry's own (which stay as they are), so
    /// that a change of many tasks is not copied to be journalled.
    bool append(JournalEntry& entry, const Change& change);
    /// Takes the entry the last `append` wrote out again (its list was not written after all).
    void withdrawLast();

    /// Every entry, oldest first. Lines that cannot be read are moved to a file beside the journal,
    /// and the user is told once where they went.
    std::vector<JournalEntry> entries();

    /// What `tamsel-cli undo` takes back from the list whose current version has the stamp `list`:
    /// the newest change in effect in that version, found by following the versions back from it.
    struct UndoTarget
    {
        std::optional<JournalEntry> entry;
        std::string why; ///< for the user when there is none
    };
    static UndoTarget undoTarget(const std::vector<JournalEntry>& entries, const std::string& file,
                                 const platform::FileStamp& list);

    /// The entries of the file that are its history: every change made to it, without the changes
    /// a crash kept from ever reaching the list and without rewrites, oldest first.
    static std::vector<const JournalEntry*> history(const std::vector<JournalEntry>& entries, const std::string& file,
                                                    const platform::FileStamp& list);

    /// The newest entry for the file that is still in effect: not an undoing itself and not taken
    /// back by a later one. Nothing when there is none. (For entries without versions.)
    static std::optional<JournalEntry> latestInEffect(const std::vector<JournalEntry>& entries,
                                                      const std::string& file);

    /// The entry as one line of JSON, without the line feed, and back. Large changes are kept as
    /// `kStepsKeptWhole` and `kMaxEntryBytes` say.
    static std::string toJson(const JournalEntry& entry);
    static std::string toJson(const JournalEntry& entry, const Change& change);
    static std::optional<JournalEntry> fromJson(const std::string& line);

private:
    void compactIfLong(int fd);

    std::filesystem::path m_path;
    // Where the last append began and ended, for `withdrawLast`; -1 when there is none to withdraw.
    std::int64_t m_lastStart = -1;
    std::int64_t m_lastEnd = -1;
};

} // namespace tamsel
