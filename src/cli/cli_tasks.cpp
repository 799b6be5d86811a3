// The task commands of tamsel-cli: list, add, edit, hide, unhide, close, clone, delete, move, share.
//
// Every command works like the main window: it reads the task list file into the empty store and
// sorts it by start date, as the window does when it starts, then builds the change as a command
// (model/change.h) and commits it: applied by key, written through the task file class and added to
// the journal that `tamsel-cli undo` and the window's history read.
// The lock beside the file is held from before the read until after the write, so the window (or
// another tamsel-cli) cannot slip a change in between. A file that exists but cannot be read stops
// the command before anything is changed or written.

#include "cli/command.h"
#include "cli/row_change.h"
#include "cli/task_session.h"

#include "cli/cli_cloud.h"
#include "cloud/cloud_sync.h"
#include "interchange/json_format.h"
#include "model/change.h"
#include "model/display_color.h"
#include "model/list_filter.h"
#include "model/natural_date.h"
#include "model/recurrence.h"
#include "model/rule_file.h"
#include "model/task_columns.h"
#include "model/task_manager.h"
#include "platform/main_thread.h"
#include "platform/secret_service_store.h"
#include "platform/services.h"

#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

namespace tamsel::cli {
namespace {

// ---------------------------------------------------------------------------------------------
// Reading option values

std::optional<Color> parseColor(std::string_view text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (!text.empty() && text[0] == '#') {
        if (text.size() != 7 && text.size() != 9)
            return std::nullopt;
        double c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            const int hi = hex(text[1 + i * 2]), lo = hex(text[2 + i * 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            c[i] = (hi * 16 + lo) / 255.0;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    double c[4] = {0, 0, 0, 1};
    std::size_t count = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = text.find(',', pos);
        const std::string_view part = text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos);
        if (count == 4 || part.empty())
            return std::nullopt;
        double v = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        if (ec != std::errc() || end != part.data() + part.size() || !(v >= 0.0 && v <= 1.0))
            return std::nullopt;
        c[count++] = v;
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    if (count < 3)
        return std::nullopt;
    return Color{c[0], c[1], c[2], c[3]};
}

struct ClockTime
{
    std::int64_t hour = 0;
    std::int64_t minute = 0;
};

std::optional<ClockTime> parseClockTime(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() - colon - 1 != 2)
        return std::nullopt;
    ClockTime t;
    auto [e1, ec1] = std::from_chars(text.data(), text.data() + colon, t.hour);
    auto [e2, ec2] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), t.minute);
    if (ec1 != std::errc() || ec2 != std::errc() || e1 != text.data() + colon || e2 != text.data() + text.size() ||
        t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59)
        return std::nullopt;
    return t;
}

std::optional<ClockTime> clockOption(const Arguments& args, std::string_view name)
{
    auto v = args.value(name);
    if (!v)
        return std::nullopt;
    auto t = parseClockTime(*v);
    if (!t)
        throw UsageError("--" + std::string(name) + " needs a time of day as HH:MM (00:00 to 23:59), not \"" + *v +
                         "\"");
    return t;
}

std::optional<Color> colorOption(const Arguments& args)
{
    auto v = args.value("color");
    if (!v)
        return std::nullopt;
    auto c = parseColor(*v);
    if (!c)
        throw UsageError("--color needs #RRGGBB, #RRGGBBAA or R,G,B[,A] with components from 0 to 1, not \"" + *v +
                         "\"");
    return c;
}

/// The name the status list gives to the program's two statuses.
std::string defaultStatusName(std::int64_t status)
{
    return status == 0 ? "Open" : status == 1 ? "Closed" : "";
}

/// The name the forms' priority list gives to each priority number.
std::string defaultPriorityName(std::int64_t priority)
{
    return priority == 0 ? "Low" : priority == 1 ? "Medium" : priority == 2 ? "High" : "";
}

/// A number option that must be one of the choices the forms offer (0 to `last`). The views pick
/// tasks by their status number, so any other status would put a task in a view of another kind.
std::optional<std::int64_t> choiceOption(const Arguments& args, std::string_view name, std::int64_t last,
                                         const std::string& choices)
{
    auto v = args.intValue(name);
    if (v && (*v < 0 || *v > last))
        throw CommandError("--" + std::string(name) + " takes " + choices + ", not " + std::to_string(*v));
    return v;
}

/// The time of day a date option was given with ("2024-01-05T15:30" or "tomorrow 15:30" give 15:30), if
/// any: the task keeps its dates as days and its times apart, so the time is taken as the start or end time.
std::optional<ClockTime> timeOfDateOption(const Arguments& args, std::string_view name)
{
    auto v = args.value(name);
    if (!v || !args.dateValue(name))
        return std::nullopt;
    // YYYY-MM-DD, then 'T' or ' ', then HH:MM and perhaps :SS; dateValue has checked the form.
    if (parseIsoLocal(*v))
        return v->size() < 16 ? std::nullopt : parseClockTime(std::string_view(*v).substr(11, 5));
    if (auto phrase = parseDatePhrase(*v, platform::now(), platform::calendar()); phrase && phrase->time)
        return ClockTime{phrase->time->hour, phrase->time->minute};
    return std::nullopt;
}

// The options shared by add and edit: every field of a task but its key.
std::vector<Option> fieldOptions()
{
    return {
        {"name", "TEXT", "Name (title) of the task"},
        {"desc", "TEXT", "Description; may hold line feeds"},
        {"date", "DATE",
         "Start date: YYYY-MM-DD[THH:MM[:SS]] local time, or today, tomorrow 9:30, fri, next mon, in 3 days, +2w; "
         "a time sets the start time"},
        {"due", "DATE", "Due date, same forms; a time sets the end time"},
        {"start", "HH:MM", "Start time of day, 24-hour clock (before the time of --date)"},
        {"end", "HH:MM", "End time of day, 24-hour clock (before the time of --due)"},
        {"client", "NAME", "Client the task is for"},
        {"team-member", "NAME", "Team member assigned to the task"},
        {"status", "N", "Status number: 0 open, 1 closed"},
        {"status-name", "TEXT", "Status text shown in the table (default Open for 0, Closed for 1)"},
        {"priority", "N", "Priority number: 0 low, 1 medium, 2 high"},
        {"priority-name", "TEXT", "Priority text shown in the table (default Low, Medium or High)"},
        {"color", "COLOR", "Row colour: #RRGGBB, #RRGGBBAA or R,G,B[,A] from 0 to 1"},
        {"repeat", "RULE",
         "Repeat by an RRULE (FREQ=WEEKLY;BYDAY=MO,TH;COUNT=6) or daily, weekly, weekly:mon,thu, monthly, "
         "yearly; none to stop repeating"},
    };
}

/// The rule --repeat gives: nothing without the option, "" for none.
std::optional<std::string> repeatOption(const Arguments& args)
{
    auto v = args.value("repeat");
    if (!v)
        return std::nullopt;
    if (*v == "none" || v->empty())
        return std::string();
    std::string why;
    auto rule = recurrence::normalize(*v, &why);
    if (!rule)
        throw UsageError("--repeat: " + why);
    return rule;
}

/// The repeat rules as they are on disk now. A damaged file is an error for the commands that need
/// a task's rule.
RuleFile loadedRules()
{
    RuleFile rules;
    if (!rules.load())
        throw CommandError(rules.lastError());
    return rules;
}

/// Applies the field options to a task; hidden and key are handled by the callers.
void applyFields(const Arguments& args, task& t, const TaskFile& file)
{
    if (auto v = args.value("name"))
        t.name = *v;
    if (auto v = args.value("desc"))
        t.desc = *v;
    if (auto v = args.dateValue("date"))
        t.date = *v;
    if (auto v = args.dateValue("due"))
        t.due = *v;
    for (auto [dateName, clockName, hour, minute] : {std::tuple{"date", "start", &task::startHour, &task::startMin},
                                                     std::tuple{"due", "end", &task::endHour, &task::endMin}}) {
        auto v = clockOption(args, clockName);
        if (!v)
            v = timeOfDateOption(args, dateName);
        if (v) {
            t.*hour = v->hour;
            t.*minute = v->minute;
        }
    }
    if (auto v = args.value("client"))
        t.client = *v;
    if (auto v = args.value("team-member"))
        t.teamMember = *v;
    if (auto v = choiceOption(args, "status", 1, "0 (open) or 1 (closed)")) {
        t.status = *v;
        t.statusName = defaultStatusName(*v);
    }
    if (auto v = args.value("status-name"))
        t.statusName = *v;
    if (auto v = choiceOption(args, "priority", 2, "0 (low), 1 (medium) or 2 (high)")) {
        t.priority = *v;
        t.priorityName = defaultPriorityName(*v);
    }
    if (auto v = args.value("priority-name"))
        t.priorityName = *v;
    if (auto v = colorOption(args))
        t.color = displayedColor(*v, file.invertedColors);
    // The forms refuse a start day after the due day; the time of day plays no part.
    if (platform::calendar().compareDays(t.date, t.due) < 0)
        throw CommandError(args.has("date") ? "Select a Start Date prior to Due Date"
                                            : "Select a Due Date after Start Date");
}

// ---------------------------------------------------------------------------------------------
// Output

/// A cell on one line: tabs and line breaks (LF, CR LF, CR) become one space each.
void appendCell(std::string& out, std::string_view text)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\t' && c != '\n' && c != '\r')
            continue;
        out.append(text, from, i - from);
        out += ' ';
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        from = i + 1;
    }
    out.append(text, from);
}

