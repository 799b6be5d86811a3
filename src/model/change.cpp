#include "model/change.h"

#include "model/display_color.h"
#include "model/recurrence.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "platform/uuid.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace tamsel {

namespace {

using platform::Message;

std::string quoted(const std::string& name)
{
    return "\u201C" + name + "\u201D";
}

// The reasons name their tasks inside quotation marks of the pattern, which each language writes
// its own way.
std::string nameOf(const ChangeStep& s)
{
    const task* t = s.before ? &*s.before : s.after ? &*s.after : nullptr;
    return t ? t->name : s.key;
}

// The task as found (in file form) is the one the step expects before it.
bool isAsBefore(const ChangeStep& s, const task& found)
{
    return s.before ? found == *s.before : s.beforeDigest != 0 && taskDigest(found) == s.beforeDigest;
}

platform::Message changedSince(const std::string& name)
{
    return {TAMSEL_MESSAGE("tamsel::core", "\u201C%1\u201D has changed since"), {name}};
}

const task& at(const TaskManager& store, std::int64_t index)
{
    return store.fullList()[static_cast<std::size_t>(index)];
}

Message otherDayReason(const std::string& moved, const std::string& neighbour)
{
    return {TAMSEL_MESSAGE("tamsel::core", "\u201C%1\u201D and \u201C%2\u201D start on different days: tasks are "
                                           "kept in start-date order, so only tasks that start on the same day can "
                                           "be reordered"),
            {moved, neighbour}};
}

// Finds tasks by key for the steps of one change. A change of a few steps asks the store, which
// scans the list; one of many steps (a pull) keeps a map from key to place, so that applying it
// stays linear in the size of the list. Only the steps that shift places invalidate the map.
class KeyIndex
{
public:
    KeyIndex(TaskManager& store, bool useMap) : m_store(store), m_useMap(useMap) {}

    /// The place of the last task with the key, or -1.
    std::int64_t find(const std::string& key)
    {
        if (!m_useMap)
            return m_store.findTask(key);
        if (!m_valid)
            rebuild();
        auto it = m_places.find(key);
        return it == m_places.end() ? -1 : it->second;
    }
    void appended(const std::string& key, std::int64_t place)
    {
        if (m_valid)
            m_places[key] = place;
    }
    void removed(const std::string& key, bool wasLast)
    {
        if (m_valid && wasLast && !m_duplicates)
            m_places.erase(key);
        else
            m_valid = false;
    }
    void invalidate() { m_valid = false; }

private:
    void rebuild()
    {
        const auto& list = m_store.fullList();
        m_places.clear();
        m_places.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            m_places[list[i].key] = static_cast<std::int64_t>(i);
        m_duplicates = m_places.size() != list.size();
        m_valid = true;
    }

