// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/task_manager.h"

#include "model/recurrence.h"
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

const task& TaskList::at(std::size_t i) const
{
    if (i >= m_slots.size())
        throw std::out_of_range("task list index out of range");
    return (*this)[i];
}

TaskManager::TaskManager()
{
    bindLists();
}

TaskManager::TaskManager(const TaskManager& other)
{
    *this = other;
}

TaskManager::TaskManager(TaskManager&& other) noexcept
{
    *this = std::move(other);
}

TaskManager& TaskManager::operator=(const TaskManager& other)
{
    if (this == &other)
        return *this;
    tasks.m_slots = other.tasks.m_slots;
    tasksInView.m_slots = other.tasksInView.m_slots;
    backupTasks.m_slots = other.backupTasks.m_slots;
    defaultStartHour = other.defaultStartHour;
    defaultStartMin = other.defaultStartMin;
    defaultEndHour = other.defaultEndHour;
    defaultEndMin = other.defaultEndMin;
    lastMessage = other.lastMessage;
    isSearching = other.isSearching;
    searchTerm = other.searchTerm;
    m_records = other.m_records;
    m_freeSlots = other.m_freeSlots;
    m_selectedSlot = other.m_selectedSlot;
    m_selectedGeneration = other.m_selectedGeneration;
    m_searchNarrowable = other.m_searchNarrowable;
    m_resultTerm = other.m_resultTerm;
    m_folded = other.m_folded;
    m_loadedText = other.m_loadedText;
    m_loadedDateWindow = other.m_loadedDateWindow;
    bindLists();
    return *this;
}

TaskManager& TaskManager::operator=(TaskManager&& other) noexcept
{
    if (this == &other)
        return *this;
    tasks.m_slots = std::move(other.tasks.m_slots);
    tasksInView.m_slots = std::move(other.tasksInView.m_slots);
    backupTasks.m_slots = std::move(other.backupTasks.m_slots);
    defaultStartHour = other.defaultStartHour;
    defaultStartMin = other.defaultStartMin;
    defaultEndHour = other.defaultEndHour;
    defaultEndMin = other.defaultEndMin;
    lastMessage = std::move(other.lastMessage);
    isSearching = other.isSearching;
    searchTerm = std::move(other.searchTerm);
    m_records = std::move(other.m_records);
    m_freeSlots = std::move(other.m_freeSlots);
    m_selectedSlot = other.m_selectedSlot;
    m_selectedGeneration = other.m_selectedGeneration;
    m_searchNarrowable = other.m_searchNarrowable;
    m_resultTerm = std::move(other.m_resultTerm);
    m_folded = std::move(other.m_folded);
    m_loadedText = std::move(other.m_loadedText);
    m_loadedDateWindow = other.m_loadedDateWindow;
    bindLists();
    other.removeAllTasks();
    return *this;
}

void TaskManager::bindLists()
{
    tasks.m_records = &m_records;
    tasksInView.m_records = &m_records;
    backupTasks.m_records = &m_records;
}

// ---------------------------------------------------------------------------------------------
// Records and the selection

TaskRecord* TaskManager::liveRecord(std::uint32_t slot)
{
    return slot < m_records.size() && m_records[slot].live ? &m_records[slot] : nullptr;
}

const TaskRecord* TaskManager::liveRecord(std::uint32_t slot) const
{
    return slot < m_records.size() && m_records[slot].live ? &m_records[slot] : nullptr;
}

const task* TaskManager::taskInSlot(std::uint32_t slot) const
{
    const TaskRecord* r = liveRecord(slot);
    return r ? &r->value : nullptr;
}

std::uint32_t TaskManager::storeRecord(task&& t)
{
    m_searchNarrowable = false;
    if (m_freeSlots.empty()) {
        const auto slot = static_cast<std::uint32_t>(m_records.size());
        m_records.emplace_back(std::move(t));
        return slot;
    }
    const std::uint32_t slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    TaskRecord& r = m_records[slot];
    r.value = std::move(t);
    r.live = true;
    touch(r);
    return slot;
}

