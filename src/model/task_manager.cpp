#include "model/task_manager.h"

#include "platform/log.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/uuid.h"

#include <algorithm>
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
                                 std::int64_t priority, const std::string& statusName,
                                 const std::string& priorityName, bool hidden, std::int64_t startHour,
                                 std::int64_t startMin, std::int64_t endHour, std::int64_t endMin,
                                 const std::string& client, const std::string& teamMember)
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
bool ownTest(std::int64_t view, const task& t, const platform::Calendar& cal, std::int64_t today)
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
    case 9: {
        const std::int64_t dueDay = cal.dayNumber(t.due);
        TAMSEL_TRACE("Today is " << (today < dueDay ? "before" : today == dueDay ? "on" : "after") << " the due day");
        return dueDay == today;
    }
    default:
        return false;
    }
}
} // namespace

void TaskManager::refreshTasksInView(std::int64_t view)
{
    const auto& cal = platform::calendar();
    const std::int64_t today = view == 9 ? cal.dayNumber(platform::now()) : 0;
    // Elements are assigned over the previous view's, so a rebuild reuses their text buffers
    // instead of allocating a fresh copy of every task.
    size_t count = 0;
    auto append = [&](const task& t) {
        if (count < tasksInView.size())
            tasksInView[count] = t;
        else
            tasksInView.push_back(t);
        ++count;
    };
    for (const task& t : tasks) {
        if (!t.hidden && (view == 0 || t.status == view - 1))
            append(t);
        if (ownTest(view, t, cal, today))
            append(t);
    }
    tasksInView.resize(count);
    TAMSEL_TRACE("Tasks in view " << view << ": " << count);
}

// ---------------------------------------------------------------------------------------------
// Ordering

namespace {
std::string timeText(std::int64_t hour, std::int64_t minute, bool withColon)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, withColon ? "%lld:%lld" : "%lld%lld", static_cast<long long>(hour),
                  static_cast<long long>(minute));
    return buffer;
}

// Sorts `tasks` through a key computed once per task, then a stable sort of the indices.
template <typename Key, typename Less>
void sortByKey(std::vector<task>& tasks, Key key, Less less)
{
    using K = decltype(key(tasks.front()));
    std::vector<K> keys;
    keys.reserve(tasks.size());
    for (const task& t : tasks)
        keys.push_back(key(t));
    std::vector<size_t> order(tasks.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(keys[a], keys[b]); });
    std::vector<task> sorted;
    sorted.reserve(tasks.size());
    for (size_t i : order)
        sorted.push_back(std::move(tasks[i]));
    tasks = std::move(sorted);
}

template <typename Key>
void sortAscOrDesc(std::vector<task>& tasks, Key key, bool ascending)
{
    using K = decltype(key(tasks.front()));
    if (ascending)
        sortByKey(tasks, key, [](const K& a, const K& b) { return a < b; });
    else
        sortByKey(tasks, key, [](const K& a, const K& b) { return b < a; });
}
} // namespace

void TaskManager::sortTasks(const std::string& columnId, bool ascending)
{
    if (tasks.empty())
        return;
    // Texts order by code point with canonically equivalent texts equal: compare NFD forms byte
    // by byte (UTF-8 byte order is code point order).
    auto text = [](std::string task::*field) { return [field](const task& t) { return platform::nfd(t.*field); }; };
    if (columnId == "NameCellID")
        sortAscOrDesc(tasks, text(&task::name), ascending);
    else if (columnId == "DescCellID")
        sortAscOrDesc(tasks, text(&task::desc), ascending);
    else if (columnId == "ClientCellID")
        sortAscOrDesc(tasks, text(&task::client), ascending);
    else if (columnId == "TeamMemberCellID")
        sortAscOrDesc(tasks, text(&task::teamMember), ascending);
    else if (columnId == "KeyCellID")
        sortAscOrDesc(tasks, text(&task::key), ascending);
    else if (columnId == "StatusCellID")
        sortAscOrDesc(tasks, [](const task& t) { return t.status; }, ascending);
    else if (columnId == "PriorityCellID")
        sortAscOrDesc(tasks, [](const task& t) { return t.priority; }, ascending);
    else if (columnId == "DateCellID")
        sortAscOrDesc(tasks, [](const task& t) { return t.date; }, ascending);
    else if (columnId == "DueCellID")
        sortAscOrDesc(tasks, [](const task& t) { return t.due; }, ascending);
    else if (columnId == "StartTimeID" || columnId == "EndTimeID") {
        // The time columns compare texts, not times of day: ascending uses "8:5"-style texts,
        // descending the digits without the colon ("85").
        const bool start = columnId == "StartTimeID";
        sortAscOrDesc(
            tasks,
            [start, ascending](const task& t) {
                return start ? timeText(t.startHour, t.startMin, ascending) : timeText(t.endHour, t.endMin, ascending);
            },
            ascending);
    }
}

// ---------------------------------------------------------------------------------------------
// Search

bool TaskManager::taskMatchesSearch(const task& t, const std::string& term)
{
    const std::string lowered = platform::lowerCase(term);
    return platform::containsLowered(t.name, lowered) || platform::containsLowered(t.desc, lowered) ||
           platform::containsLowered(t.client, lowered) || platform::containsLowered(t.teamMember, lowered);
}

namespace {
std::vector<task> matching(const std::vector<task>& all, const std::string& term)
{
    const std::string lowered = platform::lowerCase(term);
    std::vector<task> out;
    for (const task& t : all)
        if (platform::containsLowered(t.name, lowered) || platform::containsLowered(t.desc, lowered) ||
            platform::containsLowered(t.client, lowered) || platform::containsLowered(t.teamMember, lowered))
            out.push_back(t);
    return out;
}
} // namespace

void TaskManager::search(const std::string& term)
{
    if (!term.empty()) {
        if (!isSearching)
            backupTasks = tasks;
        isSearching = true;
        searchTerm = term;
        tasks = matching(backupTasks, term);
    } else {
        TAMSEL_TRACE("isEmpty");
        if (isSearching)
            tasks = backupTasks;
        isSearching = false;
    }
}

void TaskManager::refreshSearchResults()
{
    if (isSearching)
        tasks = matching(backupTasks, searchTerm);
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
