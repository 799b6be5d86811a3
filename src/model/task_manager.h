#pragma once

#include "model/task.h"
#include "platform/settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

/// The task store: every task of the running program, the selection, the current view, the search
/// state and the default hours of a new task. One shared instance, `taskManager()`, used from the
/// main thread only; it has no lock and does no input or output of its own.
class TaskManager
{
public:
    // The full list is `tasks` while no search is active and `backupTasks` while one is.
    std::vector<task> tasks;
    std::vector<task> tasksInView;
    std::vector<task> backupTasks;
    std::int64_t selected = -1;
    std::int64_t defaultStartHour = 8;
    std::int64_t defaultStartMin = 0;
    std::int64_t defaultEndHour = 17;
    std::int64_t defaultEndMin = 0;
    std::string lastMessage;
    bool isSearching = false;
    std::string searchTerm;

    /// The user's settings (read afresh at each use).
    platform::Settings& defaults() const;

    /// The full list: `backupTasks` during a search, else `tasks`.
    std::vector<task>& fullList() { return isSearching ? backupTasks : tasks; }
    const std::vector<task>& fullList() const { return isSearching ? backupTasks : tasks; }
    bool hasSelection() const;

    // --- single tasks -----------------------------------------------------------------------
    /// Appends a task to the full list; an empty key gets a fresh UUID. Sets the default hours.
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
    /// Selects the last task of the full list with this key; returns `selected` (-1 when none).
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
    void closeSelectedTask();
    void cloneSelectedTask();
    void moveTask(bool up);

    // --- views, ordering and search ----------------------------------------------------------
    /// Rebuilds `tasksInView` from `tasks` for the view number (0 to 9; any other number gives none).
    void refreshTasksInView(std::int64_t view);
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
    /// the text is also written to the log. The screens offer it through their share menu.
    std::string taskMessage() const;
    /// The share text of a given task with the given message key.
    static std::string composeTaskMessage(const task& t, const std::string& messageKey);

    // --- appearance --------------------------------------------------------------------------
    /// The settings value "AppleInterfaceStyle" is "Dark".
    bool isDarkMode() const;
};

/// The shared store, made on first use.
TaskManager& taskManager();

/// The settings key of the store link in share texts, and its default.
inline constexpr const char* kStoreLinkKey = "storeLink";
inline constexpr const char* kDefaultStoreLink = TAMSEL_HOME_PAGE;

} // namespace tamsel