void TaskManager::freeSlot(std::uint32_t slot)
{
    TaskRecord& r = m_records[slot];
    r.value = task{};
    r.live = false;
    r.asLoaded = false;
    ++r.generation;
    m_freeSlots.push_back(slot);
    m_searchNarrowable = false;
    // No list may keep a freed slot: the search result and the view hold it too. A list holds a
    // slot at most once, and the tasks removed in bulk (taking back an import, an add or a clone)
    // are the newest, at the lists' ends: looked for from the end, each is found at once.
    for (TaskList* list : {&tasks, &tasksInView, &backupTasks}) {
        std::vector<std::uint32_t>& slots = list->m_slots;
        const auto found = std::find(slots.rbegin(), slots.rend(), slot);
        if (found != slots.rend())
            slots.erase(std::next(found).base());
    }
}

void TaskManager::keepLoadedText(std::shared_ptr<const std::string> text, int dateWindow)
{
    if (m_loadedText && m_loadedText != text)
        for (TaskRecord& r : m_records)
            r.asLoaded = false;
    m_loadedText = std::move(text);
    m_loadedDateWindow = dateWindow;
}

std::string_view TaskManager::loadedRowAt(std::size_t index) const
{
    const TaskRecord& r = m_records[fullSlots()[index]];
    if (!r.asLoaded || !m_loadedText)
        return {};
    return std::string_view(*m_loadedText).substr(r.rowOffset, r.rowLength);
}

void TaskManager::reserve(std::size_t more)
{
    m_records.reserve(m_records.size() + more);
    fullSlots().reserve(fullSlots().size() + more);
}

void TaskManager::removeAllTasks()
{
    tasks.m_slots.clear();
    tasksInView.m_slots.clear();
    backupTasks.m_slots.clear();
    m_records.clear();
    m_freeSlots.clear();
    m_folded.clear();
    m_loadedText.reset();
    m_selectedSlot = kNoSlot;
    m_searchNarrowable = false;
}

TaskRecord* TaskManager::selectedRecord()
{
    TaskRecord* r = liveRecord(m_selectedSlot);
    return r && r->generation == m_selectedGeneration ? r : nullptr;
}

const TaskRecord* TaskManager::selectedRecord() const
{
    const TaskRecord* r = liveRecord(m_selectedSlot);
    return r && r->generation == m_selectedGeneration ? r : nullptr;
}

bool TaskManager::hasSelection() const
{
    return selectedRecord() != nullptr;
}

std::int64_t TaskManager::selected() const
{
    if (!selectedRecord())
        return -1;
    const auto& slots = fullSlots();
    auto it = std::find(slots.begin(), slots.end(), m_selectedSlot);
    return it == slots.end() ? -1 : static_cast<std::int64_t>(it - slots.begin());
}

void TaskManager::selectIndex(std::int64_t index)
{
    const auto& slots = fullSlots();
    if (index < 0 || index >= static_cast<std::int64_t>(slots.size()))
        clearSelection();
    else
        selectSlot(slots[static_cast<std::size_t>(index)]);
}

void TaskManager::selectSlot(std::uint32_t slot)
{
    if (const TaskRecord* r = liveRecord(slot)) {
        m_selectedSlot = slot;
        m_selectedGeneration = r->generation;
    } else {
        clearSelection();
    }
}

std::int64_t TaskManager::rowOfSelected(const TaskList& list) const
{
    if (!selectedRecord())
        return -1;
    auto it = std::find(list.m_slots.begin(), list.m_slots.end(), m_selectedSlot);
    return it == list.m_slots.end() ? -1 : static_cast<std::int64_t>(it - list.m_slots.begin());
}

// ---------------------------------------------------------------------------------------------
// Single tasks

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
    return addTask(t);
}