    TaskManager& m_store;
    bool m_useMap;
    bool m_valid = false;
    bool m_duplicates = false;
    std::unordered_map<std::string, std::int64_t> m_places;
};

// Applies one step, or says why it cannot.
std::optional<Message> applyStep(TaskManager& store, const TaskFile& file, KeyIndex& index, const ChangeStep& s)
{
    using Type = ChangeStep::Type;
    if ((s.type == Type::Insert || s.type == Type::Update) && !s.after)
        return Message{TAMSEL_MESSAGE("tamsel::core", "\u201C%1\u201D was kept only in part and cannot be made again"),
                       {nameOf(s)}};
    if (s.type == Type::Insert) {
        if (index.find(s.key) >= 0)
            return Message{TAMSEL_MESSAGE("tamsel::core", "\u201C%1\u201D is already in the list"), {nameOf(s)}};
        const auto last = static_cast<std::int64_t>(store.fullList().size());
        std::int64_t target = 0;
        if (!s.anchor.empty()) {
            const std::int64_t a = index.find(s.anchor);
            target = a >= 0 ? a + 1 : std::clamp<std::int64_t>(s.position, 0, last);
        }
        store.appendTask(heldForm(*s.after, file));
        index.appended(s.key, last);
        for (std::int64_t i = last; i > target; --i) {
            store.selectIndex(i);
            store.moveTask(true);
        }
        if (target < last)
            index.invalidate();
        return std::nullopt;
    }

    const std::int64_t i = index.find(s.key);
    if (i < 0)
        return Message{TAMSEL_MESSAGE("tamsel::core", "\u201C%1\u201D was deleted since"), {nameOf(s)}};
    if (s.type == Type::Move) {
        const std::int64_t j = s.up ? i - 1 : i + 1;
        const auto size = static_cast<std::int64_t>(store.fullList().size());
        if (j < 0 || j >= size || at(store, j).key != s.anchor) {
            const std::int64_t n = index.find(s.anchor);
            if (n < 0)
                return Message{
                    TAMSEL_MESSAGE("tamsel::core", "\u201C%1\u201D is no longer next to the task it was moved past"),
                    {at(store, i).name}};
            return Message{TAMSEL_MESSAGE("tamsel::core", "\u201C%1\u201D is no longer next to \u201C%2\u201D"),
                           {at(store, i).name, at(store, n).name}};
        }
        if (platform::calendar().compareDays(at(store, i).date, at(store, j).date) != 0)
            return otherDayReason(at(store, i).name, at(store, j).name);
        store.selectIndex(i);
        store.moveTask(s.up);
        index.invalidate();
        return std::nullopt;
    }

    if (!isAsBefore(s, fileForm(at(store, i), file)))
        return changedSince(s.before ? nameOf(s) : at(store, i).name);
    store.selectIndex(i);
    if (s.type == Type::Remove) {
        const bool wasLast = i + 1 == static_cast<std::int64_t>(store.fullList().size());
        store.deleteSelectedTask();
        index.removed(s.key, wasLast);
        // A removed task must not stay among the search results, where a command could reach it.
        store.refreshSearchResults();
        return std::nullopt;
    }
    if (s.before && *s.before == *s.after)
        return std::nullopt; // a check only
    const task held = heldForm(*s.after, file);
    store.editTask(held);
    store.setHidden(held.hidden);
    return std::nullopt;
}

// Applies the run of Remove steps that starts at `from` as one deletion, when it is longer than a
// few steps and names each task once; returns how many steps it applied (0: none, take them one by
// one). When a task is not as a step expects, `why` says so and nothing is removed.
std::size_t removeRun(TaskManager& store, const TaskFile& file, KeyIndex& index, const std::vector<ChangeStep>& steps,
                      std::size_t from, platform::Message* why)
{
    std::size_t end = from;
    while (end < steps.size() && steps[end].type == ChangeStep::Type::Remove)
        ++end;
    if (end - from < 8)
        return 0;
    std::unordered_set<std::string_view> keys;
    std::vector<std::uint32_t> slots;
    slots.reserve(end - from);
    for (std::size_t k = from; k < end; ++k) {
        const ChangeStep& s = steps[k];
        if (!keys.insert(s.key).second)
            return 0;
        const std::int64_t i = index.find(s.key);
        if (i < 0) {
            *why = {TAMSEL_MESSAGE("tamsel::core", "\u201C%1\u201D was deleted since"), {nameOf(s)}};
            return 0;
        }
        if (!isAsBefore(s, fileForm(at(store, i), file))) {
            *why = changedSince(s.before ? nameOf(s) : at(store, i).name);
            return 0;
        }
        slots.push_back(store.fullList().slotAt(static_cast<std::size_t>(i)));
    }
    store.deleteSlots(slots);
    index.invalidate();
    // Removed tasks must not stay among the search results, where a command could reach them.
    store.refreshSearchResults();
    return end - from;
}

} // namespace

ChangeStep ChangeStep::inverse() const
{
    ChangeStep s = *this;
    switch (type) {
    case Type::Insert:
        s.type = Type::Remove;
        std::swap(s.before, s.after);
        std::swap(s.beforeDigest, s.afterDigest);
        break;
    case Type::Remove:
        s.type = Type::Insert;
        std::swap(s.before, s.after);
        std::swap(s.beforeDigest, s.afterDigest);
        break;
    case Type::Update:
        std::swap(s.before, s.after);
        std::swap(s.beforeDigest, s.afterDigest);
        break;
    case Type::Move:
        s.up = !up;
        break;
    }
    return s;
}

