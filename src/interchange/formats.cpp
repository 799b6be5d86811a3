#include "interchange/formats.h"

#include "interchange/csv_format.h"
#include "interchange/json_format.h"
#include "interchange/task_fields.h"
#include "interchange/todo_txt_format.h"
#include "interchange/vtodo.h"
#include "platform/file_io.h"
#include "platform/shared_library.h"
#include "platform/text.h"

#include <istream>
#include <system_error>

namespace tamsel::interchange {

namespace fs = std::filesystem;

std::optional<Format> formatFromName(std::string_view name)
{
    const std::string n = platform::lowerCase(name);
    if (n == "ics" || n == "ical" || n == "icalendar")
        return Format::Ics;
    if (n == "csv")
        return Format::Csv;
    if (n == "json")
        return Format::Json;
    if (n == "todotxt" || n == "todo.txt" || n == "txt")
        return Format::TodoTxt;
    return std::nullopt;
}

// The last extension alone counts: "tasks.csv.bak" is judged by ".bak" and gives nullopt. So does
// a file named just ".csv", which has no extension by the rules of std::filesystem.
std::optional<Format> formatFromPath(const fs::path& path)
{
    const std::string ext = platform::lowerCase(path.extension().string());
    if (ext == ".ics" || ext == ".ical")
        return Format::Ics;
    if (ext == ".csv")
        return Format::Csv;
    if (ext == ".json")
        return Format::Json;
    if (ext == ".txt")
        return Format::TodoTxt;
    return std::nullopt;
}

const char* formatName(Format format)
{
    switch (format) {
    case Format::Ics:
        return "ics";
    case Format::Csv:
        return "csv";
    case Format::Json:
        return "json";
    case Format::TodoTxt:
        return "todotxt";
    }
    return "";
}

std::string exportTasks(Format format, const std::vector<task>& tasks, const std::map<std::string, std::string>& rules)
{
    switch (format) {
    case Format::Ics:
        platform::requireLibrary(platform::Library::Ical, "iCalendar export");
        return tasksToVcalendar(tasks, rules);
    case Format::Csv:
        return tasksToCsv(tasks);
    case Format::Json:
        return tasksToJson(tasks, rules);
    case Format::TodoTxt:
        return tasksToTodoTxt(tasks);
    }
    return {};
}

ImportResult importTasks(Format format, std::string_view text, const task& blank)
{
    if (format == Format::Ics)
        platform::requireLibrary(platform::Library::Ical, "iCalendar import");
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (auto line = firstNonUtf8Line(text))
        throw ImportError(
            platform::Message{TAMSEL_MESSAGE("tamsel::core", "line %1: not UTF-8 text"), {std::to_string(*line)}});
    switch (format) {
    case Format::Ics:
        return vcalendarToTasks(text, blank);
    case Format::Csv:
        return csvToTasks(text, blank);
    case Format::Json:
        return jsonToTasks(text, blank);
    case Format::TodoTxt:
        return todoTxtToTasks(text, blank);
    }
    return {};
}

namespace {

// From 1 << 20 up the limit is shown in megabytes, rounded down: 256 << 20 gives "256 MB", 1000
// gives "1000 bytes".
std::string tooLarge(const std::string& what, std::size_t limit)
{
    const std::string amount =
        limit >= (std::size_t(1) << 20) ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes";
    return what + " is larger than " + amount + ", more than an import reads";
}

} // namespace

std::string readImportFile(const fs::path& path, std::size_t limit)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        throw ImportError(
            platform::Message{TAMSEL_MESSAGE("tamsel::core", "cannot read %1: no such file"), {path.string()}});
    if (!fs::is_regular_file(status))
        throw ImportError(
            platform::Message{TAMSEL_MESSAGE("tamsel::core", "cannot read %1: not a regular file"), {path.string()}});
    const auto size = fs::file_size(path, ec);
    if (!ec && size > limit)
        throw ImportError(tooLarge(path.string(), limit));
    platform::ReadResult read = platform::readFile(path);
    if (read.status != platform::ReadStatus::Ok)
        throw ImportError(
            platform::Message{TAMSEL_MESSAGE("tamsel::core", "cannot read %1: %2"), {path.string(), read.error}});
    if (read.data.size() > limit) // it grew while we looked
        throw ImportError(tooLarge(path.string(), limit));
    return std::move(read.data);
}

std::string readImportStream(std::istream& in, std::size_t limit)
{
    std::string data;
    char buffer[1 << 16];
    // The last, short read sets the fail state but still delivers bytes, so gcount is asked too:
    // 70,000 bytes arrive as 65,536 and then 4,464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        data.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (data.size() > limit)
            throw ImportError(tooLarge("the standard input", limit));
    }
    return data;
}

} // namespace tamsel::interchange
