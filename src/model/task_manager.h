// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/search_text.h"
#include "model/task.h"
#include "platform/large_block.h"
#include "platform/message.h"
#include "platform/settings.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace tamsel {

class TaskManager;

/// One stored task and what sorting and searching need of it, worked out once per change.
struct TaskRecord
{
    TaskRecord() = default;
    explicit TaskRecord(task&& t) : value(std::move(t)), live(true) {}
    /// Holds the task `make()` returns, made in its place.
    template <typename Make> TaskRecord(std::in_place_t, Make& make) : value(make()), live(true) {}

    task value;
    std::uint32_t generation = 0; // bumped when the slot is freed, so an old reference to it fails
    bool live = false;
    // Which text fields are known to be in decomposed form already (bit per `TextField`), and
    // whether that has been worked out; cleared on every change of the task.
    mutable std::uint8_t nfdKnown = 0;
    mutable std::uint8_t nfdYes = 0;
    // The store's lower-cased text of the task for searching is up to date.
    mutable bool foldedValid = false;
    // The task is unchanged since it was loaded from a row that the writer would write the same
    // way; the row is at `rowOffset` in the store's loaded text.
    bool asLoaded = false;
    std::uint32_t rowLength = 0;
    std::uint64_t rowOffset = 0;
};

/// The store's records, in one block that a load of a long list fills at once.
using TaskRecords = std::vector<TaskRecord, platform::LargeBlockAllocator<TaskRecord>>;

/// A list of the store's tasks in some order: slots into the store's records, read as tasks. Views,
/// search results and sorts reorder these numbers; the tasks themselves never move or get copied.
class TaskList
{
public:
    using value_type = task;
    using size_type = std::size_t;

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = task;
        using difference_type = std::ptrdiff_t;
        using pointer = const task*;
        using reference = const task&;
        const_iterator() = default;
        const_iterator(const TaskRecords* records, const std::uint32_t* slot) : m_records(records), m_slot(slot) {}
        reference operator*() const { return (*m_records)[*m_slot].value; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return (*m_records)[m_slot[n]].value; }
        const_iterator& operator++()
        {
            ++m_slot;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto old = *this;
            ++m_slot;
            return old;
        }
        const_iterator& operator--()
        {
            --m_slot;
            return *this;
        }
        const_iterator operator--(int)
        {
            auto old = *this;
            --m_slot;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_slot += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_slot -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.m_slot - b.m_slot;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_slot == b.m_slot; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_slot <=> b.m_slot; }

    private:
        const TaskRecords* m_records = nullptr;
        const std::uint32_t* m_slot = nullptr;
    };
    using iterator = const_iterator;

    TaskList() = default;
    // A list is a part of its store: copying one on its own would leave it reading the other
    // store's records. Take `std::vector<task>(list)` for a snapshot.
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    std::size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }
    const task& operator[](std::size_t i) const { return (*m_records)[m_slots[i]].value; }
    const task& at(std::size_t i) const;
    const task& front() const { return (*this)[0]; }
    const task& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {m_records, m_slots.data()}; }
    const_iterator end() const { return {m_records, m_slots.data() + m_slots.size()}; }
    /// The slot of the task at a place in the list; slots identify tasks while they exist.
    std::uint32_t slotAt(std::size_t i) const { return m_slots[i]; }
    const std::vector<std::uint32_t>& slotOrder() const { return m_slots; }
    /// A snapshot of the tasks, in order.
    std::vector<task> toVector() const { return {begin(), end()}; }
    operator std::vector<task>() const { return toVector(); }

    friend bool operator==(const TaskList& a, const TaskList& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TaskList& a, const std::vector<task>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    friend class TaskManager;
    const TaskRecords* m_records = nullptr;
    std::vector<std::uint32_t> m_slots;
};

/// The task store: every task of the running program, the selection, the current view, the search
/// state and the default hours of a new task. One shared instance, `taskManager()`, used from the
/// main thread only; it has no lock and does no input or output of its own.
///
/// Every task is held once, in a record that never moves while the task exists; `tasks`,
/// `tasksInView` and `backupTasks` are lists of those records. The selection is a task (its slot and
/// the slot's generation), so it follows its task through sorts, views, searches and moves; its row
/// in the full list, `selected()`, is worked out when asked for.
class TaskManager
{
public:
    TaskManager();
    TaskManager(const TaskManager& other);
    TaskManager& operator=(const TaskManager& other);
    TaskManager(TaskManager&& other) noexcept;
    TaskManager& operator=(TaskManager&& other) noexcept;