std::string TaskManager::addTask(const task& t)
{
    return appendTask(task(t));
}

const std::string& TaskManager::appendTask(task&& t)
{
    const std::uint32_t slot = storeRecord(std::move(t));
    finishAppend(slot, 0, 0);
    return m_records[slot].value.key;
}

void TaskManager::finishAppend(std::uint32_t slot, std::size_t offset, std::size_t length)
{
    TaskRecord& r = m_records[slot];
    task& t = r.value;
    if (t.key.empty())
        t.key = platform::newUuid();
    defaultStartHour = t.startHour;
    defaultStartMin = t.startMin;
    defaultEndHour = t.endHour;
    defaultEndMin = t.endMin;
    TAMSEL_TRACE("Add Task hidden: " << (t.hidden ? "true" : "false"));
    fullSlots().push_back(slot);
    m_searchNarrowable = false;
    if (length > 0 && m_loadedText && offset + length <= m_loadedText->size()) {
        r.asLoaded = true;
        r.rowOffset = offset;
        r.rowLength = static_cast<std::uint32_t>(length);
    }
}

void TaskManager::editTask(TimePoint date, const std::string& name, const std::string& desc, const Color& color,
                           TimePoint due, std::int64_t status, std::int64_t priority, const std::string& statusName,
                           const std::string& priorityName, std::int64_t startHour, std::int64_t startMin,
                           std::int64_t endHour, std::int64_t endMin, const std::string& client,
                           const std::string& teamMember)
{
    if (TaskRecord* r = selectedRecord()) {
        task& t = r->value;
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
        touch(*r);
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
    clearSelection();
    const auto& slots = fullSlots();
    for (std::size_t i = slots.size(); i-- > 0;)
        if (m_records[slots[i]].value.key == key) {
            selectSlot(slots[i]);
            return static_cast<std::int64_t>(i);
        }
    return -1;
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
    if (const TaskRecord* r = selectedRecord())
        return r->value;
    return blankTask();
}

bool TaskManager::isSelectedTaskHidden() const
{
    if (!isSearching)
        TAMSEL_TRACE("Selected: " << selected());
    const TaskRecord* r = selectedRecord();
    return r && r->value.hidden;
}

void TaskManager::setHidden(bool flag)
{
    if (TaskRecord* r = selectedRecord()) {
        r->value.hidden = flag;
        touch(*r);
    }
}

void TaskManager::deleteSelectedTask()
{
    // The selection goes with the task: nothing else becomes selected in its place.
    if (selectedRecord())
        freeSlot(m_selectedSlot);
}

void TaskManager::deleteSlots(const std::vector<std::uint32_t>& slots)
{
    std::vector<char> doomed(m_records.size(), 0);
    bool any = false;
    for (std::uint32_t slot : slots) {
        if (slot >= m_records.size() || !m_records[slot].live || doomed[slot])
            continue;
        doomed[slot] = 1;
        any = true;
        TaskRecord& r = m_records[slot];
        r.value = task{};
        r.live = false;
        r.asLoaded = false;
        ++r.generation;
        m_freeSlots.push_back(slot);
    }
    if (!any)
        return;
    m_searchNarrowable = false;
    if (m_selectedSlot != kNoSlot && m_selectedSlot < doomed.size() && doomed[m_selectedSlot])
        clearSelection();
    for (TaskList* list : {&tasks, &tasksInView, &backupTasks})
        std::erase_if(list->m_slots, [&](std::uint32_t slot) { return slot < doomed.size() && doomed[slot]; });
}

void TaskManager::closeSelectedTask()
{
    TaskRecord* r = selectedRecord();
    if (!r)
        return;
    r->value.status = 1;
    r->value.statusName = "Closed";
    touch(*r);
    if (isSearching) {
        // Another task of the search result with the same key is closed with it.
        const std::string& key = r->value.key;
        for (std::uint32_t slot : tasks.m_slots)
            if (slot != m_selectedSlot && m_records[slot].value.key == key)
                updateSlot(slot, [](task& shown) {
                    shown.status = 1;
                    shown.statusName = "Closed";
                });
    }
}

void TaskManager::cloneSelectedTask()
{
    const TaskRecord* r = selectedRecord();
    if (!r)
        return;
    const task t = r->value;
    addTask("", t.date, t.name, t.desc, t.color, t.due, t.status, t.priority, t.statusName, t.priorityName, t.hidden,
            t.startHour, t.startMin, t.endHour, t.endMin, t.client, t.teamMember);
}

void TaskManager::moveTask(bool up)
{
    // The selection stays on the moved task, which is now one place further up or down.
    const std::int64_t at = selected();
    if (at < 0)
        return;
    auto& slots = fullSlots();
    const size_t i = static_cast<size_t>(at);
    m_searchNarrowable = false;
    if (up && i >= 1)
        std::swap(slots[i], slots[i - 1]);
    else if (!up && i + 1 < slots.size())
        std::swap(slots[i], slots[i + 1]);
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
    case TaskManager::kOverdueView:
        return !t.hidden && t.status == 0 && t.due < day.start;
    default:
        return false;
    }
}

} // namespace

