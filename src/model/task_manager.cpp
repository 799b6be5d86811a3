#include "model/task_manager.h"

#include "platform/log.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/uuid.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <numeric>

namespace tamsel {

TaskManager& taskManager()
{
    static TaskManager instance; // thread-safe one-time construction
    return instance;
}

platform::Settings& TaskManager::defaults() const
{
    return platform::settings();
}

bool TaskManager::hasSelection() const
{
    return selected >= 0 && selected < static_cast<std::int64_t>(fullList().size());
}

std::string TaskManager::addTask(const std::string& key, TimePoint date, const std::string& name,
                                 const std::string& desc, const Color& color, TimePoint due, std::int64_t status,
                                 std::int64_t priority, const std::string& statusName, const std::string& priorityName,
                                 bool hidden, std::int64_t startHour, std::int64_t startMin, std::int64_t endHour,
                                 std::int64_t endMin, const std::string& client, const std::string& teamMember)
{
    task t;
    t.key = key;
    t.date = date;
    t.name = name;
    t.desc = desc;
    t.color = color;
    t.due = due;
    t.status = status;
    t.priority = priority;
    t.statusName = statusName;
    t.priorityName = priorityName;
    t.hidden = hidden;
    t.startHour = startHour;
    t.startMin = startMin;
    t.endHour = endHour;
    t.endMin = endMin;
    t.client = client;
    t.teamMember = teamMember;
    return appendTask(std::move(t));
}

const std::string& TaskManager::appendTask(task&& t)
{
    if (t.key.empty())
        t.key = platform::newUuid();
    defaultStartHour = t.startHour;
    defaultStartMin = t.startMin;
    defaultEndHour = t.endHour;
    defaultEndMin = t.endMin;
    TAMSEL_TRACE("Add Task hidden: " << (t.hidden ? "true" : "false"));
    auto& list = fullList();
    list.push_back(std::move(t));
    return list.back().key;
}

void TaskManager::editTask(TimePoint date, const std::string& name, const std::string& desc, const Color& color,
                           TimePoint due, std::int64_t status, std::int64_t priority, const std::string& statusName,
                           const std::string& priorityName, std::int64_t startHour, std::int64_t startMin,
                           std::int64_t endHour, std::int64_t endMin, const std::string& client,
                           const std::string& teamMember)
{
    if (hasSelection()) {
        task& t = fullList()[static_cast<size_t>(selected)];
        t.date = date;
        t.name = name;
        t.desc = desc;
        t.color = color;
        t.due = due;
        t.status = status;
        t.priority = priority;
        t.statusName = statusName;
        t.priorityName = priorityName;
        t.startHour = startHour;
        t.startMin = startMin;
        t.endHour = endHour;
        t.endMin = endMin;
        t.client = client;
        t.teamMember = teamMember;
    }
    defaultStartHour = startHour;
    defaultStartMin = startMin;
    defaultEndHour = endHour;
    defaultEndMin = endMin;
    TAMSEL_TRACE("Edit Task");
}

void TaskManager::editTask(const task& values)
{
    editTask(values.date, values.name, values.desc, values.color, values.due, values.status, values.priority,
             values.statusName, values.priorityName, values.startHour, values.startMin, values.endHour, values.endMin,
             values.client, values.teamMember);
}

std::int64_t TaskManager::findTask(const std::string& key)
{
    selected = -1;
    const auto& list = fullList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].key == key)
            selected = static_cast<std::int64_t>(i);
    return selected;
}

task TaskManager::blankTask() const
{
    task t;
    t.date = platform::now();
    t.due = platform::now();
    t.client = kUnassigned;
    t.teamMember = kUnassigned;
    t.startHour = defaultStartHour;
    t.startMin = defaultStartMin;
    t.endHour = defaultEndHour;
    t.endMin = defaultEndMin;
    return t;
}

task TaskManager::selectedTask() const
{
    if (hasSelection())
        return fullList()[static_cast<size_t>(selected)];
    return blankTask();
}

bool TaskManager::isSelectedTaskHidden() const
{
    if (!isSearching)
        TAMSEL_TRACE("Selected: " << selected);
    return hasSelection() && fullList()[static_cast<size_t>(selected)].hidden;
}

void TaskManager::setHidden(bool flag)
{
    if (hasSelection())
        fullList()[static_cast<size_t>(selected)].hidden = flag;
}