    // The full list is `tasks` while no search is active and `backupTasks` while one is.
    TaskList tasks;
    TaskList tasksInView;
    TaskList backupTasks;
    std::int64_t defaultStartHour = 8;
    std::int64_t defaultStartMin = 0;
    std::int64_t defaultEndHour = 17;
    std::int64_t defaultEndMin = 0;
    std::string lastMessage;
    /// `lastMessage` as the message it was composed from, for the window's translation; it counts only
    /// while its English text is `lastMessage`.
    platform::Message lastMessageParts;
    bool isSearching = false;
    std::string searchTerm;

    /// The user's settings (read afresh at each use).
    platform::Settings& defaults() const;

    /// The full list: `backupTasks` during a search, else `tasks`.
    const TaskList& fullList() const { return isSearching ? backupTasks : tasks; }
    bool hasSelection() const;

    // --- the selection ----------------------------------------------------------------------
    /// The selected task's place in the full list; -1 when none is selected.
    std::int64_t selected() const;
    /// Selects the task at a place in the full list; a place outside it selects none.
    void selectIndex(std::int64_t index);
    /// Selects the task in a slot (as given by `TaskList::slotAt`); a free slot selects none.
    void selectSlot(std::uint32_t slot);
    void clearSelection() { m_selectedSlot = kNoSlot; }
    /// The first place in `list` that shows the selected task; -1 when none does.
    std::int64_t rowOfSelected(const TaskList& list) const;

    /// The task in a slot, for callers holding a slot from a list; null for a free slot.
    const task* taskInSlot(std::uint32_t slot) const;
    /// Changes the task in a slot in place: `change` gets the task to edit (its key stays the
    /// caller's business). Views and searches see the change at once; nothing happens for a free slot.
    template <typename Change> void updateSlot(std::uint32_t slot, Change change)
    {
        if (TaskRecord* r = liveRecord(slot)) {
            change(r->value);
            touch(*r);
        }
    }
    /// Keeps a loaded file's text for `appendMadeTask`; the tasks loaded from an earlier text are
    /// from then on written anew. `dateWindow` is the loader's two-digit year window.
    void keepLoadedText(std::shared_ptr<const std::string> text, int dateWindow);
    /// The file loader's add: the task `make()` returns is made in its place in the store, so that
    /// no text is moved, then the add rule of `appendTask` applies. With `length` > 0 the task was
    /// read from the row at `offset` of the kept text, which the writer would write back exactly
    /// so: until the task changes, its row is copied, not composed.
    template <typename Make> void appendMadeTask(Make&& make, std::size_t offset = 0, std::size_t length = 0)
    {
        std::uint32_t slot;
        if (m_freeSlots.empty()) {
            slot = static_cast<std::uint32_t>(m_records.size());
            m_records.emplace_back(std::in_place, make);
            m_searchNarrowable = false;
        } else {
            slot = storeRecord(make());
        }
        finishAppend(slot, offset, length);
    }
    /// The kept row of the task at a place in the full list, when it is still the task's row;
    /// empty otherwise.
    std::string_view loadedRowAt(std::size_t index) const;
    /// The year window of the kept text's dates.
    int loadedDateWindow() const { return m_loadedDateWindow; }
    /// Makes room for this many more tasks.
    void reserve(std::size_t more);
    /// Empties the store of tasks, lists and selection (the search state and defaults stay).
    void removeAllTasks();

    // --- single tasks -----------------------------------------------------------------------
    /// Appends a copy of the task to the full list; an empty key gets a fresh UUID. Sets the default
    /// hours. Returns the stored key.
    std::string addTask(const task& t);
    /// The same from the task's seventeen values.
    std::string addTask(const std::string& key, TimePoint date, const std::string& name, const std::string& desc,
                        const Color& color, TimePoint due, std::int64_t status, std::int64_t priority,
                        const std::string& statusName, const std::string& priorityName, bool hidden,
                        std::int64_t startHour, std::int64_t startMin, std::int64_t endHour, std::int64_t endMin,
                        const std::string& client, const std::string& teamMember);
    /// `addTask` for a task already built (the file loader's path): the same key rule, default
    /// hours and trace line, with the task moved into the full list. Returns the stored key.
    const std::string& appendTask(task&& t);
    /// Overwrites the fifteen editable fields of the selected task (not `key`, not `hidden`); always
    /// sets the default hours.
    void editTask(TimePoint date, const std::string& name, const std::string& desc, const Color& color, TimePoint due,
                  std::int64_t status, std::int64_t priority, const std::string& statusName,
                  const std::string& priorityName, std::int64_t startHour, std::int64_t startMin, std::int64_t endHour,
                  std::int64_t endMin, const std::string& client, const std::string& teamMember);
    /// The same from a task's values: the fifteen editable fields of `values`; its key and hidden flag
    /// are ignored.
    void editTask(const task& values);
    /// Selects the last task of the full list with this key; returns `selected()` (-1 when none).
    std::int64_t findTask(const std::string& key);
    /// A copy of the selected task, or a blank task.
    task selectedTask() const;
    /// A blank task: no key, dates now, "UnAssigned", the default hours.
    task blankTask() const;
    bool isSelectedTaskHidden() const;
    void setHidden(bool flag);
    void hideSelectedTask() { setHidden(true); }
    void unhideSelectedTask() { setHidden(false); }
    void deleteSelectedTask();
    /// Deletes the tasks in the slots at once (each list is filtered once, rather than once per
    /// task); a slot already free is passed over. The selection goes when its task does.
    void deleteSlots(const std::vector<std::uint32_t>& slots);
    void closeSelectedTask();
    void cloneSelectedTask();
    void moveTask(bool up);