void TaskManager::refreshTasksInView(std::int64_t view)
{
    const auto& cal = platform::calendar();
    const DayRange day = view == 9 || view == kOverdueView ? today(cal) : DayRange{};
    const bool trace = platform::traceEnabled();
    auto& out = tasksInView.m_slots;
    out.clear();
    out.reserve(tasks.m_slots.size());
    for (std::uint32_t slot : tasks.m_slots) {
        const task& t = m_records[slot].value;
        // The eleventh view has only its own test: the ten views' general one would admit the
        // tasks of status 9.
        if (!t.hidden && (view == 0 || t.status == view - 1) && view != kOverdueView)
            out.push_back(slot);
        if (ownTest(view, t, day, trace))
            out.push_back(slot);
    }
    TAMSEL_TRACE("Tasks in view " << view << ": " << out.size());
}

std::size_t TaskManager::overdueCount() const
{
    const TimePoint todayStart = today(platform::calendar()).start;
    std::size_t n = 0;
    for (std::uint32_t slot : fullSlots()) {
        const task& t = m_records[slot].value;
        n += !t.hidden && t.status == 0 && t.due < todayStart;
    }
    return n;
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

// Eight bytes of a text from `at` as a number whose order is the bytes' order, zero-padded.
std::uint64_t eightBytes(std::string_view s, std::size_t at)
{
    unsigned char bytes[8] = {};
    if (at < s.size())
        std::memcpy(bytes, s.data() + at, std::min<size_t>(8, s.size() - at));
    std::uint64_t v = 0;
    for (unsigned char b : bytes)
        v = (v << 8) | b;
    return v;
}

// A text's sort key: its first 24 bytes and its length. Texts of at most 24 bytes (most names,
// clients and keys' first parts, every time text) are ordered by the key alone: equal padded
// prefixes mean the shorter text is a prefix of the longer, so it goes first. Only longer texts
// with equal prefixes are compared whole.
struct TextKey
{
    std::uint64_t high;
    std::uint64_t mid;
    std::uint64_t low;
    std::uint32_t length;
    std::uint32_t index;
};

TextKey keyOf(std::string_view text, std::uint32_t index)
{
    return {eightBytes(text, 0), eightBytes(text, 8), eightBytes(text, 16), static_cast<std::uint32_t>(text.size()),
            index};
}

// Sorts keys by prefix, then by the whole text for equal prefixes, and puts the slots in that order.
template <typename TextOf>
void sortByKeys(std::vector<std::uint32_t>& slots, std::vector<TextKey>& keys, TextOf textOf, bool ascending)
{
    auto less = [&](const TextKey& a, const TextKey& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.mid != b.mid)
            return a.mid < b.mid;
        if (a.low != b.low)
            return a.low < b.low;
        if (a.length <= 24 && b.length <= 24)
            return a.length < b.length;
        return textOf(a.index) < textOf(b.index);
    };
    // First a stable distribution by the first two bytes (in the direction of the sort), then a
    // stable sort within each group: the groups are small enough to stay in the cache, and the
    // first two bytes need no comparing.
    constexpr std::size_t kGroups = 65536;
    auto group = [ascending](const TextKey& k) {
        const auto g = static_cast<std::size_t>(k.high >> 48);
        return ascending ? g : kGroups - 1 - g;
    };
    std::vector<std::uint32_t> start(kGroups + 1, 0);
    for (const TextKey& k : keys)
        ++start[group(k) + 1];
    for (std::size_t g = 1; g <= kGroups; ++g)
        start[g] += start[g - 1];
    std::vector<TextKey> grouped(keys.size());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const TextKey& k : keys)
        grouped[next[group(k)]++] = k;
    for (std::size_t g = 0; g < kGroups; ++g) {
        if (start[g + 1] - start[g] < 2)
            continue;
        const auto first = grouped.begin() + static_cast<std::ptrdiff_t>(start[g]);
        const auto last = grouped.begin() + static_cast<std::ptrdiff_t>(start[g + 1]);
        if (ascending)
            std::stable_sort(first, last, less);
        else
            std::stable_sort(first, last, [&](const TextKey& a, const TextKey& b) { return less(b, a); });
    }
    std::vector<std::uint32_t> sorted(grouped.size());
    for (size_t i = 0; i < grouped.size(); ++i)
        sorted[i] = slots[grouped[i].index];
    slots = std::move(sorted);
}

