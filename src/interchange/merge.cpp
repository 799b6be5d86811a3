/*
 * Merges imported tasks into a task store by key, or only reports what such a merge would do.
 * Preview and merge share one planning step, which classifies each record in order and, for the
 * merge, also gives the list index it lands on. The overloads that take an import result first
 * fill in missing times of day from the stored tasks, then hand over to the overloads that take
 * plain tasks. Repeat rules are taken out separately, and before the merge, since that step may
 * give a task the key its rule is filed under.
 */
#include "interchange/merge.h"

#include "interchange/task_fields.h"
#include "model/recurrence.h"
#include "platform/uuid.h"

#include <unordered_map>

namespace tamsel::interchange {
namespace {

// The key is not compared, because the two tasks were matched by it. Hour and minute count as one
// field, so 9:00 to 10:30 reports "start" once.
std::vector<std::string> changedFields(const task& from, const task& to)
{
    std::vector<std::string> fields;
    auto check = [&fields](bool differs, const char* name) {
        if (differs)
            fields.emplace_back(name);
    };
    check(from.date != to.date, "date");
    check(from.name != to.name, "name");
    check(from.desc != to.desc, "desc");
    check(from.client != to.client, "client");
    check(from.teamMember != to.teamMember, "teamMember");
    check(!(from.color == to.color), "color");
    check(from.due != to.due, "due");
    check(from.status != to.status, "status");
    check(from.priority != to.priority, "priority");
    check(from.statusName != to.statusName, "statusName");
    check(from.priorityName != to.priorityName, "priorityName");
    check(from.hidden != to.hidden, "hidden");
    check(from.startHour != to.startHour || from.startMin != to.startMin, "start");
    check(from.endHour != to.endHour || from.endMin != to.endMin, "end");
    return fields;
}

/// Works out the changes over a list: `target[i]` is the index in the full list a change applies
/// to, or the list's size and beyond for the tasks it appends.
template <typename List>
MergeSummary plan(const List& list, const std::vector<task>& tasks, std::vector<std::size_t>* target)
{
    // The views point into the keys of `list` and `tasks`, so neither may change while the plan is
    // made. mergeTasks moves its tasks out only after this has returned.
    std::unordered_map<std::string_view, std::size_t> byKey;
    byKey.reserve(list.size() + tasks.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        byKey[list[i].key] = i; // the last task with a key is the one a lookup finds
    // Appended tasks are looked up by the imported record that added them.
    std::vector<const task*> current(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        current[i] = &list[i];

    MergeSummary summary;
    summary.changes.reserve(tasks.size());
    if (target)
        target->reserve(tasks.size());
    for (std::size_t r = 0; r < tasks.size(); ++r) {
        const task& t = tasks[r];
        MergeChange change;
        change.record = r;
        change.key = t.key;
        change.name = t.name;
        // A record without a key is an addition even when the list holds a task with an empty key.
        auto it = t.key.empty() ? byKey.end() : byKey.find(t.key);
        std::size_t index = 0;
        if (it == byKey.end()) {
            change.kind = MergeChange::Kind::Added;
            // Appended tasks get the indices after the list in record order. With 3 tasks in the
            // list, the records new "a", one without a key, and "a" again get the targets 3, 4 and
            // 3.
            index = current.size();
            current.push_back(&t);
            if (!t.key.empty())
                byKey.emplace(t.key, index);
            ++summary.added;
        } else {
            index = it->second;
            change.fields = changedFields(*current[index], t);
            change.kind = change.fields.empty() ? MergeChange::Kind::Unchanged : MergeChange::Kind::Updated;
            ++(change.fields.empty() ? summary.unchanged : summary.updated);
            // A later record with the same key is compared with this one, not with the stored
            // task: two equal records that rename a task count as one updated and one unchanged.
            current[index] = &t;
        }
        if (target)
            target->push_back(index);
        summary.changes.push_back(std::move(change));
    }
    return summary;
}

} // namespace

std::string MergeSummary::text() const
{
    // One new task gives "Imported 1 task: 1 added, 0 updated"; the unchanged part appears only
    // when there is something to count.
    const std::size_t total = added + updated + unchanged;
    std::string s = "Imported " + std::to_string(total) + (total == 1 ? " task: " : " tasks: ") +
                    std::to_string(added) + " added, " + std::to_string(updated) + " updated";
    if (unchanged > 0)
        s += ", " + std::to_string(unchanged) + " unchanged";
    return s;
}

namespace {

/// The imported tasks, those that update a task of the list with that task's own times of day where
/// their record gave none.
std::vector<task> withOwnTimes(const TaskManager& store, std::vector<task> tasks, const std::vector<TimesGiven>& times)
{
    const TaskList& list = store.fullList();
    std::unordered_map<std::string_view, std::size_t> byKey;
    // Only keys of records that lack a time are looked up. `list.size()` stands for "not in the
    // list" until the scan below finds the key.
    for (std::size_t r = 0; r < tasks.size() && r < times.size(); ++r)
        if ((!times[r].start || !times[r].end) && !tasks[r].key.empty())
            byKey.emplace(tasks[r].key, list.size());
    if (byKey.empty())
        return tasks;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto it = byKey.find(list[i].key); it != byKey.end())
            it->second = i; // the last task with a key is the one the merge updates
    for (std::size_t r = 0; r < tasks.size() && r < times.size(); ++r) {
        task& t = tasks[r];
        const auto it = t.key.empty() ? byKey.end() : byKey.find(t.key);
        // A task that is new to the list has no times to take over and keeps those the import gave
        // it.
        if (it == byKey.end() || it->second >= list.size())
            continue;
        const task& own = list[it->second];
        if (!times[r].start) {
            t.startHour = own.startHour;
            t.startMin = own.startMin;
        }
        if (!times[r].end) {
            t.endHour = own.endHour;
            t.endMin = own.endMin;
        }
        // Needed after the copy: a given start of 15:00 with a stored end of 10:00 on the same day
        // would otherwise end before it starts.
        keepEndAfterStart(t, times[r].start, times[r].end);
    }
    return tasks;
}

} // namespace

MergeSummary planMerge(const TaskManager& store, const ImportResult& imported)
{
    return planMerge(store, withOwnTimes(store, imported.tasks, imported.times));
}

MergeSummary mergeTasks(TaskManager& store, ImportResult imported)
{
    return mergeTasks(store, withOwnTimes(store, std::move(imported.tasks), imported.times));
}

MergeSummary planMerge(const TaskManager& store, const std::vector<task>& tasks)
{
    return plan(store.fullList(), tasks, nullptr);
}

MergeSummary mergeTasks(TaskManager& store, std::vector<task> tasks)
{
    std::vector<std::size_t> target;
    MergeSummary summary = plan(store.fullList(), tasks, &target);
    const TaskList& list = store.fullList();
    store.reserve(summary.added);
    for (std::size_t r = 0; r < tasks.size(); ++r) {
        const std::size_t index = target[r];
        // The list grows as the loop appends, so a repeated key finds its target here once the
        // earlier record has been added. This holds only while records are handled in plan order
        // and each append goes to the end.
        if (index < list.size()) {
            store.updateSlot(list.slotAt(index), [&](task& t) { t = std::move(tasks[r]); });
            continue;
        }
        // A new task: the store's add rule gives a fresh key to one without.
        summary.changes[r].key = store.appendTask(std::move(tasks[r]));
    }
    // `target` has one entry per change, so `back()` is valid only when there are changes. The
    // task is read from the list because the record itself has been moved away.
    if (!list.empty() && !summary.changes.empty()) {
        const task& last = list[target.back()];
        store.defaultStartHour = last.startHour;
        store.defaultStartMin = last.startMin;
        store.defaultEndHour = last.endHour;
        store.defaultEndMin = last.endMin;
    }
    store.refreshSearchResults();
    return summary;
}

std::map<std::string, std::string> takeRules(ImportResult& imported)
{
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < imported.rules.size() && i < imported.tasks.size(); ++i) {
        if (imported.rules[i].empty())
            continue;
        std::string why;
        auto rule = recurrence::normalize(imported.rules[i], &why);
        // The key must be set on the imported task itself, so that the merge appends it under the
        // same key as its rule. When two records share a key, the later valid rule replaces the
        // earlier one.
        task& t = imported.tasks[i];
        if (!rule) {
            imported.warnings.push_back("the repeat rule of \"" + t.name + "\" is passed over: " + why);
            continue;
        }
        if (t.key.empty())
            t.key = platform::newUuid();
        out[t.key] = *rule;
    }
    return out;
}

} // namespace tamsel::interchange