    // --- views, ordering and search ----------------------------------------------------------
    /// Rebuilds `tasksInView` from `tasks` for the view number (0 to 9, and `kOverdueView`; any other
    /// number gives none).
    void refreshTasksInView(std::int64_t view);
    /// The view after the ten: open tasks, not hidden, whose due day is before today.
    static constexpr std::int64_t kOverdueView = 10;
    /// The number of tasks of the full list in the overdue view.
    std::size_t overdueCount() const;
    /// Reorders `tasks` stably by a column identifier ("NameCellID", ...); unknown ones change nothing.
    void sortTasks(const std::string& columnId, bool ascending);
    /// The name, description, client or team member contains the term, ignoring case.
    static bool taskMatchesSearch(const task& t, const std::string& term);
    /// The search command with the field's text: a non-empty term starts or narrows the search
    /// (filtering afresh from the full list), the empty term ends it.
    void search(const std::string& term);
    /// While searching, rebuilds `tasks` from `backupTasks` with the stored term.
    void refreshSearchResults();

    // --- sharing ---------------------------------------------------------------------------
    /// The share text of the selected task with a fresh message key ("" with no selection);
    /// the text is also written to the log. The screens offer it through their share menu. A task
    /// that repeats by `rule` says so in a line of its own.
    std::string taskMessage(const std::string& rule = {}) const;
    /// The share text of a given task with the given message key.
    static std::string composeTaskMessage(const task& t, const std::string& messageKey, const std::string& rule = {});

    // --- appearance --------------------------------------------------------------------------
    /// The settings value "AppleInterfaceStyle" is "Dark".
    bool isDarkMode() const;

    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

private:
    TaskRecord* liveRecord(std::uint32_t slot);
    const TaskRecord* liveRecord(std::uint32_t slot) const;
    void touch(TaskRecord& r)
    {
        r.asLoaded = false;
        r.nfdKnown = 0;
        r.foldedValid = false;
        m_folded.forget(static_cast<std::uint32_t>(&r - m_records.data()));
        m_searchNarrowable = false;
    }
    TaskRecord* selectedRecord();
    const TaskRecord* selectedRecord() const;
    std::vector<std::uint32_t>& fullSlots() { return isSearching ? backupTasks.m_slots : tasks.m_slots; }
    const std::vector<std::uint32_t>& fullSlots() const { return isSearching ? backupTasks.m_slots : tasks.m_slots; }
    std::uint32_t storeRecord(task&& t);
    // Applies the add rule to the task in a record not yet in any list and adds it to the full list.
    void finishAppend(std::uint32_t slot, std::size_t offset, std::size_t length);
    void sortByText(std::string task::*field, unsigned fieldBit, bool ascending);
    void rebuildMatching();
    void freeSlot(std::uint32_t slot);
    void bindLists();

    TaskRecords m_records;
    std::vector<std::uint32_t> m_freeSlots;
    std::uint32_t m_selectedSlot = kNoSlot;
    std::uint32_t m_selectedGeneration = 0;
    // `tasks` holds, in the full list's order, the matches of `m_resultTerm` (lower-cased) from an
    // unchanged store, so a longer term that contains it only has to look among them.
    bool m_searchNarrowable = false;
    std::string m_resultTerm;
    // By slot: the searched fields lower-cased, made by the first search after a change. Kept
    // apart from the records, which the other work reads.
    mutable SearchText m_folded;
    // How many tasks one search lower-cases into `m_folded` in a short list (a few milliseconds).
    static constexpr std::size_t kFoldsPerSearch = 32768;
    std::shared_ptr<const std::string> m_loadedText;
    int m_loadedDateWindow = 0;
};

/// The shared store, made on first use.
TaskManager& taskManager();

/// The settings key of the store link in share texts, and its default.
inline constexpr const char* kStoreLinkKey = "storeLink";
inline constexpr const char* kDefaultStoreLink = TAMSEL_HOME_PAGE;

} // namespace tamsel