template <typename Key>
void sortByNumber(std::vector<std::uint32_t>& slots, const TaskRecords& records, Key key, bool ascending)
{
    using K = decltype(key(records.front().value));
    std::vector<std::pair<K, std::uint32_t>> keys(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
        keys[i] = {key(records[slots[i]].value), slots[i]};
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = keys[i].second;
}

void sortByTime(std::vector<std::uint32_t>& slots, const TaskRecords& records, bool start, bool ascending)
{
    // Ascending compares "8:5"-style texts, descending the digits without the colon ("85"),
    // so both are text orders, not times of day. Such a text is at most 41 bytes but in practice
    // four or five, so its first eight bytes decide nearly every comparison.
    const size_t n = slots.size();
    std::vector<std::string> texts(n);
    std::vector<TextKey> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const task& t = records[slots[i]].value;
        timeText(texts[i], start ? t.startHour : t.endHour, start ? t.startMin : t.endMin, ascending);
        keys[i] = keyOf(texts[i], static_cast<std::uint32_t>(i));
    }
    sortByKeys(
        slots, keys, [&](std::uint32_t i) -> std::string_view { return texts[i]; }, ascending);
}
} // namespace

// Texts by code point with canonically equivalent texts equal: decomposed forms compared byte by
// byte (UTF-8 byte order is code point order). Whether a text is decomposed already is kept per
// task until it changes, so a sort normalises only the texts that need it. The forms are gathered
// in one buffer first, so that comparisons of texts with equal prefixes stay within it instead of
// visiting the tasks.
void TaskManager::sortByText(std::string task::*field, unsigned fieldBit, bool ascending)
{
    auto& slots = tasks.m_slots;
    const size_t n = slots.size();
    // The texts as compared: the task's own text where it is decomposed already (nearly always),
    // else its decomposed form, kept here for the length of the sort.
    std::vector<std::string_view> texts(n);
    std::vector<std::string> decomposed;
    std::vector<TextKey> keys(n);
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << fieldBit);
    for (size_t i = 0; i < n; ++i) {
        const TaskRecord& r = m_records[slots[i]];
        const std::string& text = r.value.*field;
        bool ownText = true;
        if (!(r.nfdKnown & bit)) {
            r.nfdKnown |= bit;
            // A text beyond ASCII is decomposed right away rather than checked first: most such
            // texts are composed (as keyboards type them) and need the decomposed form anyway.
            if (!platform::isAscii(text)) {
                std::string form = platform::nfd(text);
                if (form != text) {
                    decomposed.reserve(n); // so that the views into it stay valid
                    texts[i] = decomposed.emplace_back(std::move(form));
                    ownText = false;
                }
            }
            r.nfdYes = static_cast<std::uint8_t>(ownText ? r.nfdYes | bit : r.nfdYes & ~bit);
        } else if (!(r.nfdYes & bit)) {
            decomposed.reserve(n);
            texts[i] = decomposed.emplace_back(platform::nfd(text));
            ownText = false;
        }
        if (ownText)
            texts[i] = text;
        keys[i] = keyOf(texts[i], static_cast<std::uint32_t>(i));
    }
    sortByKeys(
        slots, keys, [&](std::uint32_t i) { return texts[i]; }, ascending);
}