void TaskManager::deleteSelectedTask()
{
    if (!hasSelection())
        return;
    auto& list = fullList();
    list.erase(list.begin() + selected);
}

void TaskManager::closeSelectedTask()
{
    if (!hasSelection())
        return;
    task& t = fullList()[static_cast<size_t>(selected)];
    t.status = 1;
    t.statusName = "Closed";
    if (isSearching) {
        for (task& shown : tasks)
            if (shown.key == t.key) {
                shown.status = 1;
                shown.statusName = "Closed";
            }
    }
}

void TaskManager::cloneSelectedTask()
{
    if (!hasSelection())
        return;
    const task t = fullList()[static_cast<size_t>(selected)];
    addTask("", t.date, t.name, t.desc, t.color, t.due, t.status, t.priority, t.statusName, t.priorityName, t.hidden,
            t.startHour, t.startMin, t.endHour, t.endMin, t.client, t.teamMember);
}

void TaskManager::moveTask(bool up)
{
    if (!hasSelection())
        return;
    auto& list = fullList();
    const size_t i = static_cast<size_t>(selected);
    if (up && i >= 1)
        std::swap(list[i], list[i - 1]);
    else if (!up && i + 1 < list.size())
        std::swap(list[i], list[i + 1]);
}

// ---------------------------------------------------------------------------------------------
// Views

namespace {
// Today as the half-open range of instants [start, end) in the user's time zone, so that the due
// test of view 9 is two comparisons instead of a calendar question per task.
struct DayRange
{
    TimePoint start = 0;
    TimePoint end = 0;
    bool contains(TimePoint t) const { return t >= start && t < end; }
};

DayRange today(const platform::Calendar& cal)
{
    const platform::DateParts p = cal.parts(platform::now());
    return {cal.make(p.year, p.month, p.day), cal.make(p.year, p.month, p.day + 1)};
}

bool ownTest(std::int64_t view, const task& t, const DayRange& day, bool trace)
{
    switch (view) {
    case 3:
        return t.hidden;
    case 4:
        return t.hidden && t.status == 0;
    case 5:
        return t.hidden && t.status == 1;
    case 6:
        return true;
    case 7:
        return t.status == 0;
    case 8:
        return t.status == 1;
    case 9:
        if (trace)
            TAMSEL_TRACE("Today is " << (t.due >= day.end      ? "before"
                                         : day.contains(t.due) ? "on"
                                                               : "after")
                                     << " the due day");
        return day.contains(t.due);
    default:
        return false;
    }
}

// Copies a task over an element of the previous view. The element is left alone when it already
// holds the same task (the common case: the table reloads after a command that changed one task),
// so that a rebuild only reads; otherwise the copy reuses the element's text buffers.
void assignIfDifferent(task& target, const task& source)
{
    if (!(target == source))
        target = source;
}
} // namespace

void TaskManager::refreshTasksInView(std::int64_t view)
{
    const auto& cal = platform::calendar();
    const DayRange day = view == 9 ? today(cal) : DayRange{};
    const bool trace = platform::traceEnabled();
    size_t count = 0;
    auto append = [&](const task& t) {
        if (count < tasksInView.size())
            assignIfDifferent(tasksInView[count], t);
        else
            tasksInView.push_back(t);
        ++count;
    };
    for (const task& t : tasks) {
        if (!t.hidden && (view == 0 || t.status == view - 1))
            append(t);
        if (ownTest(view, t, day, trace))
            append(t);
    }
    tasksInView.resize(count);
    TAMSEL_TRACE("Tasks in view " << view << ": " << count);
}

// ---------------------------------------------------------------------------------------------
// Ordering

namespace {
// The time columns' texts: "8:5" ascending, "85" descending (no leading zeros, no padding).
void timeText(std::string& out, std::int64_t hour, std::int64_t minute, bool withColon)
{
    char buffer[48];
    char* p = std::to_chars(buffer, buffer + 20, hour).ptr;
    if (withColon)
        *p++ = ':';
    p = std::to_chars(p, buffer + sizeof buffer, minute).ptr;
    out.assign(buffer, p);
}

// The first eight bytes of a text as a number whose order is the bytes' order (zero-padded, so a
// shorter text sorts first); texts whose prefixes are equal are compared whole.
std::uint64_t prefixOf(std::string_view s)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, s.data(), std::min<size_t>(8, s.size()));
    std::uint64_t v = 0;
    for (unsigned char b : bytes)
        v = (v << 8) | b;
    return v;
}

