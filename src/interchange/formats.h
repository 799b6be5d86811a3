#pragma once

#include "interchange/import_result.h"
#include "model/task.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::interchange {

/// The file formats tasks are exported to and imported from.
enum class Format
{
    Ics,    ///< iCalendar: one VCALENDAR of VTODOs (vtodo.h)
    Csv,    ///< csv_format.h
    Json,   ///< json_format.h
    TodoTxt ///< todo_txt_format.h
};

/// "ics", "csv", "json" or "todotxt" (also "ical", "todo.txt" and "txt"), ignoring case.
std::optional<Format> formatFromName(std::string_view name);
/// By the file's extension: .ics and .ical, .csv, .json, .txt (todo.txt).
std::optional<Format> formatFromPath(const std::filesystem::path& path);
/// The name `formatFromName` reads: "ics", "csv", "json", "todotxt".
const char* formatName(Format format);

/// The largest input an import reads: about 200 bytes a task even in the largest format, so room
/// for a million tasks, while a file of gigabytes is refused before it is read.
inline constexpr std::size_t kMaxImportBytes = std::size_t(256) << 20;

/// The text of the tasks in the format. The tasks hold their stored (light) colours.
/// Tasks with a rule in `rules` (by key) carry it where the format has a place for it: RRULE in
/// iCalendar, "repeat" in JSON.
std::string exportTasks(Format format, const std::vector<task>& tasks,
                        const std::map<std::string, std::string>& rules = {});

/// The tasks of a text in the format, with the stored colours the text holds; fields a record does
/// not carry come from `blank`. A leading byte-order mark is dropped. Throws ImportError naming
/// the line or record for text that is not UTF-8 or cannot be read.
ImportResult importTasks(Format format, std::string_view text, const task& blank);

/// The bytes of a file to import, refused with an ImportError when it cannot be read, is not a
/// regular file or is larger than `limit`.
std::string readImportFile(const std::filesystem::path& path, std::size_t limit = kMaxImportBytes);
/// The bytes of a stream (standard input), read in pieces and refused past `limit`.
std::string readImportStream(std::istream& in, std::size_t limit = kMaxImportBytes);

} // namespace tamsel::interchange
