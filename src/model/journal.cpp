#include "model/journal.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/uuid.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <unordered_set>

namespace tamsel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A journal this large is checked for compaction; below it the line count cannot exceed the limit
// in practice, so the common append reads nothing.
constexpr std::int64_t kCheckSize = 64 * 1024;

json taskJson(const task& t)
{
    return json{{"key", t.key},
                {"date", t.date},
                {"name", t.name},
                {"desc", t.desc},
                {"client", t.client},
                {"teamMember", t.teamMember},
                {"color", {t.color.red, t.color.green, t.color.blue, t.color.alpha}},
                {"due", t.due},
                {"status", t.status},
                {"priority", t.priority},
                {"statusName", t.statusName},
                {"priorityName", t.priorityName},
                {"hidden", t.hidden},
                {"hours", {t.startHour, t.startMin, t.endHour, t.endMin}}};
}

task taskFromJson(const json& j)
{
    task t;
    t.key = j.at("key").get<std::string>();
    t.date = j.at("date").get<double>();
    t.name = j.at("name").get<std::string>();
    t.desc = j.at("desc").get<std::string>();
    t.client = j.at("client").get<std::string>();
    t.teamMember = j.at("teamMember").get<std::string>();
    const json& c = j.at("color");
    t.color = {c.at(0).get<double>(), c.at(1).get<double>(), c.at(2).get<double>(), c.at(3).get<double>()};
    t.due = j.at("due").get<double>();
    t.status = j.at("status").get<std::int64_t>();
    t.priority = j.at("priority").get<std::int64_t>();
    t.statusName = j.at("statusName").get<std::string>();
    t.priorityName = j.at("priorityName").get<std::string>();
    t.hidden = j.at("hidden").get<bool>();
    const json& h = j.at("hours");
    t.startHour = h.at(0).get<std::int64_t>();
    t.startMin = h.at(1).get<std::int64_t>();
    t.endHour = h.at(2).get<std::int64_t>();
    t.endMin = h.at(3).get<std::int64_t>();
    return t;
}

constexpr const char* kStepTypes[] = {"insert", "update", "remove", "move"};

json stepJson(const ChangeStep& s)
{
    json j{{"type", kStepTypes[static_cast<int>(s.type)]}, {"key", s.key}};
    if (s.before)
        j["before"] = taskJson(*s.before);
    if (s.after)
        j["after"] = taskJson(*s.after);
    if (s.type != ChangeStep::Type::Update)
        j["anchor"] = s.anchor;
    if (s.type == ChangeStep::Type::Insert || s.type == ChangeStep::Type::Remove)
        j["position"] = s.position;
    if (s.type == ChangeStep::Type::Move)
        j["up"] = s.up;
    return j;
}

ChangeStep stepFromJson(const json& j)
{
    ChangeStep s;
    const std::string type = j.at("type").get<std::string>();
    int found = -1;
    for (int i = 0; i < 4; ++i)
        if (type == kStepTypes[i])
            found = i;
    if (found < 0)
        throw std::runtime_error("unknown step type " + type);
    s.type = static_cast<ChangeStep::Type>(found);
    s.key = j.at("key").get<std::string>();
    if (j.contains("before"))
        s.before = taskFromJson(j.at("before"));
    if (j.contains("after"))
        s.after = taskFromJson(j.at("after"));
    s.anchor = j.value("anchor", std::string());
    s.position = j.value("position", std::int64_t{0});
    s.up = j.value("up", false);
    // A step missing the task it needs would not apply; it is refused here rather than there.
    const bool needsBefore = s.type == ChangeStep::Type::Update || s.type == ChangeStep::Type::Remove;
    const bool needsAfter = s.type == ChangeStep::Type::Update || s.type == ChangeStep::Type::Insert;
    if ((needsBefore && !s.before) || (needsAfter && !s.after))
        throw std::runtime_error("incomplete step");
    return s;
}