struct TextKey
{
    std::uint64_t prefix;
    std::uint32_t index;
};

// Puts `tasks` in the order of `order` (indices into it), moving each task once. The reads jump
// around the list, so the next tasks are fetched ahead while the current one moves.
void permute(std::vector<task>& tasks, const std::vector<std::uint32_t>& order)
{
    constexpr size_t kAhead = 8;
    std::vector<task> sorted;
    sorted.reserve(tasks.size());
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + kAhead < order.size()) {
            const char* ahead = reinterpret_cast<const char*>(&tasks[order[k + kAhead]]);
            for (size_t line = 0; line < sizeof(task); line += 64)
                __builtin_prefetch(ahead + line);
        }
        sorted.push_back(std::move(tasks[order[k]]));
    }
    tasks = std::move(sorted);
}

// Sorts keys by prefix, then by the whole text for equal prefixes, and reorders the tasks.
template <typename TextOf>
void sortByKeys(std::vector<task>& tasks, std::vector<TextKey>& keys, TextOf textOf, bool ascending)
{
    auto less = [&](const TextKey& a, const TextKey& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return textOf(a.index) < textOf(b.index);
    };
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(), less);
    else
        std::stable_sort(keys.begin(), keys.end(), [&](const TextKey& a, const TextKey& b) { return less(b, a); });
    std::vector<std::uint32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    permute(tasks, order);
}

// Texts by code point with canonically equivalent texts equal: NFD forms compared byte by byte
// (UTF-8 byte order is code point order). The NFD forms are gathered in one buffer first, so
// that comparisons of texts with equal prefixes stay within it instead of visiting the tasks.
void sortByText(std::vector<task>& tasks, std::string task::*field, bool ascending)
{
    const size_t n = tasks.size();
    size_t total = 0;
    for (const task& t : tasks)
        total += (t.*field).size();
    std::string arena;
    arena.reserve(total + total / 8);
    std::vector<std::pair<size_t, size_t>> spans(n); // offset and length in `arena`
    std::vector<TextKey> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string& text = tasks[i].*field;
        const size_t offset = arena.size();
        if (platform::isNfd(text))
            arena += text;
        else
            arena += platform::nfd(text);
        spans[i] = {offset, arena.size() - offset};
    }
    for (size_t i = 0; i < n; ++i)
        keys[i] = {prefixOf(std::string_view(arena).substr(spans[i].first, spans[i].second)),
                   static_cast<std::uint32_t>(i)};
    const std::string_view all(arena);
    sortByKeys(
        tasks, keys, [&](std::uint32_t i) { return all.substr(spans[i].first, spans[i].second); }, ascending);
}

template <typename Key> void sortByNumber(std::vector<task>& tasks, Key key, bool ascending)
{
    using K = decltype(key(tasks.front()));
    std::vector<std::pair<K, std::uint32_t>> keys(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i)
        keys[i] = {key(tasks[i]), static_cast<std::uint32_t>(i)};
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<std::uint32_t> order(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i)
        order[i] = keys[i].second;
    permute(tasks, order);
}

void sortByTime(std::vector<task>& tasks, bool start, bool ascending)
{
    // Ascending compares "8:5"-style texts, descending the digits without the colon ("85"),
    // so both are text orders, not times of day.
    const size_t n = tasks.size();
    std::vector<std::string> texts(n);
    std::vector<TextKey> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const task& t = tasks[i];
        timeText(texts[i], start ? t.startHour : t.endHour, start ? t.startMin : t.endMin, ascending);
        keys[i] = {prefixOf(texts[i]), static_cast<std::uint32_t>(i)};
    }
    sortByKeys(
        tasks, keys, [&](std::uint32_t i) -> std::string_view { return texts[i]; }, ascending);
}
} // namespace

