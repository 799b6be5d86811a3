// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/journal.h"

#include "model/task_json.h"
#include "platform/crash_point.h"
#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/uuid.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace tamsel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Below this size the journal cannot hold more than twice `kKeep` entries in practice, so the
// common append reads nothing of it.
constexpr std::int64_t kCheckSize = 64 * 1024;
// A journal larger than this was not left by this program, which shortens it long before: it is
// kept aside unread rather than read on every change.
constexpr std::int64_t kForeignSize = 2 * Journal::kMaxBytes;

std::string digestText(std::uint64_t d)
{
    char text[17];
    auto [end, ec] = std::to_chars(text, text + 16, d, 16);
    return std::string(static_cast<std::size_t>(16 - (end - text)), '0') + std::string(text, end);
}

std::uint64_t digestFromText(std::string_view text)
{
    std::uint64_t d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d, 16);
    if (ec != std::errc() || end != text.data() + text.size() || text.size() != 16 || d == 0)
        throw std::runtime_error("bad task fingerprint");
    return d;
}

// Indexed by the number of `ChangeStep::Type` when writing and searched for that number when
// reading, so the order must follow the enum.
constexpr const char* kStepTypes[] = {"insert", "update", "remove", "move"};

// A step of a change that keeps the tasks it leaves by fingerprint. Undoing an insert needs only
// the key and the fingerprint, so such a step is a short text: "+", the fingerprint, the key.
json compactStepJson(const ChangeStep& s)
{
    if (s.type == ChangeStep::Type::Insert && s.after)
        return "+" + digestText(taskDigest(*s.after)) + s.key;
    json j{{"type", kStepTypes[static_cast<int>(s.type)]}, {"key", s.key}};
    if (s.before)
        j["before"] = taskToJson(*s.before);
    if (s.type == ChangeStep::Type::Update && s.after)
        j["after#"] = digestText(taskDigest(*s.after));
    if (s.type == ChangeStep::Type::Remove) {
        j["anchor"] = s.anchor;
        j["position"] = s.position;
    }
    if (s.type == ChangeStep::Type::Move) {
        j["anchor"] = s.anchor;
        j["up"] = s.up;
    }
    return j;
}

json stepJson(const ChangeStep& s)
{
    json j{{"type", kStepTypes[static_cast<int>(s.type)]}, {"key", s.key}};
    if (s.before)
        j["before"] = taskToJson(*s.before);
    if (s.after)
        j["after"] = taskToJson(*s.after);
    if (s.beforeDigest)
        j["before#"] = digestText(s.beforeDigest);
    if (s.afterDigest)
        j["after#"] = digestText(s.afterDigest);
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
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        if (text.size() < 17 || text[0] != '+')
            throw std::runtime_error("unknown step " + text);
        s.type = ChangeStep::Type::Insert;
        s.afterDigest = digestFromText(std::string_view(text).substr(1, 16));
        s.key = text.substr(17);
        return s;
    }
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
    if (j.contains("before#"))
        s.beforeDigest = digestFromText(j.at("before#").get<std::string>());
    if (j.contains("after#"))
        s.afterDigest = digestFromText(j.at("after#").get<std::string>());
    s.anchor = j.value("anchor", std::string());
    s.position = j.value("position", std::int64_t{0});
    s.up = j.value("up", false);
    // A step missing the task it needs would not apply; it is refused here rather than there.
    const bool needsBefore = s.type == ChangeStep::Type::Update || s.type == ChangeStep::Type::Remove;
    const bool needsAfter = s.type == ChangeStep::Type::Update || s.type == ChangeStep::Type::Insert;
    if ((needsBefore && !s.before && !s.beforeDigest) || (needsAfter && !s.after && !s.afterDigest))
        throw std::runtime_error("incomplete step");
    return s;
}

json stampJson(const platform::FileStamp& s)
{
    return json::array({s.device, s.inode, s.size, s.mtimeSec, s.mtimeNsec});
}

platform::FileStamp stampFromJson(const json& j)
{
    platform::FileStamp s;
    s.exists = true;
    s.device = j.at(0).get<std::uint64_t>();
    s.inode = j.at(1).get<std::uint64_t>();
    s.size = j.at(2).get<std::int64_t>();
    s.mtimeSec = j.at(3).get<std::int64_t>();
    s.mtimeNsec = j.at(4).get<std::int64_t>();
    return s;
}

