// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel::notes {

/// The notes file's name in the user's documents folder.
inline constexpr const char* kNotesFileName = "tamselnotes.txt";

/// "tamselnotes.txt" in the documents folder; nothing when the user has no documents folder.
std::optional<std::filesystem::path> defaultNotesFile();

/// The notes pad's file: the whole pad as UTF-8 text, nothing else. Loading never loses a file it
/// cannot read: such a file is moved aside before anything can be written over it.
class NotesFile
{
public:
    /// `file` empty means there is nowhere to keep notes: loading and saving then do nothing.
    explicit NotesFile(std::optional<std::filesystem::path> file = defaultNotesFile());

    struct LoadResult
    {
        /// The file was read; `text` is its content (without a leading byte order mark).
        bool ok = false;
        std::string text;
        /// Where an unreadable or non-UTF-8 file was moved to.
        std::optional<std::filesystem::path> keptAside;
        /// What the user should be told, when something happened to the file; empty otherwise.
        std::string warning;
    };

    /// Reads the file. A missing or unreadable file writes the line "Error". A file that exists but
    /// cannot be read as UTF-8 is moved aside; when even that fails, saving stays refused (so the
    /// file is never overwritten) until the file has been moved.
    LoadResult load();

    /// Replaces the file's content with `text`, atomically (the previous file stays whole when the
    /// write fails). Writes "Error" and returns false on failure; the caller keeps its text and tries
    /// again at the next save. Line breaks are kept as the file had them: each line feed of `text`
    /// is written as the break its line had at the last load or save (lines found unchanged at the
    /// start and end of the text, or edited in place), else as the break the file uses most.
    bool save(std::string_view text);

    const std::optional<std::filesystem::path>& file() const { return m_file; }
    /// Why the last save failed; empty after a successful one.
    const std::string& lastError() const { return m_lastError; }

private:
    bool keepUnreadableAside(std::string* error);

    std::optional<std::filesystem::path> m_file;
    bool m_mustKeepAside = false;
    /// The file's content as last read or written, whose line breaks the next save follows.
    std::string m_lastText;
    std::filesystem::path m_keptAsidePath;
    std::string m_lastError;
};

} // namespace tamsel::notes
