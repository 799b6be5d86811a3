#pragma once

#include "model/change.h"
#include "platform/time_point.h"

#include <cstddef>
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
};

/// The journal of recent changes, "journal.jsonl" in the data folder, shared by the window and the
/// command line: one JSON object per line, the newest last. Lines are appended under a lock of
/// their own (taken inside the task list's lock, never the other way round); when the journal
/// holds more than twice `kKeep` entries it is rewritten atomically with the newest `kKeep`.
class Journal
{
public:
    static constexpr std::size_t kKeep = 200;

    /// $XDG_DATA_HOME/tamsel/journal.jsonl.
    static std::filesystem::path defaultPath();

    explicit Journal(std::filesystem::path path = defaultPath());
    const std::filesystem::path& path() const { return m_path; }

    /// Appends the entry (id and time filled in when empty). False, with the reason in the log,
    /// when it could not be written.
    bool append(JournalEntry& entry);

    /// Every entry, oldest first; lines that cannot be read are skipped.
    std::vector<JournalEntry> entries() const;

    /// The newest entry for the file that is still in effect: not an undoing itself and not taken
    /// back by a later one. Nothing when there is none.
    static std::optional<JournalEntry> latestInEffect(const std::vector<JournalEntry>& entries,
                                                      const std::string& file);

    /// The entry as one line of JSON, without the line feed, and back.
    static std::string toJson(const JournalEntry& entry);
    static std::optional<JournalEntry> fromJson(const std::string& line);

private:
    void compactIfLong();

    std::filesystem::path m_path;
};

} // namespace tamsel
