#pragma once

#include "model/task.h"
#include "platform/message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamsel {

class TaskFile;
class TaskManager;

/// What the user did, as both programs name it in Undo, Redo and the history.
enum class ChangeKind
{
    Add,
    Edit,
    Clone,
    Close,
    Hide,
    Unhide,
    Delete,
    Move,
    Pull,
    Import,
};

/// One step of a change, on one task found by its key. Tasks are held as the task list file holds
/// them: light colours, dates at the start of their day, so that a step recorded by one program
/// compares equal to the same task loaded by another.
struct ChangeStep
{
    enum class Type
    {
        Insert, ///< `after` is put right after the task `anchor` ("" = first)
        Update, ///< the task equal to `before` becomes `after`; equal values only check the task
        Remove, ///< the task equal to `before` goes; `anchor` is the task that preceded it
        Move,   ///< the task trades places with its neighbour `anchor`, above it when `up`
    };
    Type type = Type::Update;
    std::string key;
    std::optional<task> before;
    std::optional<task> after;
    std::string anchor;
    /// Insert: where the task goes when `anchor` is no longer there (clamped to the list).
    std::int64_t position = 0;
    bool up = false;
    /// In place of `before` or `after` where only a fingerprint of the task was kept (`taskDigest`
    /// of its file form; the journal's copy of a large change): the task must match it, and a step
    /// that would have to make the task from it is refused. 0 where the task itself is held.
    std::uint64_t beforeDigest = 0;
    std::uint64_t afterDigest = 0;

    /// The step that takes this one back.
    ChangeStep inverse() const;
    bool operator==(const ChangeStep&) const = default;
};

/// A change of one task's repeat rule, which lives beside the task list (model/rule_file.h): the
/// task's rule was `before` and becomes `after`; an empty text is no rule.
struct RuleStep
{
    std::string key;
    std::string before;
    std::string after;

    RuleStep inverse() const { return {key, after, before}; }
    bool operator==(const RuleStep&) const = default;
};

/// One change the user made, applied, undone and re-applied by the keys of its tasks. Applying
/// checks that every task is still as the change expects and refuses otherwise, so re-applying a
/// change to a list another program has changed never overwrites that program's work.
struct Change
{
    ChangeKind kind = ChangeKind::Edit;
    /// The name of the task it concerns (empty for a pull).
    std::string title;
    std::vector<ChangeStep> steps;
    /// This is the undoing of a change of `kind`.
    bool reverted = false;
    /// The repeat rules it changes, made and taken back with the steps.
    std::vector<RuleStep> rules;

    /// The change that takes this one back: steps inverted in reverse order.
    Change inverse() const;
    /// "Close “Call plumber”", "Undo Close “Call plumber”", "Pull from Cloud".
    std::string describe() const;
    bool empty() const { return steps.empty() && rules.empty(); }
    /// Applying it would change no task (it has no steps, or only checks).
    bool changesNothing() const;
    bool operator==(const Change&) const = default;
};

/// A fingerprint of a task in file form: equal tasks give equal ones, and a change to any field
/// almost surely another. The same in every run and build (the journal keeps it). Never 0.
std::uint64_t taskDigest(const task& t);

/// The name of a kind as the programs show it ("Close", "Pull from Cloud").
const char* changeKindName(ChangeKind kind);
/// The kind's name in the journal ("close", "pull"); nothing for an unknown name.
const char* changeKindId(ChangeKind kind);
std::optional<ChangeKind> changeKindFromId(const std::string& id);

/// The outcome of applying a change to the store.
struct ApplyResult
{
    bool applied = false;
    /// Why not, for the user: "“Call plumber” was deleted since".
    std::string why;
    /// `why` as a message, for the window's translation.
    platform::Message reason;
};

/// Applies every step to the store's full list, or none: when a step's task is not as expected the
/// steps already done are taken back and the reason is returned. The store's selection stays on
/// the task it designated (none when that task is gone). `file` gives the colours' held form.
ApplyResult applyChange(TaskManager& store, const TaskFile& file, const Change& change);

/// A task as the file holds it (light colour, dates at the start of their day) and back.
task fileForm(const task& held, const TaskFile& file);
task heldForm(const task& stored, const TaskFile& file);

// Changes built from the store as it is now; `file` gives the colours' file form. None of them
// changes the store: `applyChange` does.
namespace changes {
/// Adds `t` (its key given or made here) at the end of the full list.
Change add(task t, const TaskManager& store, const TaskFile& file);
/// The task at `index` of the full list becomes `after` (key kept). Kind Edit unless given.
Change edit(const TaskManager& store, const TaskFile& file, std::size_t index, const task& after,
            ChangeKind kind = ChangeKind::Edit);
Change close(const TaskManager& store, const TaskFile& file, std::size_t index);
Change setHidden(const TaskManager& store, const TaskFile& file, std::size_t index, bool hidden);
/// A copy of the task at `index`, with a new key, right after it in the full list.
Change clone(const TaskManager& store, const TaskFile& file, std::size_t index);
Change remove(const TaskManager& store, const TaskFile& file, std::size_t index);
/// Moves the task at `index` one place; nothing at the first (up) or last (down) place. Tasks are
/// ordered by start date whenever a list is loaded, so an exchange with a neighbour that starts on
/// another day would not last: `why` is then set and nothing is returned.
std::optional<Change> move(const TaskManager& store, const TaskFile& file, std::size_t index, bool up, std::string* why,
                           platform::Message* reason = nullptr);
/// What turned the list `before` (the store's full list as `snapshot` took it) into the store's
/// full list now: new tasks, changed ones and removed ones, as one change of the kind.
Change difference(ChangeKind kind, std::string title, const std::vector<task>& before, const TaskManager& store,
                  const TaskFile& file);
/// Closes the task at `index`, which repeats by `rule`: the task moves on to the series' next
/// occurrence (same key, start and due moved by the rule, a COUNT one less) and a closed copy of the
/// occurrence just done is added with a new key and no rule. After the last occurrence the task
/// itself closes and its rule goes. `keepCopy` false skips the occurrence instead (kind Delete):
/// the series moves on and nothing is kept of it.
Change closeRepeating(const TaskManager& store, const TaskFile& file, std::size_t index, const std::string& rule,
                      bool keepCopy = true);
/// The change's task `key` has the repeat rule `before` and gets `after` ("" for none).
void setRule(Change& change, const std::string& key, const std::string& before, const std::string& after);
/// A copy of the full list, for `difference`.
std::vector<task> snapshot(const TaskManager& store);
} // namespace changes

} // namespace tamsel