std::vector<std::string> journalLines(const fs::path& path)
{
    std::vector<std::string> lines;
    const platform::ReadResult r = platform::readFile(path);
    if (r.status != platform::ReadStatus::Ok)
        return lines;
    std::string_view rest = r.data;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            break; // an unfinished last line: a write cut short
        if (end > 0)
            lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

fs::path Journal::defaultPath()
{
    return platform::dataDir() / "journal.jsonl";
}

Journal::Journal(fs::path path) : m_path(std::move(path)) {}

std::string Journal::toJson(const JournalEntry& e)
{
    json steps = json::array();
    for (const ChangeStep& s : e.change.steps)
        steps.push_back(stepJson(s));
    json j{{"id", e.id},
           {"time", e.time},
           {"program", e.program},
           {"file", e.file},
           {"kind", changeKindId(e.change.kind)},
           {"title", e.change.title},
           {"reverted", e.change.reverted},
           {"steps", std::move(steps)}};
    if (!e.undoes.empty())
        j["undoes"] = e.undoes;
    if (!e.change.rules.empty()) {
        json rules = json::array();
        for (const RuleStep& r : e.change.rules)
            rules.push_back({{"key", r.key}, {"before", r.before}, {"after", r.after}});
        j["rules"] = std::move(rules);
    }
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<JournalEntry> Journal::fromJson(const std::string& line)
{
    try {
        const json j = json::parse(line);
        JournalEntry e;
        e.id = j.at("id").get<std::string>();
        e.time = j.at("time").get<double>();
        e.program = j.at("program").get<std::string>();
        e.file = j.at("file").get<std::string>();
        const auto kind = changeKindFromId(j.at("kind").get<std::string>());
        if (!kind)
            return std::nullopt;
        e.change.kind = *kind;
        e.change.title = j.at("title").get<std::string>();
        e.change.reverted = j.at("reverted").get<bool>();
        for (const json& s : j.at("steps"))
            e.change.steps.push_back(stepFromJson(s));
        e.undoes = j.value("undoes", std::string());
        if (auto rules = j.find("rules"); rules != j.end())
            for (const json& r : *rules)
                e.change.rules.push_back({r.at("key").get<std::string>(), r.at("before").get<std::string>(),
                                          r.at("after").get<std::string>()});
        return e;
    } catch (const std::exception& ex) {
        platform::logLine(std::string("Journal line skipped: ") + ex.what());
        return std::nullopt;
    }
}

bool Journal::append(JournalEntry& entry)
{
    if (entry.id.empty())
        entry.id = platform::newUuid();
    if (entry.time == 0)
        entry.time = platform::now();
    std::error_code ec;
    fs::create_directories(m_path.parent_path(), ec);
    platform::FileLock lock(m_path);
    const std::string line = toJson(entry) + "\n";
    // One write of the whole line to a file opened for appending: a reader never sees half of it
    // unless the disk fills, and then the unfinished line is skipped on reading.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        platform::logLine("Error: cannot open the journal " + m_path.string() + ": " + std::strerror(errno));
        return false;
    }
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            platform::logLine("Error: cannot write the journal " + m_path.string() + ": " + std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Not flushed to disk: the task list is, and a journal line lost in a crash only costs its undo.
    ::close(fd);
    compactIfLong();
    return true;
}

void Journal::compactIfLong()
{
    std::error_code ec;
    const auto size = fs::file_size(m_path, ec);
    if (ec || static_cast<std::int64_t>(size) < kCheckSize)
        return;
    std::vector<std::string> lines = journalLines(m_path);
    if (lines.size() <= 2 * kKeep)
        return;
    std::string text;
    for (std::size_t i = lines.size() - kKeep; i < lines.size(); ++i)
        text += lines[i] + "\n";
    const platform::WriteResult w = platform::writeFileAtomically(m_path, text);
    if (!w.ok)
        platform::logLine("Error: cannot shorten the journal " + m_path.string() + ": " + w.error);
}

std::vector<JournalEntry> Journal::entries() const
{
    std::vector<JournalEntry> result;
    for (const std::string& line : journalLines(m_path))
        if (auto e = fromJson(line))
            result.push_back(std::move(*e));
    return result;
}

std::optional<JournalEntry> Journal::latestInEffect(const std::vector<JournalEntry>& entries, const std::string& file)
{
    std::unordered_set<std::string> undone;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->file != file)
            continue;
        if (!it->undoes.empty()) {
            undone.insert(it->undoes);
            continue;
        }
        if (!undone.count(it->id))
            return *it;
    }
    return std::nullopt;
}

} // namespace tamsel
