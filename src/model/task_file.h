// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/message.h"
#include "model/task_manager.h"
#include "platform/file_io.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamsel {

/// The task list file "tamsellist.txt": one row per task of the store's full list, each row twenty
/// fields joined by "|" and ended by "^", no line structure of its own. The main window owns one
/// and is its only reader and writer in the program; `tamsel-cli` owns one for its run.
///
/// Beyond the plain format:
/// - The file is replaced atomically under an advisory lock, so a crash or a full disk leaves the
///   previous file whole and two programs never interleave their writes.
/// - A file that exists but cannot be read (no permission, not UTF-8) is moved aside by
///   `readTaskFile` before anything can overwrite it; `takeKeptAside` reports where it went.
/// - Rows the loader cannot read are kept verbatim and written back in their place.
/// - "|", "^" and the escape byte itself inside texts are written as two-byte escapes: the byte
///   DLE (0x10) followed by "f" for "|", "r" for "^" and DLE for DLE. On reading, a DLE followed
///   by anything else stays as it is, so files without these sequences read as they always did.
/// - Dates are written month/day/two-digit year whatever the locale; a date whose year the
///   two-digit form would put in another century on reading is written with four digits.
class TaskFile
{
public:
    /// "tamsellist.txt" in the user's documents folder; nothing when there is no documents folder.
    static std::optional<std::filesystem::path> defaultPath();
    /// The first year of the century that two-digit years are written and read in (80 years back);
    /// dates outside it are written with four digits.
    static int dateWindowStart();

    /// Works on the file at `path`; with no path nothing is read or written.
    explicit TaskFile(std::optional<std::filesystem::path> path = defaultPath());

    const std::optional<std::filesystem::path>& path() const { return m_path; }

    const std::string separatorFieldsFile = "|";
    const std::string separatorRowsFile = "^";
    /// The colours in the store are the dark appearance's display colours (set by every load to
    /// the appearance, and after every successful write), so the writer turns them back.
    bool invertedColors = false;

    /// Writes the store's full list (and the rows kept from the last load) to the file, replacing
    /// it atomically. False, with "Error" in the log, when it could not be written; the previous
    /// file is then left as it was.
    bool writeTaskFile(TaskManager& store);
    /// The same, telling `beforeReplace` the new version's stamp just before it replaces the file.
    bool writeTaskFile(TaskManager& store, const platform::BeforeReplace& beforeReplace);

    /// The whole file as UTF-8 text; "" when it is missing or cannot be read. A file that exists
    /// but cannot be read is moved aside first (see `takeKeptAside`). A leading byte-order mark
    /// is dropped.
    std::string readTaskFile();

    /// Appends one task per readable row of the text to the store's full list through the store's
    /// add rule (default hours following the rows that carry hours). A row without a key gets a
    /// new one made from the row's bytes and place, the same at each load of the same file.
    /// Unreadable rows are remembered, with their place, for the next write.
    void loadTaskFile(std::string_view text, TaskManager& store);
    void loadTaskFile(const char* text, TaskManager& store) { loadTaskFile(std::string_view(text), store); }
    /// The same, keeping the text in the store: rows in the writer's own form are written back by
    /// copying them while their tasks are unchanged.
    void loadTaskFile(std::string&& text, TaskManager& store);

    /// What a row filter sees of a readable row, before its texts are built.
    struct RowPreview
    {
        std::string_view row; ///< the row's bytes as the file holds them, without the terminator
        /// The name, description, client and team member fields as the file holds them (escapes
        /// not undone); the whole row for a row of another layout than the full twenty fields.
        std::array<std::string_view, 4> texts{};
        bool fullRow = false; ///< the row has the full twenty fields, and `texts` are the four fields
        std::int64_t status = 0;
        bool hidden = false;
    };
    /// Loads only the readable rows `keep` accepts (all rows when it is empty); the others are
    /// read as far as telling whether they are readable and then left out, so that a command that
    /// shows a few tasks builds only those. Rows left out still pass their hours on as defaults.
    /// For reading only: a list loaded this way must not be written. `wellFormed`: every row is
    /// known to be a full row as the writer leaves them, so a row left out is not read further
    /// than its status, hidden flag, texts and hours.
    void setRowFilter(std::function<bool(const RowPreview&)> keep, bool wellFormed = false)
    {
        m_rowFilter = std::move(keep);
        m_rowsWellFormed = wellFormed;
    }