// The complete lines of the text, without their line feeds; an unfinished last line (a write cut
// short) is left out.
std::vector<std::string_view> completeLines(std::string_view rest)
{
    std::vector<std::string_view> lines;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            break;
        if (end > 0)
            lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// Moves what stands in the journal's place out of the way under a name of its own, whatever it is:
// renaming never opens it, so a pipe or a device is moved as safely as a file.
void keepJournalAside(const fs::path& path, const std::string& why)
{
    std::string error;
    std::optional<fs::path> kept = platform::keepAside(path, &error);
    if (!kept) {
        // keepAside leaves pipes and devices where they are; the journal is never read through one.
        const fs::path candidate = path.string() + ".unreadable-" + platform::newUuid();
        if (::rename(path.c_str(), candidate.c_str()) == 0)
            kept = candidate;
        else
            error = std::strerror(errno);
    }
    if (kept)
        platform::logLine("The journal of changes " + path.string() + " " + why + "; it was moved to " +
                          kept->string() + " and a new journal started");
    else
        platform::logLine("Error: the journal of changes " + path.string() + " " + why +
                          " and could not be moved aside: " + error);
}

// Opens the journal for appending without ever waiting on it: what is not a regular file (a pipe
// would block the opening, and with it every writer of the task list) or is too large to be this
// program's is moved aside first. -1, with the reason logged, when it cannot be opened.
int openForAppend(const fs::path& path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat st
        {
        };
        if (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) {
                keepJournalAside(path, "is not a regular file");
                continue;
            }
            if (st.st_size > kForeignSize) {
                keepJournalAside(path, "is too large to be read");
                continue;
            }
        }
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            platform::logLine("Error: cannot open the journal " + path.string() + ": " + std::strerror(errno));
            return -1;
        }
        // Something else may have taken the name between the look and the opening.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kForeignSize) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    platform::logLine("Error: cannot open the journal " + path.string());
    return -1;
}

// The journal's size with a line cut short at its end dropped, so that the next entry starts a line
// of its own; -1 when it could not be read.
std::int64_t dropTornTail(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return -1;
    std::int64_t end = st.st_size;
    char last = '\n';
    if (end == 0 || (::pread(fd, &last, 1, end - 1) == 1 && last == '\n'))
        return end; // the common case: the last entry is whole
    char buffer[64 * 1024];
    while (end > 0) {
        const std::int64_t from = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(sizeof buffer));
        const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(end - from), from);
        if (n != end - from)
            return -1;
        const void* last = ::memrchr(buffer, '\n', static_cast<std::size_t>(n));
        if (last) {
            end = from + (static_cast<const char*>(last) - buffer) + 1;
            break;
        }
        end = from;
    }
    if (end != st.st_size) {
        TAMSEL_TRACE("Journal: an unfinished last line dropped");
        if (::ftruncate(fd, end) != 0)
            return -1;
    }
    return end;
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

fs::path Journal::defaultPath()
{
    return platform::dataDir() / "journal.jsonl";
}

Journal::Journal(fs::path path) : m_path(std::move(path)) {}

std::string Journal::toJson(const JournalEntry& e)
{
    return toJson(e, e.change);
}

std::string Journal::toJson(const JournalEntry& e, const Change& change)
{
    json head{{"id", e.id},
              {"time", e.time},
              {"program", e.program},
              {"file", e.file},
              {"kind", changeKindId(change.kind)},
              {"title", change.title},
              {"reverted", change.reverted}};
    if (!e.undoes.empty())
        head["undoes"] = e.undoes;
    if (e.base.exists)
        head["base"] = stampJson(e.base);
    if (e.stamp.exists)
        head["stamp"] = stampJson(e.stamp);
    if (e.stepsDropped)
        head["stepsDropped"] = true;
    if (!change.rules.empty()) {
        json rules = json::array();
        for (const RuleStep& r : change.rules)
            rules.push_back({{"key", r.key}, {"before", r.before}, {"after", r.after}});
        head["rules"] = std::move(rules);
    }
    // The steps are added one by one to the text rather than built as one document: a change of a
    // million tasks must not need a million objects at once, and stops being kept at the bound.
    std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
    text.pop_back(); // the closing brace
    text += R"(,"steps":[)";
    const bool compact = change.steps.size() > kStepsKeptWhole;
    for (std::size_t i = 0; i < change.steps.size(); ++i) {
        const ChangeStep& s = change.steps[i];
        if (i > 0)
            text += ',';
        text += (compact ? compactStepJson(s) : stepJson(s)).dump(-1, ' ', false, json::error_handler_t::replace);
        if (text.size() > kMaxEntryBytes) {
            JournalEntry stub = e;
            stub.change = Change{change.kind, change.title, {}, change.reverted, {}};
            stub.stepsDropped = true;
            return toJson(stub);
        }
    }
    text += "]}";
    return text;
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
        if (j.contains("base"))
            e.base = stampFromJson(j.at("base"));
        if (j.contains("stamp"))
            e.stamp = stampFromJson(j.at("stamp"));
        e.stepsDropped = j.value("stepsDropped", false);
        if (auto rules = j.find("rules"); rules != j.end())
            for (const json& r : *rules)
                e.change.rules.push_back({r.at("key").get<std::string>(), r.at("before").get<std::string>(),
                                          r.at("after").get<std::string>()});
        return e;
    } catch (const std::exception& ex) {
        TAMSEL_TRACE("Journal line not read: " << ex.what());
        return std::nullopt;
    }
}