// ---------------------------------------------------------------------------------------------
// Commands

int listTasks(Context& ctx)
{
    const auto view = ctx.args.viewValue().value_or(0);
    std::optional<std::pair<std::string, bool>> sort;
    if (auto v = ctx.args.value("sort")) {
        std::string column = *v;
        bool ascending = true;
        if (auto colon = column.find(':'); colon != std::string::npos) {
            const std::string direction = column.substr(colon + 1);
            column.resize(colon);
            if (direction == "desc")
                ascending = false;
            else if (direction != "asc")
                throw UsageError("--sort takes COLUMN_ID, COLUMN_ID:asc or COLUMN_ID:desc, not \"" + *v + "\"");
        }
        if (!columnPosition(column)) {
            std::string known;
            for (const char* id : kColumnIds)
                known += std::string(known.empty() ? "" : ", ") + id;
            throw UsageError("unknown column \"" + column + "\" (columns: " + known + ")");
        }
        sort.emplace(column, ascending);
    }

    // Only the rows that can be in the view are loaded; the view and the search then pick the same
    // tasks from them as from the whole list, in the same order.
    const std::string term = ctx.args.value("search").value_or("");
    bool unjudged = false;
    TaskSession session(ctx, false, commandStore(), listRowFilter(view, term, &unjudged));
    TaskManager& store = session.store();
    // When the filter judged every row it let through, those are exactly the matches.
    if (!term.empty() && unjudged)
        store.search(term);
    if (sort)
        store.sortTasks(sort->first, sort->second);
    store.refreshTasksInView(view);

    if (ctx.args.has("json")) {
        if (store.tasksInView.empty()) {
            ctx.out << "[]\n";
            return kExitOk;
        }
        const RuleFile rules = loadedRules();
        std::string text = "[\n";
        for (std::size_t i = 0; i < store.tasksInView.size(); ++i) {
            task stored = store.tasksInView[i];
            stored.color = session.storedColor(stored.color);
            interchange::appendTaskJson(text, stored, rules.rule(stored.key));
            text += i + 1 < store.tasksInView.size() ? ",\n" : "\n]\n";
            if (text.size() >= (1u << 20)) {
                ctx.out.write(text.data(), static_cast<std::streamsize>(text.size()));
                text.clear();
            }
        }
        ctx.out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return kExitOk;
    }
    // Rows are gathered in one buffer of modest size that is written whenever it fills.
    constexpr std::size_t kChunk = 1 << 20;
    std::string text;
    text.reserve(kChunk + 4096);
    for (const task& t : store.tasksInView) {
        for (std::size_t column = 0; column < kColumnIds.size(); ++column) {
            if (column > 0)
                text += '\t';
            appendCell(text, cellText(t, column));
        }
        text += '\n';
        if (text.size() >= kChunk) {
            ctx.out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    ctx.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return kExitOk;
}

/// The add form's new task: a blank one (dates now, "UnAssigned", the hours of the list's last
/// task) with the fields given.
task newTask(Context& ctx, const TaskManager& store, const TaskFile& file)
{
    task t = store.blankTask();
    t.status = 0;
    t.statusName = defaultStatusName(0);
    if (auto date = ctx.args.dateValue("date"); date && !ctx.args.has("due"))
        t.due = *date; // a task given only its start day is due that day
    applyFields(ctx.args, t, file);
    t.key = ctx.args.value("key").value_or("");
    t.hidden = ctx.args.has("hidden");
    return t;
}

/// The add by the row path (see RowChange); false when it cannot be taken, with nothing done.
bool addByRow(Context& ctx)
{
    // The row path writes the list alone; a rule goes with the whole path's commit.
    if (ctx.args.has("repeat"))
        return false;
    RowChange rows(ctx);
    const TaskManager* last = rows.usable() ? rows.lastTask() : nullptr;
    if (!last)
        return false;
    task t = newTask(ctx, *last, rows.file());
    if (!t.key.empty() && rows.mayHoldKey(t.key))
        return false;
    Change change = changes::add(std::move(t), *last, rows.file());
    // Built from the list's last task alone: its place is after all of them.
    change.steps.front().position = static_cast<std::int64_t>(rows.taskCount());
    rows.commit(change);
    ctx.out << change.steps.front().key << '\n';
    return true;
}

int addTask(Context& ctx)
{
    if (addByRow(ctx))
        return kExitOk;
    TaskSession session(ctx, true);
    TaskManager& store = session.store();
    task t = newTask(ctx, store, session.file());
    // Two tasks with one key could not be told apart: edit and delete would reach only one of them.
    if (!t.key.empty() && store.findTask(t.key) >= 0)
        throw CommandError("a task with the key " + t.key + " already exists");
    const std::optional<std::string> rule = repeatOption(ctx.args);
    Change change = changes::add(std::move(t), store, session.file());
    if (rule) {
        // A rule left behind by a task of that key that was deleted elsewhere is replaced.
        const std::string& key = change.steps.front().key;
        changes::setRule(change, key, loadedRules().rule(key), *rule);
    }
    session.commit(change);
    ctx.out << change.steps.front().key << '\n';
    return kExitOk;
}

using MakeChange = std::function<Change(const TaskManager&, const TaskFile&, std::size_t)>;

/// One change to the task the first argument names: loads the list under its lock, finds the
/// task, lets `make` build the change from it and commits that. Nothing is written when `make`
/// throws or the change is refused. `byRow`: the change concerns that task alone, so a large list
/// in the writer's form is changed by its row (see RowChange).
void changeTask(Context& ctx, const MakeChange& make, bool byRow = false)
{
    const std::string& key = ctx.args.positionals()[0];
    if (byRow && !ctx.args.has("repeat") && loadedRules().rule(key).empty()) {
        RowChange rows(ctx);
        if (const TaskManager* one = rows.taskWithKey(key)) {
            rows.commit(make(*one, rows.file(), 0));
            return;
        }
    }
    TaskSession session(ctx, true);
    const std::size_t index = session.indexOf(key);
    session.commit(make(session.store(), session.file(), index));
}

int editTask(Context& ctx)
{
    bool anything = ctx.args.has("hidden");
    for (const Option& o : fieldOptions())
        anything = anything || ctx.args.has(o.name);
    if (!anything)
        throw UsageError("nothing to change: give the fields to change as options");

    changeTask(
        ctx,
        [&ctx](const TaskManager& store, const TaskFile& file, std::size_t index) {
            task t = store.fullList()[index];
            applyFields(ctx.args, t, file);
            if (auto hidden = ctx.args.boolValue("hidden"))
                t.hidden = *hidden;
            Change change = changes::edit(store, file, index, t);
            if (auto rule = repeatOption(ctx.args))
                changes::setRule(change, t.key, loadedRules().rule(t.key), *rule);
            return change;
        },
        true);
    return kExitOk;
}

int setHidden(Context& ctx, bool hidden)
{
    changeTask(
        ctx,
        [hidden](const TaskManager& store, const TaskFile& file, std::size_t index) {
            return changes::setHidden(store, file, index, hidden);
        },
        true);
    return kExitOk;
}

int closeTask(Context& ctx)
{
    changeTask(
        ctx,
        [](const TaskManager& store, const TaskFile& file, std::size_t index) {
            // Only status 0 counts as open.
            const task& t = store.fullList()[index];
            if (t.status != 0)
                throw CommandError("Task already closed");
            // A task of a series moves on to its next occurrence and keeps a closed copy.
            if (const std::string rule = loadedRules().rule(t.key); !rule.empty())
                return changes::closeRepeating(store, file, index, rule);
            return changes::close(store, file, index);
        },
        true);
    return kExitOk;
}

int cloneTask(Context& ctx)
{
    std::string key;
    changeTask(ctx, [&key](const TaskManager& store, const TaskFile& file, std::size_t index) {
        Change change = changes::clone(store, file, index);
        key = change.steps.back().key;
        return change;
    });
    ctx.out << key << '\n';
    return kExitOk;
}

int deleteTask(Context& ctx)
{
    // The cloud copy goes too, as in the window, so that a later pull does not bring the task back.
    // Its answers are handed to this thread and run here while the command waits for them.
    auto mainThread = std::make_shared<platform::ManualMainThread>();
    platform::setMainThread(mainThread);
    if (auto keyring = std::make_shared<platform::SecretServiceStore>(); keyring->available())
        platform::setCredentialStore(keyring);

    if (cloud::chosenBackend() == cloud::kBackendCalDav) {
        // A calendar other clients share: the server is asked first, so that a task changed there
        // since the last sync is not deleted on either side.
        TaskSession session(ctx, true);
        return deleteWithCalDav(ctx, session, session.indexOf(ctx.args.positionals()[0]));
    }
    TaskManager* store = nullptr;
    std::string key;
    {
        TaskSession session(ctx, true);
        store = &session.store();
        const std::size_t index = session.indexOf(ctx.args.positionals()[0]);
        key = store->fullList()[index].key;
        const std::string rule = loadedRules().rule(key);
        if (ctx.args.has("occurrence")) {
            // Only this occurrence goes: the series moves on, and the task stays in the cloud.
            if (rule.empty())
                throw CommandError("the task does not repeat; delete it without --occurrence");
            session.commit(changes::closeRepeating(*store, session.file(), index, rule, false));
            return kExitOk;
        }
        Change change = changes::remove(*store, session.file(), index);
        changes::setRule(change, key, rule, "");
        session.commit(change);
    }
    // Only once the list is written, and with its lock released: the cloud may take its time. A task
    // that was never pushed has no record to delete, which is no failure; a cloud that could not be
    // asked, or refused the delete, is: the task may come back with the next pull.
    bool cloudDone = false, cloudOk = false;
    cloud::CloudSync sync(*store);
    sync.deleteTaskFromCloud(key, [&](bool ok) {
        cloudOk = ok;
        cloudDone = true;
    });
    mainThread->drainUntil([&cloudDone] { return cloudDone; }, 24 * 3600.0);
    const cloud::RunReport& report = sync.lastReport();
    if (!cloudOk && (report.error || report.signedOut)) {
        ctx.err << "tamsel-cli delete: the task was deleted from the task list but not from the cloud";
        if (report.error)
            ctx.err << ": " << cloud::describeError(*report.error);
        ctx.err << "; a later pull may bring it back\n";
        if (report.signedOut)
            explainCloudRun(ctx, report);
        return kExitFailure;
    }
    return kExitOk;
}

int moveTask(Context& ctx)
{
    const std::string& direction = ctx.args.positionals()[1];
    if (direction != "up" && direction != "down")
        throw UsageError("move takes up or down, not \"" + direction + "\"");
    TaskSession session(ctx, true);
    const std::size_t index = session.indexOf(ctx.args.positionals()[0]);
    std::string why;
    auto change = changes::move(session.store(), session.file(), index, direction == "up", &why);
    if (!why.empty())
        throw CommandError("cannot move: " + why);
    // A task already first (up) or last (down) stays where it is; the list is written unchanged.
    if (change)
        session.commit(*change);
    else
        session.commit(Change{});
    return kExitOk;
}

int shareTask(Context& ctx)
{
    TaskSession session(ctx, false);
    session.select(ctx.args.positionals()[0]);
    RuleFile rules;
    rules.load();
    ctx.out << session.store().taskMessage(rules.rule(ctx.args.positionals()[0]));
    return kExitOk;
}

std::vector<Option> addOptions()
{
    std::vector<Option> options = fieldOptions();
    options.push_back({"hidden", "", "Add the task hidden"});
    options.push_back({"key", "KEY", "Key of the new task, not in use by another (default: a new UUID)"});
    return options;
}

std::vector<Option> editOptions()
{
    std::vector<Option> options = fieldOptions();
    options.push_back({"hidden", "true|false", "Hide or unhide the task"});
    return options;
}

const std::string kKeyDetails = "KEY is the task's key, as `tamsel-cli list` shows it in its last column.";

const Registration listCommand{Command{
    .name = "list",
    .summary = "Print the tasks of a view, one per line, or as JSON",
    .options = {{"view", "N",
                 "View 0 to 10 (default 0): 0 all visible, 1 open, 2 closed, 3 hidden, 4 hidden "
                 "open, 5 hidden closed, 6 everything, 7 all open, 8 all closed, 9 due today, "
                 "10 or overdue: open tasks due before today"},
                {"search", "TERM",
                 "Only tasks whose name, description, client or team member contain TERM, "
                 "ignoring case"},
                {"sort", "COLUMN_ID[:desc]",
                 "Order by a column (DateCellID, StartTimeID, EndTimeID, NameCellID, "
                 "ClientCellID, TeamMemberCellID, DescCellID, StatusCellID, "
                 "PriorityCellID, DueCellID, KeyCellID)"},
                {"json", "", "Print a JSON array of the tasks with all their fields"}},
    .details = "Without --json each line holds the table's eleven cells, separated by tabs: start date, start "
               "time, end time, name, client, team member, description (first line), status, priority, due date "
               "and key. Tasks come in the stored order (by start date), or in the order of --sort.",
    .run = listTasks,
}};

const Registration addCommand{Command{
    .name = "add",
    .summary = "Add a task and print its key",
    .options = addOptions(),
    .details = "Fields not given take the values of a new task in the add form: start and due date now (a task "
               "given only --date is due that day), client and team member UnAssigned, status 0 Open, the times "
               "of the task added or edited last, a white row.",
    .run = addTask,
}};

/// A command on one task, `tamsel-cli NAME KEY`; `details`, when given, follows the sentence that
/// says what KEY is.
Command keyCommand(std::string name, std::string summary, std::function<int(Context&)> run, std::string details = {},
                   std::vector<Option> options = {})
{
    return Command{
        .name = std::move(name),
        .summary = std::move(summary),
        .arguments = "KEY",
        .minPositionals = 1,
        .maxPositionals = 1,
        .options = std::move(options),
        .details = details.empty() ? kKeyDetails : kKeyDetails + " " + details,
        .run = std::move(run),
    };
}

/// The key command with a second argument after the key, up or down.
Command withDirection(Command command)
{
    command.arguments += " up|down";
    command.minPositionals = command.maxPositionals = 2;
    return command;
}

const Registration editCommand{
    keyCommand("edit", "Change fields of a task", editTask, "Fields not given keep their values.", editOptions())};
const Registration hideCommand{
    keyCommand("hide", "Hide a task from the ordinary views", [](Context& ctx) { return setHidden(ctx, true); })};
const Registration unhideCommand{
    keyCommand("unhide", "Show a hidden task again", [](Context& ctx) { return setHidden(ctx, false); })};
const Registration closeCommand{keyCommand("close", "Mark a task closed", closeTask,
                                           "A task that is not open is refused with \"Task already closed\".")};
const Registration cloneCommand{keyCommand("clone", "Add a copy of a task and print the copy's key", cloneTask)};
const Registration deleteCommand{
    keyCommand("delete", "Delete a task, here and in the cloud copy", deleteTask,
               "The task's records in the cloud database the settings choose are deleted as well, once the "
               "cloud is set up. The exit status is 1 when the cloud could not be asked or refused the "
               "delete; the task is then gone from the task list all the same. A repeating task goes with its "
               "whole series; --occurrence skips only the occurrence it stands at and moves the series on.",
               {{"occurrence", "", "Of a repeating task, delete only this occurrence"}})};
const Registration moveCommand{
    withDirection(keyCommand("move", "Move a task one place up or down in the stored order", moveTask,
                             "The order is that of `tamsel-cli list --view 6`; a task "
                             "already first (up) or last (down) stays where it is. Every load puts the "
                             "tasks in start-date order, so a task only trades places with a neighbour "
                             "that starts on the same day; any other move is refused."))};
const Registration shareCommand{keyCommand("share", "Print the share text of a task", shareTask)};

} // namespace
} // namespace tamsel::cli