Change Change::inverse() const
{
    Change c;
    c.kind = kind;
    c.title = title;
    c.reverted = !reverted;
    c.steps.reserve(steps.size());
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        c.steps.push_back(it->inverse());
    for (auto it = rules.rbegin(); it != rules.rend(); ++it)
        c.rules.push_back(it->inverse());
    return c;
}

bool Change::changesNothing() const
{
    for (const ChangeStep& s : steps)
        if (s.type != ChangeStep::Type::Update || !s.before || !s.after || *s.before != *s.after)
            return false;
    for (const RuleStep& r : rules)
        if (r.before != r.after)
            return false;
    return true;
}

namespace {
// FNV-1a over the fields, each text preceded by its length, numbers by their bytes: fixed, so that
// a fingerprint the journal kept is still valid for the next version of the program.
class Fingerprint
{
public:
    void bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            m_hash = (m_hash ^ p[i]) * 0x100000001B3ULL;
    }
    void text(const std::string& t)
    {
        integer(static_cast<std::int64_t>(t.size()));
        bytes(t.data(), t.size());
    }
    void integer(std::int64_t v)
    {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
        bytes(b, 8);
    }
    void number(double v)
    {
        std::int64_t bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        integer(bits);
    }
    std::uint64_t value() const { return m_hash == 0 ? 1 : m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ULL;
};
} // namespace

std::uint64_t taskDigest(const task& t)
{
    Fingerprint f;
    f.text(t.key);
    f.number(t.date);
    f.text(t.name);
    f.text(t.desc);
    f.text(t.client);
    f.text(t.teamMember);
    for (double c : {t.color.red, t.color.green, t.color.blue, t.color.alpha})
        f.number(c);
    f.number(t.due);
    f.integer(t.status);
    f.integer(t.priority);
    f.text(t.statusName);
    f.text(t.priorityName);
    f.integer(t.hidden ? 1 : 0);
    for (std::int64_t h : {t.startHour, t.startMin, t.endHour, t.endMin})
        f.integer(h);
    return f.value();
}

std::string Change::describe() const
{
    std::string text = changeKindName(kind);
    if (!title.empty())
        text += " " + quoted(title);
    return reverted ? "Undo " + text : text;
}

namespace {
struct KindNames
{
    ChangeKind kind;
    const char* name;
    const char* id;
};
constexpr KindNames kKinds[] = {
    {ChangeKind::Add, "Add", "add"},
    {ChangeKind::Edit, "Edit", "edit"},
    {ChangeKind::Clone, "Clone", "clone"},
    {ChangeKind::Close, "Close", "close"},
    {ChangeKind::Hide, "Hide", "hide"},
    {ChangeKind::Unhide, "Unhide", "unhide"},
    {ChangeKind::Delete, "Delete", "delete"},
    {ChangeKind::Move, "Move", "move"},
    {ChangeKind::Pull, "Pull from Cloud", "pull"},
    {ChangeKind::Import, "Import", "import"},
};
} // namespace