bool Journal::append(JournalEntry& entry)
{
    return append(entry, entry.change);
}

bool Journal::append(JournalEntry& entry, const Change& change)
{
    m_lastStart = m_lastEnd = -1;
    if (entry.id.empty())
        entry.id = platform::newUuid();
    if (entry.time == 0)
        entry.time = platform::now();
    const std::string line = toJson(entry, change) + "\n";
    std::error_code ec;
    fs::create_directories(m_path.parent_path(), ec);
    platform::FileLock lock(m_path);
    const int fd = openForAppend(m_path);
    if (fd < 0)
        return false;
    const std::int64_t start = dropTornTail(fd);
    // One write of the whole line at the end of the file: a reader never sees half of it unless the
    // disk fills, and then the unfinished line is dropped by the next append.
    if (start < 0 || !writeAll(fd, line)) {
        platform::logLine("Error: cannot write the journal " + m_path.string() + ": " + std::strerror(errno));
        if (start >= 0 && ::ftruncate(fd, start) != 0)
            TAMSEL_TRACE("Journal: the unfinished entry stays until the next append");
        ::close(fd);
        return false;
    }
    // Not flushed to disk: the task list is, and a journal line lost in a crash only costs its undo
    // (the list it names then has a version no entry names, and undo says so).
    m_lastStart = start;
    m_lastEnd = start + static_cast<std::int64_t>(line.size());
    platform::crashPoint("journal-appended");
    compactIfLong(fd);
    ::close(fd);
    return true;
}

void Journal::withdrawLast()
{
    if (m_lastStart < 0)
        return;
    platform::FileLock lock(m_path);
    struct stat st
    {
    };
    // Only while the entry is still the journal's last: nothing was appended after it.
    if (::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == m_lastEnd &&
        ::truncate(m_path.c_str(), m_lastStart) != 0)
        TAMSEL_TRACE("Journal: an entry of a change not written stays");
    m_lastStart = m_lastEnd = -1;
}

void Journal::compactIfLong(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || st.st_size < kCheckSize)
        return;
    const platform::ReadResult r = platform::readFile(m_path);
    if (r.status != platform::ReadStatus::Ok)
        return;
    const std::vector<std::string_view> lines = completeLines(r.data);
    if (lines.size() <= 2 * kKeep && st.st_size <= kMaxBytes)
        return;
    // The newest entries, at most `kKeep` of them and half the bound in bytes, and always the newest.
    std::size_t first = lines.size();
    std::size_t bytes = 0;
    while (first > 0 && lines.size() - first < kKeep) {
        const std::size_t size = lines[first - 1].size() + 1;
        if (first < lines.size() && bytes + size > static_cast<std::size_t>(kMaxBytes / 2))
            break;
        bytes += size;
        --first;
    }
    std::string text;
    text.reserve(bytes);
    for (std::size_t i = first; i < lines.size(); ++i) {
        text += lines[i];
        text += '\n';
    }
    const platform::WriteResult w = platform::writeFileAtomically(m_path, text);
    if (!w.ok)
        platform::logLine("Error: cannot shorten the journal " + m_path.string() + ": " + w.error);
    // The entry just written moved with the rest: it is no longer the one to withdraw by place.
    m_lastStart = m_lastEnd = -1;
}

