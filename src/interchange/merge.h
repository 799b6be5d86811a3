#pragma once

#include "interchange/import_result.h"
#include "model/task.h"
#include "model/task_manager.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tamsel::interchange {

/// What an import does to one imported task.
struct MergeChange
{
    enum class Kind
    {
        Added,    ///< no task with its key (or it has none): appended with its key or a fresh one
        Updated,  ///< the task with its key is overwritten
        Unchanged ///< the task with its key already holds exactly these values
    };
    Kind kind = Kind::Added;
    std::size_t record = 0; ///< index of the task in the imported list
    std::string key;        ///< "" for an added task that gets a fresh key
    std::string name;
    std::vector<std::string> fields; ///< for Updated: the fields that change ("name", "due", ...)
};

struct MergeSummary
{
    std::vector<MergeChange> changes; ///< one per imported task, in order
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t unchanged = 0;

    /// "Imported 120 tasks: 100 added, 20 updated" (and ", 3 unchanged" when some are).
    std::string text() const;
};

/// What merging the tasks into the store would do, without changing it. A key found in the store
/// (its last task with that key) is an update; an imported key seen earlier in the same import
/// updates the task that one added.
MergeSummary planMerge(const TaskManager& store, const std::vector<task>& tasks);

/// Merges imported tasks into the store's full list by key, as a pull does: the task with an
/// imported key is overwritten in its place (every field, hidden too), every other imported task
/// is appended (a fresh key when it has none), nothing is deleted. The tasks hold the colours as
/// the store holds them (the display colours). The default hours follow the last merged task, an
/// active search is applied again. One call is one change of the list, to be undone as one.
MergeSummary mergeTasks(TaskManager& store, std::vector<task> tasks);

/// As above for what an import read: a task that updates one of the list keeps that task's own
/// times of day where its record gave none (a VTODO whose DUE is a day only), its end still after
/// its start.
MergeSummary planMerge(const TaskManager& store, const ImportResult& imported);
MergeSummary mergeTasks(TaskManager& store, ImportResult imported);

/// The imported records' repeat rules by task key, each checked: one that is no rule is named in
/// the warnings and left out. A task with a rule and no key is given one here, so that its rule
/// finds it after the merge.
std::map<std::string, std::string> takeRules(ImportResult& imported);

} // namespace tamsel::interchange