void TaskManager::sortTasks(const std::string& columnId, bool ascending)
{
    auto& slots = tasks.m_slots;
    if (slots.size() < 2)
        return;
    m_searchNarrowable = false; // the search result is no longer in the full list's order
    if (columnId == "NameCellID")
        sortByText(&task::name, 0, ascending);
    else if (columnId == "DescCellID")
        sortByText(&task::desc, 1, ascending);
    else if (columnId == "ClientCellID")
        sortByText(&task::client, 2, ascending);
    else if (columnId == "TeamMemberCellID")
        sortByText(&task::teamMember, 3, ascending);
    else if (columnId == "KeyCellID")
        sortByText(&task::key, 4, ascending);
    else if (columnId == "StatusCellID")
        sortByNumber(
            slots, m_records, [](const task& t) { return t.status; }, ascending);
    else if (columnId == "PriorityCellID")
        sortByNumber(
            slots, m_records, [](const task& t) { return t.priority; }, ascending);
    else if (columnId == "DateCellID")
        sortByNumber(
            slots, m_records, [](const task& t) { return t.date; }, ascending);
    else if (columnId == "DueCellID")
        sortByNumber(
            slots, m_records, [](const task& t) { return t.due; }, ascending);
    else if (columnId == "StartTimeID")
        sortByTime(slots, m_records, true, ascending);
    else if (columnId == "EndTimeID")
        sortByTime(slots, m_records, false, ascending);
}

// ---------------------------------------------------------------------------------------------
// Search

namespace {
bool matchesLowered(const task& t, const std::string& lowered)
{
    return platform::containsLowered(t.name, lowered) || platform::containsLowered(t.desc, lowered) ||
           platform::containsLowered(t.client, lowered) || platform::containsLowered(t.teamMember, lowered);
}

} // namespace

bool TaskManager::taskMatchesSearch(const task& t, const std::string& term)
{
    return matchesLowered(t, platform::lowerCase(term));
}