std::vector<JournalEntry> Journal::entries()
{
    std::vector<JournalEntry> result;
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) != 0)
        return result;
    if (!S_ISREG(st.st_mode) || st.st_size > kForeignSize) {
        platform::FileLock lock(m_path);
        keepJournalAside(m_path, S_ISREG(st.st_mode) ? "is too large to be read" : "is not a regular file");
        return result;
    }
    const platform::ReadResult r = platform::readFile(m_path);
    if (r.status != platform::ReadStatus::Ok)
        return result;
    std::vector<std::string_view> unreadable;
    for (std::string_view line : completeLines(r.data)) {
        if (auto e = fromJson(std::string(line)))
            result.push_back(std::move(*e));
        else if (!json::accept(line))
            unreadable.push_back(line);
        // An object of a kind this version does not know (written by a later one) stays.
    }
    if (unreadable.empty())
        return result;
    // Lines that are not JSON at all (a disk fault, an edit by hand) go to a file of their own beside
    // the journal, so that they are reported once rather than at every reading.
    platform::FileLock lock(m_path);
    const platform::ReadResult again = platform::readFile(m_path);
    if (again.status != platform::ReadStatus::Ok || again.data != r.data)
        return result; // changed meanwhile: the next reading deals with it
    std::string kept, rest;
    std::size_t next = 0;
    for (std::string_view line : completeLines(r.data)) {
        const bool bad = next < unreadable.size() && line.data() == unreadable[next].data();
        (bad ? kept : rest).append(line).push_back('\n');
        next += bad ? 1 : 0;
    }
    const fs::path aside = m_path.string() + ".unreadable-lines-" + platform::newUuid();
    if (platform::writeFileAtomically(aside, kept).ok && platform::writeFileAtomically(m_path, rest).ok)
        platform::logLine("The journal of changes " + m_path.string() + " held " + std::to_string(unreadable.size()) +
                          (unreadable.size() == 1 ? " line" : " lines") + " that could not be read; moved to " +
                          aside.string());
    return result;
}

std::optional<JournalEntry> Journal::latestInEffect(const std::vector<JournalEntry>& entries, const std::string& file)
{
    std::unordered_set<std::string> undone;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->file != file || it->change.steps.empty())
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

Journal::UndoTarget Journal::undoTarget(const std::vector<JournalEntry>& entries, const std::string& file,
                                        const platform::FileStamp& list)
{
    static const std::string kNothing = "nothing to undo: the journal holds no change to this task list";
    static const std::string kNotRecorded = "the last change was not recorded; nothing was undone";
    UndoTarget result;
    // Back from the list's version: the entry that wrote it, then the entry that wrote the version
    // that one was made to, and so on, until a change that is still in effect. An entry whose
    // version the list never had (its program died before replacing the list) is passed over.
    std::unordered_set<std::string> undone;
    platform::FileStamp version = list;
    std::size_t end = entries.size();
    bool first = true;
    for (;;) {
        std::size_t i = end;
        bool older = false;
        bool legacy = false;
        while (i > 0) {
            const JournalEntry& e = entries[i - 1];
            if (e.file == file) {
                if (!e.stamp.exists) {
                    legacy = true; // written before entries named versions
                    break;
                }
                older = true;
                if (e.stamp == version)
                    break;
            }
            --i;
        }
        if (legacy && first && older) {
            result.why = kNotRecorded;
            return result;
        }
        if (legacy) {
            // The older entries name no versions: they are taken as they come.
            std::vector<JournalEntry> rest(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(i));
            for (const std::string& id : undone) {
                JournalEntry undoing;
                undoing.file = file;
                undoing.change.steps.emplace_back();
                undoing.undoes = id;
                rest.push_back(std::move(undoing));
            }
            result.entry = latestInEffect(rest, file);
            if (!result.entry)
                result.why = kNothing;
            return result;
        }
        if (i == 0) {
            result.why = older ? kNotRecorded : kNothing;
            return result;
        }
        const JournalEntry& e = entries[i - 1];
        first = false;
        if (e.stepsDropped && e.undoes.empty() && !undone.count(e.id)) {
            result.why = "cannot undo " + e.change.describe() +
                         ": it was too large to be kept in the journal; nothing was undone";
            return result;
        }
        if (!e.undoes.empty())
            undone.insert(e.undoes);
        else if (!e.rewrite() && !undone.count(e.id)) {
            result.entry = e;
            return result;
        }
        if (!e.base.exists) {
            result.why = kNothing;
            return result;
        }
        version = e.base;
        end = i - 1;
    }
}

std::vector<const JournalEntry*> Journal::history(const std::vector<JournalEntry>& entries, const std::string& file,
                                                  const platform::FileStamp& list)
{
    // An entry was never made when the list went on from the version it was to change: the list
    // still is that version, or a later entry was made to it. (Every write gives a new version.)
    std::vector<const JournalEntry*> result;
    std::vector<platform::FileStamp> laterBases;
    for (std::size_t i = entries.size(); i-- > 0;) {
        const JournalEntry& e = entries[i];
        if (e.file != file)
            continue;
        const bool neverMade =
            e.base.exists && e.stamp.exists && e.stamp != list &&
            (e.base == list || std::find(laterBases.begin(), laterBases.end(), e.base) != laterBases.end());
        if (e.base.exists)
            laterBases.push_back(e.base);
        if (!neverMade && !e.rewrite())
            result.push_back(&e);
    }
    std::reverse(result.begin(), result.end());
    return result;
}

} // namespace tamsel
