// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/notes_file.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace tamsel::notes {

namespace {
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One line of a text and the break that ends it: "\r\n", "\n", "\r", or "" for the last line.
struct Line
{
    std::string_view text;
    std::string_view lineBreak;
};

std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        const std::size_t width = (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        lines.push_back({text.substr(begin, i - begin), text.substr(i, width)});
        i += width - 1;
        begin = i + 1;
    }
    lines.push_back({text.substr(begin), {}});
    return lines;
}

// The break the file uses most (a line feed when it has none, or on a tie with another kind).
std::string_view usualBreak(const std::vector<Line>& lines)
{
    std::size_t lf = 0, crlf = 0, cr = 0;
    for (const auto& line : lines) {
        lf += line.lineBreak == "\n";
        crlf += line.lineBreak == "\r\n";
        cr += line.lineBreak == "\r";
    }
    if (crlf > lf && crlf >= cr)
        return "\r\n";
    if (cr > lf && cr > crlf)
        return "\r";
    return "\n";
}

// The pad hands back its lines separated by line feeds; the file had its own breaks. Each line feed
// of `text` becomes the break the same line had in `previous`: lines before and after the edited
// part are found by comparing from both ends, and within the edited part a line keeps the break of
// the line at its place when the number of lines is unchanged (a line edited in place). Other lines
// get the file's usual break. Carriage returns already in `text` are kept as they are.
std::string restoreLineBreaks(std::string_view text, std::string_view previous)
{
    const std::vector<Line> lines = splitLines(text);
    const std::vector<Line> before = splitLines(previous);
    const std::string_view usual = usualBreak(before);

    std::size_t head = 0;
    while (head < lines.size() && head < before.size() && lines[head].text == before[head].text)
        ++head;
    std::size_t tail = 0;
    while (tail < lines.size() - head && tail < before.size() - head &&
           lines[lines.size() - 1 - tail].text == before[before.size() - 1 - tail].text)
        ++tail;
    const bool sameShape = lines.size() == before.size();

    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i].text;
        std::string_view lineBreak = lines[i].lineBreak;
        if (lineBreak == "\n") {
            std::optional<std::size_t> counterpart;
            if (i < head || sameShape)
                counterpart = i;
            else if (i >= lines.size() - tail)
                counterpart = before.size() - (lines.size() - i);
            // The last line of the old text had no break; one added after it takes the usual one.
            lineBreak = counterpart && !before[*counterpart].lineBreak.empty() ? before[*counterpart].lineBreak : usual;
        }
        out += lineBreak;
    }
    return out;
}
} // namespace

std::optional<fs::path> defaultNotesFile()
{
    auto documents = platform::documentsDir();
    if (!documents)
        return std::nullopt;
    return *documents / kNotesFileName;
}

NotesFile::NotesFile(std::optional<fs::path> file) : m_file(std::move(file)) {}

NotesFile::LoadResult NotesFile::load()
{
    LoadResult result;
    if (!m_file)
        return result;

    platform::ReadResult read = platform::readFile(*m_file);
    if (read.status == platform::ReadStatus::Ok && platform::isValidUtf8(read.data)) {
        std::string_view text = read.data;
        if (text.starts_with(kUtf8Bom))
            text.remove_prefix(kUtf8Bom.size());
        result.ok = true;
        result.text = std::string(text);
        // The pad shows lines, not their breaks; remember the file's breaks to write them back.
        m_lastText = result.text;
        TAMSEL_TRACE("Read File");
        TAMSEL_TRACE(result.text);
        return result;
    }

    platform::logLine("Error");
    if (read.status == platform::ReadStatus::Missing)
        return result; // first start: the first save creates the file

    // The file is there but its bytes are not text we can show (another encoding, a damaged file,
    // no permission). The pad starts empty and saves when it closes, so the file must be out of the
    // way before that save, or its content would be replaced by the empty pad.
    TAMSEL_TRACE("Notes file unreadable: " << (read.status == platform::ReadStatus::Ok ? std::string("not UTF-8 text")
                                                                                       : read.error));
    m_mustKeepAside = true;
    std::string error;
    if (keepUnreadableAside(&error)) {
        result.keptAside = m_keptAsidePath;
        result.warning = "Your notes file could not be read as text, so the notes pad starts empty. "
                         "The file was kept unchanged as \"" +
                         m_keptAsidePath.string() + "\".";
    } else {
        result.warning = "Your notes file \"" + m_file->string() +
                         "\" could not be read as text and could not be moved aside (" + error +
                         "). The notes pad will not save over it; move the file away to save new notes.";
    }
    return result;
}

bool NotesFile::keepUnreadableAside(std::string* error)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(*m_file, ec))) {
        // Someone moved it already; nothing is left to protect.
        m_mustKeepAside = false;
        return true;
    }
    auto moved = platform::keepAside(*m_file, error);
    if (!moved)
        return false;
    m_keptAsidePath = *moved;
    m_mustKeepAside = false;
    return true;
}

bool NotesFile::save(std::string_view text)
{
    m_lastError.clear();
    if (!m_file)
        return false;
    std::string error;
    if (m_mustKeepAside && !keepUnreadableAside(&error)) {
        platform::logLine("Error");
        m_lastError = "the unreadable notes file could not be moved aside: " + error;
        TAMSEL_TRACE("Notes not saved: " << m_lastError);
        return false;
    }
    std::error_code ec;
    fs::create_directories(m_file->parent_path(), ec);
    std::string content = restoreLineBreaks(text, m_lastText);
    platform::WriteResult written = platform::writeFileAtomically(*m_file, content);
    if (!written.ok) {
        platform::logLine("Error");
        m_lastError = written.error;
        TAMSEL_TRACE("Notes not saved: " << written.error);
        return false;
    }
    m_lastText = std::move(content);
    TAMSEL_TRACE("Write File");
    TAMSEL_TRACE(text);
    return true;
}

} // namespace tamsel::notes