void TaskManager::sortTasks(const std::string& columnId, bool ascending)
{
    if (tasks.size() < 2)
        return;
    if (columnId == "NameCellID")
        sortByText(tasks, &task::name, ascending);
    else if (columnId == "DescCellID")
        sortByText(tasks, &task::desc, ascending);
    else if (columnId == "ClientCellID")
        sortByText(tasks, &task::client, ascending);
    else if (columnId == "TeamMemberCellID")
        sortByText(tasks, &task::teamMember, ascending);
    else if (columnId == "KeyCellID")
        sortByText(tasks, &task::key, ascending);
    else if (columnId == "StatusCellID")
        sortByNumber(
            tasks, [](const task& t) { return t.status; }, ascending);
    else if (columnId == "PriorityCellID")
        sortByNumber(
            tasks, [](const task& t) { return t.priority; }, ascending);
    else if (columnId == "DateCellID")
        sortByNumber(
            tasks, [](const task& t) { return t.date; }, ascending);
    else if (columnId == "DueCellID")
        sortByNumber(
            tasks, [](const task& t) { return t.due; }, ascending);
    else if (columnId == "StartTimeID")
        sortByTime(tasks, true, ascending);
    else if (columnId == "EndTimeID")
        sortByTime(tasks, false, ascending);
}

// ---------------------------------------------------------------------------------------------
// Search

namespace {
bool matchesLowered(const task& t, const std::string& lowered)
{
    return platform::containsLowered(t.name, lowered) || platform::containsLowered(t.desc, lowered) ||
           platform::containsLowered(t.client, lowered) || platform::containsLowered(t.teamMember, lowered);
}

// Rebuilds `out` with the tasks of `all` that match, reusing the elements `out` already holds.
void rebuildMatching(std::vector<task>& out, const std::vector<task>& all, const std::string& term)
{
    const std::string lowered = platform::lowerCase(term);
    size_t count = 0;
    for (const task& t : all) {
        if (!matchesLowered(t, lowered))
            continue;
        if (count < out.size())
            assignIfDifferent(out[count], t);
        else
            out.push_back(t);
        ++count;
    }
    out.resize(count);
}
} // namespace

bool TaskManager::taskMatchesSearch(const task& t, const std::string& term)
{
    return matchesLowered(t, platform::lowerCase(term));
}

void TaskManager::search(const std::string& term)
{
    if (!term.empty()) {
        // The full list moves aside whole; `tasks` then holds copies of the matches.
        if (!isSearching) {
            backupTasks = std::move(tasks);
            tasks.clear();
        }
        isSearching = true;
        searchTerm = term;
        rebuildMatching(tasks, backupTasks, term);
    } else {
        TAMSEL_TRACE("isEmpty");
        if (isSearching) {
            tasks = std::move(backupTasks);
            backupTasks.clear();
        }
        isSearching = false;
    }
}

void TaskManager::refreshSearchResults()
{
    if (isSearching)
        rebuildMatching(tasks, backupTasks, searchTerm);
}

// ---------------------------------------------------------------------------------------------
// Share text

std::string TaskManager::composeTaskMessage(const task& t, const std::string& messageKey)
{
    auto two = [](std::int64_t v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(v));
        return std::string(buffer);
    };
    const auto& cal = platform::calendar();
    std::string storeLink = platform::settings().getString(kStoreLinkKey);
    if (storeLink.empty())
        storeLink = kDefaultStoreLink;
    std::string m;
    m += "ToDo\n\n";
    m += "Task: " + t.name + "\n";
    m += "Start Date: " + cal.shortDate(t.date) + "\n";
    m += "Start Time: " + two(t.startHour) + ":" + two(t.startMin) + "\n";
    m += "End Time: " + two(t.endHour) + ":" + two(t.endMin) + "\n";
    m += "Due Date: " + cal.shortDate(t.due) + "\n";
    m += "Description: " + t.desc + "\n\n";
    m += "Client:" + t.client + "\n";
    m += "Team Member:" + t.teamMember + "\n\n";
    m += "Task Key: " + t.key + "\n";
    m += "Message Key: " + messageKey + "\n\n";
    m += "Sent with Tamsel. Download from the App Store for Mac:\n\n" + storeLink + "\n";
    return m;
}

std::string TaskManager::taskMessage() const
{
    if (!hasSelection())
        return {};
    std::string text = composeTaskMessage(selectedTask(), platform::newUuid());
    TAMSEL_TRACE(text);
    return text;
}

bool TaskManager::isDarkMode() const
{
    return platform::settings().getString("AppleInterfaceStyle") == "Dark";
}

} // namespace tamsel