    /// Reads the file again into the store, as an appearance change or another program's write
    /// needs: the full list is emptied and reloaded, and an active search is applied again to the
    /// reloaded list. When the file exists but cannot be read the store keeps its tasks (so that
    /// the next write saves them) and false is returned.
    bool reloadTaskFile(TaskManager& store);

    /// A text as a field of the file holds it: separators, terminators and the escape byte escaped.
    static std::string storedText(std::string_view text);

    /// The text `writeTaskFile` would write for the store now.
    std::string taskFileText(const TaskManager& store) const;

    /// The colour `writeTaskFile` writes for one held in the store: the light colour read from the
    /// file when the store holds the dark display colours, else the colour itself.
    Color fileColor(const Color& held) const;

    /// Set when readTaskFile found a file it could not read and moved it aside; returns it once and clears it.
    std::optional<std::filesystem::path> takeKeptAside();

    /// How the last `readTaskFile` went: Ok, Missing (no file yet) or Unreadable.
    platform::ReadStatus lastReadStatus() const { return m_lastReadStatus; }
    /// Why the last read or write failed, for a message to the user; "" after a success.
    const std::string& lastError() const { return m_lastError; }
    /// `lastError` as a message, for the window's translation.
    const platform::Message& lastErrorMessage() const { return m_lastErrorMessage; }

    /// Number of rows of the last load that could not be read and are kept for the next write.
    std::size_t keptRowCount() const { return m_keptRows.size(); }
    /// The number of rows with content the last load could not read (they are kept as they stand),
    /// the first time a load of this file finds any; 0 after that, so that the user is told once.
    std::size_t takeUnreadableRowReport();

    /// Holds the file's advisory lock for a whole load-change-write (the command line holds it
    /// from before its read to after its write). `writeTaskFile` takes the lock itself when none is
    /// held, and does not take it again while a guard of the same object is alive.
    class UpdateLock
    {
    public:
        explicit UpdateLock(TaskFile& file);
        ~UpdateLock();
        UpdateLock(const UpdateLock&) = delete;
        UpdateLock& operator=(const UpdateLock&) = delete;
        bool locked() const;

    private:
        TaskFile& m_file;
        std::optional<platform::FileLock> m_lock;
    };

private:
    void loadRows(std::string_view text, TaskManager& store, bool keepRows);

    struct KeptRow
    {
        std::string text;        ///< the row exactly as it stood, without its terminator
        std::size_t afterLoaded; ///< number of the load's readable rows before it
        bool terminated = true;  ///< false for an unfinished last row, which stays last and unfinished
    };

    class RowWriter;
    struct KeptPlaces;
    KeptPlaces keptPlaces(const TaskList& list) const;
    /// The file's rows for the store, with the kept rows in their places, into `out`.
    void writeRows(const TaskManager& store, RowWriter& out) const;
    struct RowState;
    /// One task's row composed from its fields.
    void writeRow(const task& t, RowState& state, RowWriter& out) const;

    bool moveUnreadableAside(const std::string& why);

    std::optional<std::filesystem::path> m_path;
    std::optional<std::filesystem::path> m_keptAside;
    platform::ReadStatus m_lastReadStatus = platform::ReadStatus::Missing;
    std::string m_lastError;
    platform::Message m_lastErrorMessage;
    // An unreadable file that could not be moved aside: writing is refused until it can be, so
    // that its bytes are never replaced by a list that lacks its tasks.
    bool m_writeBlocked = false;
    int m_lockDepth = 0;
    std::vector<KeptRow> m_keptRows;
    bool m_unreadableRowsReported = false;
    std::vector<std::string> m_loadedKeys; ///< keys of the last load's tasks, only while rows are kept
    // Light components read from the file by their inverted display value, from the last load in
    // the dark appearance. `lightComponent` turns back the values that commonly occur exactly; any
    // other value read (1 - (1 - x) is not always x) is written back as the file held it.
    std::unordered_map<double, double> m_lightByHeld;
    std::function<bool(const RowPreview&)> m_rowFilter;
    bool m_rowsWellFormed = false;
};

} // namespace tamsel