const char* changeKindName(ChangeKind kind)
{
    for (const KindNames& k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "Change";
}

const char* changeKindId(ChangeKind kind)
{
    for (const KindNames& k : kKinds)
        if (k.kind == kind)
            return k.id;
    return "edit";
}

std::optional<ChangeKind> changeKindFromId(const std::string& id)
{
    for (const KindNames& k : kKinds)
        if (id == k.id)
            return k.kind;
    return std::nullopt;
}

task fileForm(const task& held, const TaskFile& file)
{
    // The file keeps only the day of both dates, and the light colour.
    task t = held;
    t.color = file.fileColor(held.color);
    const auto& cal = platform::calendar();
    t.date = cal.startOfDay(held.date);
    t.due = cal.startOfDay(held.due);
    return t;
}

task heldForm(const task& stored, const TaskFile& file)
{
    task t = stored;
    t.color = displayedColor(stored.color, file.invertedColors);
    return t;
}

ApplyResult applyChange(TaskManager& store, const TaskFile& file, const Change& change)
{
    const std::string selectedKey = store.hasSelection() ? at(store, store.selected()).key : std::string();
    ApplyResult result;
    const bool many = change.steps.size() > 8;
    KeyIndex index(store, many);
    std::size_t done = 0;
    while (done < change.steps.size()) {
        // Many removals in a row (the undo of an import or a pull) are made at once: one at a time,
        // each would scan the lists for its task's place.
        if (many) {
            const std::size_t removed = removeRun(store, file, index, change.steps, done, &result.reason);
            if (!result.reason.empty()) {
                result.why = result.reason.text();
                break;
            }
            if (removed > 0) {
                done += removed;
                continue;
            }
        }
        if (auto why = applyStep(store, file, index, change.steps[done])) {
            result.why = why->text();
            result.reason = std::move(*why);
            break;
        }
        ++done;
    }
    if (done < change.steps.size()) {
        while (done > 0)
            applyStep(store, file, index, change.steps[--done].inverse());
    } else {
        result.applied = true;
    }
    if (selectedKey.empty())
        store.clearSelection();
    else
        store.findTask(selectedKey);
    return result;
}

namespace changes {

namespace {
// The step that removes the task at `i` of a list, remembering the task before it for the undo.
template <typename List> ChangeStep removeStep(const List& list, std::size_t i, const TaskFile& file)
{
    ChangeStep s;
    s.type = ChangeStep::Type::Remove;
    s.key = list[i].key;
    s.before = fileForm(list[i], file);
    s.anchor = i > 0 ? list[i - 1].key : std::string();
    s.position = static_cast<std::int64_t>(i);
    return s;
}

ChangeStep insertAtEnd(const TaskManager& store, const TaskFile& file, const task& t)
{
    const auto& list = store.fullList();
    ChangeStep s;
    s.type = ChangeStep::Type::Insert;
    s.key = t.key;
    s.after = fileForm(t, file);
    s.anchor = list.empty() ? std::string() : list.back().key;
    s.position = static_cast<std::int64_t>(list.size());
    return s;
}
} // namespace

Change add(task t, const TaskManager& store, const TaskFile& file)
{
    if (t.key.empty())
        t.key = platform::newUuid();
    Change c;
    c.kind = ChangeKind::Add;
    c.title = t.name;
    c.steps.push_back(insertAtEnd(store, file, t));
    return c;
}

Change edit(const TaskManager& store, const TaskFile& file, std::size_t index, const task& after, ChangeKind kind)
{
    const task& current = store.fullList()[index];
    ChangeStep s;
    s.type = ChangeStep::Type::Update;
    s.key = current.key;
    s.before = fileForm(current, file);
    task changed = after;
    changed.key = current.key;
    s.after = fileForm(changed, file);
    Change c;
    c.kind = kind;
    c.title = current.name;
    c.steps.push_back(std::move(s));
    return c;
}

Change close(const TaskManager& store, const TaskFile& file, std::size_t index)
{
    task t = store.fullList()[index];
    t.status = 1;
    t.statusName = "Closed";
    return edit(store, file, index, t, ChangeKind::Close);
}

Change setHidden(const TaskManager& store, const TaskFile& file, std::size_t index, bool hidden)
{
    task t = store.fullList()[index];
    t.hidden = hidden;
    return edit(store, file, index, t, hidden ? ChangeKind::Hide : ChangeKind::Unhide);
}

Change clone(const TaskManager& store, const TaskFile& file, std::size_t index)
{
    const task& source = store.fullList()[index];
    // The copy is made of the source as it is now: re-applied to a list where another program
    // changed or deleted the source, the clone is refused rather than made of an old version.
    Change c = edit(store, file, index, source, ChangeKind::Clone);
    task copy = source;
    copy.key = platform::newUuid();
    // The copy goes right after its source, so that it shows beside it in every view and can be
    // moved among its neighbours at once (an appended copy would sit among tasks of other days
    // until the next load sorts the list).
    ChangeStep insert = insertAtEnd(store, file, copy);
    insert.anchor = source.key;
    insert.position = static_cast<std::int64_t>(index) + 1;
    c.steps.push_back(std::move(insert));
    return c;
}

Change closeRepeating(const TaskManager& store, const TaskFile& file, std::size_t index, const std::string& rule,
                      bool keepCopy)
{
    const task& current = store.fullList()[index];
    const auto rest = recurrence::rest(rule, current.date);
    if (!rest) {
        Change c = keepCopy ? close(store, file, index) : remove(store, file, index);
        setRule(c, current.key, rule, "");
        return c;
    }
    task next = current;
    next.date = rest->start;
    next.due = recurrence::movedDue(current.date, current.due, rest->start);
    Change c = edit(store, file, index, next, keepCopy ? ChangeKind::Close : ChangeKind::Delete);
    setRule(c, current.key, rule, rest->rule);
    if (keepCopy) {
        task done = current;
        done.key = platform::newUuid();
        done.status = 1;
        done.statusName = "Closed";
        c.steps.push_back(insertAtEnd(store, file, done));
    }
    return c;
}

void setRule(Change& change, const std::string& key, const std::string& before, const std::string& after)
{
    if (before != after)
        change.rules.push_back({key, before, after});
}

Change remove(const TaskManager& store, const TaskFile& file, std::size_t index)
{
    Change c;
    c.kind = ChangeKind::Delete;
    c.title = store.fullList()[index].name;
    c.steps.push_back(removeStep(store.fullList(), index, file));
    return c;
}

std::optional<Change> move(const TaskManager& store, const TaskFile&, std::size_t index, bool up, std::string* why,
                           platform::Message* reason)
{
    const auto& list = store.fullList();
    if ((up && index == 0) || (!up && index + 1 >= list.size()))
        return std::nullopt;
    const std::size_t j = up ? index - 1 : index + 1;
    if (platform::calendar().compareDays(list[index].date, list[j].date) != 0) {
        const Message refusal = otherDayReason(list[index].name, list[j].name);
        if (why)
            *why = refusal.text();
        if (reason)
            *reason = refusal;
        return std::nullopt;
    }
    ChangeStep s;
    s.type = ChangeStep::Type::Move;
    s.key = list[index].key;
    s.anchor = list[j].key;
    s.up = up;
    Change c;
    c.kind = ChangeKind::Move;
    c.title = list[index].name;
    c.steps.push_back(std::move(s));
    return c;
}

std::vector<task> snapshot(const TaskManager& store)
{
    const auto& list = store.fullList();
    return std::vector<task>(list.begin(), list.end());
}

Change difference(ChangeKind kind, std::string title, const std::vector<task>& before, const TaskManager& store,
                  const TaskFile& file)
{
    Change c;
    c.kind = kind;
    c.title = std::move(title);
    std::unordered_map<std::string_view, const task*> earlier;
    earlier.reserve(before.size());
    for (const task& t : before)
        earlier[t.key] = &t;
    std::unordered_set<std::string_view> present;
    const auto& list = store.fullList();
    present.reserve(list.size());
    for (const task& t : list)
        present.insert(t.key);

    // Removals first, the last one first, so that undoing them puts each back after a task that
    // is already there again.
    for (std::size_t i = before.size(); i-- > 0;) {
        if (!present.count(before[i].key))
            c.steps.push_back(removeStep(before, i, file));
    }
    std::vector<ChangeStep> inserts;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto was = earlier.find(list[i].key);
        if (was == earlier.end()) {
            ChangeStep s;
            s.type = ChangeStep::Type::Insert;
            s.key = list[i].key;
            s.after = fileForm(list[i], file);
            s.anchor = i > 0 ? list[i - 1].key : std::string();
            s.position = static_cast<std::int64_t>(i);
            inserts.push_back(std::move(s));
        } else if (!(*was->second == list[i])) {
            // Only the tasks that differ are put in file form: a time of day the file does not
            // keep is no change.
            ChangeStep s;
            s.type = ChangeStep::Type::Update;
            s.key = list[i].key;
            s.before = fileForm(*was->second, file);
            s.after = fileForm(list[i], file);
            if (*s.before != *s.after)
                c.steps.push_back(std::move(s));
        }
    }
    for (ChangeStep& s : inserts)
        c.steps.push_back(std::move(s));
    return c;
}

} // namespace changes

} // namespace tamsel
