#include "notes/notes_file.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace tamsel::notes {

namespace {
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Every line break is a carriage return and line feed (and there is at least one).
bool usesWindowsLineBreaks(std::string_view text)
{
    bool any = false;
    for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        if (i == 0 || text[i - 1] != '\r')
            return false;
        any = true;
    }
    return any;
}

std::string toWindowsLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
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
        // The pad shows lines, not their breaks; remember a Windows file's breaks to write them back.
        m_windowsLineBreaks = usesWindowsLineBreaks(text);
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
    const std::string converted = m_windowsLineBreaks ? toWindowsLineBreaks(text) : std::string();
    platform::WriteResult written =
        platform::writeFileAtomically(*m_file, m_windowsLineBreaks ? std::string_view(converted) : text);
    if (!written.ok) {
        platform::logLine("Error");
        m_lastError = written.error;
        TAMSEL_TRACE("Notes not saved: " << written.error);
        return false;
    }
    TAMSEL_TRACE("Write File");
    TAMSEL_TRACE(text);
    return true;
}

} // namespace tamsel::notes