void TaskManager::rebuildMatching()
{
    const std::string lowered = platform::lowerCase(searchTerm);
    auto& out = tasks.m_slots;
    // The first search after a load reads the tasks' own fields: a short term is mostly found
    // within a task's first bytes, which is quicker than lower-casing every text first. Each
    // search after it first lower-cases a share of the tasks into the search's copy, in the order
    // the records lie in memory, and reads the copy wherever it has the task, so no keystroke pays
    // for the whole list at once. A term that holds a zero byte could match across two fields of
    // the copy, so it always reads the fields.
    const bool foldable = lowered.find('\0') == std::string::npos;
    if (foldable && m_folded.wanted()) {
        if (m_folded.empty()) {
            // One block of the right size, not a block copied each time it outgrows itself.
            std::size_t bytes = 0;
            for (const TaskRecord& r : m_records)
                bytes +=
                    r.value.name.size() + r.value.desc.size() + r.value.client.size() + r.value.teamMember.size() + 4;
            m_folded.reserve(m_records.size(), bytes);
        }
        // A share of a quarter of the list at least, so that a long list is whole after a few keys.
        m_folded.makeShare(std::max(kFoldsPerSearch, m_records.size() / 4), m_records.size(),
                           [this](std::uint32_t slot) -> const task& { return m_records[slot].value; });
    }
    auto matches = [&](std::uint32_t slot) {
        // The copy's own bookkeeping says what it holds, so a task already in it costs no read of
        // its record, which in a sorted list lies anywhere in memory.
        if (foldable)
            if (const std::string_view made = m_folded.at(slot); !made.empty())
                return made.find(lowered) != std::string_view::npos;
        return matchesLowered(m_records[slot].value, lowered);
    };
    // A sorted list visits the records in no order the processor foresees: ask for the record a
    // few tasks ahead, and for its name once the record has come in.
    auto keep = [&](const std::vector<std::uint32_t>& slots, std::vector<std::uint32_t>& kept) {
        const std::size_t n = slots.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 16 < n)
                __builtin_prefetch(&m_records[slots[i + 16]].value.name);
            if (i + 8 < n)
                __builtin_prefetch(m_records[slots[i + 8]].value.name.data());
            if (matches(slots[i]))
                kept.push_back(slots[i]);
        }
    };
    if (m_searchNarrowable && lowered.find(m_resultTerm) != std::string::npos) {
        // Whatever holds the longer term holds the shorter one: look only among the last matches.
        std::vector<std::uint32_t> last = std::move(out);
        out.clear();
        out.reserve(last.size());
        keep(last, out);
    } else {
        out.clear();
        keep(backupTasks.m_slots, out);
    }
    m_folded.want();
    m_resultTerm = lowered;
    m_searchNarrowable = true;
}

void TaskManager::search(const std::string& term)
{
    if (!term.empty()) {
        // The full list's order moves aside whole; `tasks` then lists the matches.
        if (!isSearching) {
            backupTasks.m_slots = std::move(tasks.m_slots);
            tasks.m_slots.clear();
            m_searchNarrowable = false;
        }
        isSearching = true;
        searchTerm = term;
        rebuildMatching();
    } else {
        TAMSEL_TRACE("isEmpty");
        if (isSearching) {
            tasks.m_slots = std::move(backupTasks.m_slots);
            backupTasks.m_slots.clear();
        }
        isSearching = false;
        m_searchNarrowable = false;
    }
}

void TaskManager::refreshSearchResults()
{
    // The store may have changed in ways the narrowing cannot see (a clone, a new file): afresh.
    m_searchNarrowable = false;
    if (isSearching)
        rebuildMatching();
}

// ---------------------------------------------------------------------------------------------
// Share text

std::string TaskManager::composeTaskMessage(const task& t, const std::string& messageKey, const std::string& rule)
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
    if (const std::string repeats = recurrence::summary(rule); !repeats.empty())
        m += "Repeats: " + repeats + " (RRULE:" + rule + ")\n";
    m += "Description: " + t.desc + "\n\n";
    m += "Client:" + t.client + "\n";
    m += "Team Member:" + t.teamMember + "\n\n";
    m += "Task Key: " + t.key + "\n";
    m += "Message Key: " + messageKey + "\n\n";
    m += "Sent with Tamsel. Download from the App Store for Mac:\n\n" + storeLink + "\n";
    return m;
}

std::string TaskManager::taskMessage(const std::string& rule) const
{
    if (!hasSelection())
        return {};
    std::string text = composeTaskMessage(selectedTask(), platform::newUuid(), rule);
    TAMSEL_TRACE(text);
    return text;
}

bool TaskManager::isDarkMode() const
{
    return platform::settings().getString("AppleInterfaceStyle") == "Dark";
}

} // namespace tamsel
