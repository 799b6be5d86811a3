// tamsel-cli export and import: the task list in iCalendar, CSV, JSON or todo.txt, out and in.
//
// Export writes the whole list (or one view, or the tasks matching a search) with the colours the
// task list file holds. Import reads and checks the whole input before it changes anything, then
// merges it into the list by key under the list's lock, as a pull does, and writes the list once:
// bad input leaves the list exactly as it was, and the write replaces the file atomically, so an
// import cut short leaves the old list or the new one.

#include "cli/command.h"
#include "cli/task_session.h"

#include "interchange/formats.h"
#include "interchange/merge.h"
#include "model/change.h"
#include "model/rule_file.h"
#include "platform/file_io.h"

#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::cli {
namespace {

using interchange::Format;

Format formatOption(const Arguments& args, const std::optional<std::string>& file, const char* fileWhat)
{
    if (auto name = args.value("format")) {
        auto format = interchange::formatFromName(*name);
        if (!format)
            throw UsageError("--format takes ics, csv, json or todotxt, not \"" + *name + "\"");
        return *format;
    }
    if (file && *file != "-") {
        if (auto format = interchange::formatFromPath(*file))
            return *format;
        throw UsageError("cannot tell the format from the name " + *file + "; give --format ics|csv|json|todotxt");
    }
    throw UsageError(std::string("give --format ics|csv|json|todotxt ") + fileWhat);
}

int exportCommand(Context& ctx)
{
    const auto output = ctx.args.value("output");
    const Format format = formatOption(ctx.args, output, "(or an --output file name ending in its extension)");
    const auto view = ctx.args.viewValue();

    TaskSession session(ctx, false);
    session.holdStoredColors();
    TaskManager& store = session.store();
    if (auto term = ctx.args.value("search"); term && !term->empty())
        store.search(*term);
    if (view)
        store.refreshTasksInView(*view);
    // Without a view, every task (hidden ones too) of the list, or of the search's matches.
    const std::vector<task>& tasks = view ? store.tasksInView : store.tasks;
    RuleFile rules;
    if (!rules.load())
        throw CommandError(rules.lastError());
    const std::string text = interchange::exportTasks(format, tasks, rules.rules());

    if (!output || *output == "-") {
        ctx.out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return kExitOk;
    }
    const platform::WriteResult written = platform::writeFileAtomically(*output, text);
    if (!written.ok)
        throw CommandError("could not write " + *output + ": " + written.error);
    ctx.out << "Exported " << tasks.size() << (tasks.size() == 1 ? " task" : " tasks") << " to " << *output << '\n';
    return kExitOk;
}

std::string describe(const interchange::MergeChange& c)
{
    using Kind = interchange::MergeChange::Kind;
    std::string line = c.kind == Kind::Added ? "add" : c.kind == Kind::Updated ? "update" : "unchanged";
    line += '\t';
    line += c.key.empty() ? "(new key)" : c.key;
    line += '\t';
    for (char ch : c.name)
        line += (ch == '\n' || ch == '\r' || ch == '\t') ? ' ' : ch;
    if (c.kind == Kind::Updated) {
        line += "\t(";
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            line += (i ? ", " : "") + c.fields[i];
        line += ')';
    }
    return line;
}

int importCommand(Context& ctx)
{
    const std::string& file = ctx.args.positionals()[0];
    const Format format = formatOption(ctx.args, file, "to read the standard input");
    const bool dryRun = ctx.args.has("dry-run");

    // The input is read before the list is locked: a slow pipe must not hold up the window.
    std::string bytes;
    try {
        bytes = file == "-" ? interchange::readImportStream(std::cin) : interchange::readImportFile(file);
    } catch (const interchange::ImportError& e) {
        throw CommandError(e.what());
    }

    TaskSession session(ctx, !dryRun);
    session.holdStoredColors(); // imported colours are the stored ones
    TaskManager& store = session.store();
    interchange::ImportResult imported;
    try {
        imported = interchange::importTasks(format, bytes, store.blankTask());
    } catch (const interchange::ImportError& e) {
        throw CommandError((file == "-" ? std::string("standard input") : file) + ": " + e.what() +
                           "; nothing was imported");
    }
    std::string().swap(bytes);
    const std::map<std::string, std::string> importedRules = interchange::takeRules(imported);
    for (const std::string& warning : imported.warnings)
        ctx.err << "tamsel-cli import: warning: " << warning << '\n';
    for (const std::string& skipped : imported.skipped)
        ctx.err << "tamsel-cli import: warning: " << skipped << '\n';
    // What could not be read is said in the summary too, so that nobody takes the run for complete.
    const std::size_t skipped = imported.skipped.size();
    const std::string passedOver = skipped == 0 ? std::string()
                                   : skipped == 1
                                       ? std::string(" (1 line passed over, as it cannot be read)")
                                       : " (" + std::to_string(skipped) + " lines passed over, as they cannot be read)";

    if (dryRun) {
        const interchange::MergeSummary plan = interchange::planMerge(store, imported);
        std::string text;
        for (const interchange::MergeChange& c : plan.changes)
            text += describe(c) + '\n';
        // "Imported 3 tasks: ..." becomes "Would import 3 tasks: ...".
        ctx.out << text << "Would import" << plan.text().substr(std::string_view("Imported").size()) << passedOver
                << '\n';
        return kExitOk;
    }
    // The merge is one change: journaled, and undone whole by `tamsel-cli undo`.
    const std::vector<task> before = changes::snapshot(store);
    const interchange::MergeSummary summary = interchange::mergeTasks(store, std::move(imported));
    Change change = changes::difference(ChangeKind::Import, "", before, store, session.file());
    applyChange(store, session.file(), change.inverse());
    if (!importedRules.empty()) {
        // A record's rule goes with its task; a task whose record has none keeps the rule it has.
        RuleFile rules;
        if (!rules.load())
            throw CommandError(rules.lastError() + "; nothing was imported");
        for (const auto& [key, rule] : importedRules)
            changes::setRule(change, key, rules.rule(key), rule);
    }
    if (!change.empty())
        session.commit(change);
    ctx.out << summary.text() << passedOver << '\n';
    return kExitOk;
}

const Registration exportRegistration{Command{
    .name = "export",
    .summary = "Write the tasks as iCalendar, CSV, JSON or todo.txt",
    .options = {{"format", "ics|csv|json|todotxt", "The format (default: from the --output file's extension)"},
                {"view", "N", "Only the tasks of view N (0 to 10, as in list); default: every task, hidden ones too"},
                {"search", "TERM", "Only tasks whose name, description, client or team member contain TERM"},
                {"output", "FILE", "Write to FILE, replacing it (default: standard output)"}},
    .details = "Colours are written as the task list file holds them. The formats: ics, one VCALENDAR of VTODOs "
               "(UID is the task's key); csv, a header row and one column per field, dates in ISO 8601 local "
               "time; json, the objects of `list --json`; todotxt, one todo.txt line per task.",
    .run = exportCommand,
}};

const Registration importRegistration{Command{
    .name = "import",
    .summary = "Merge tasks from an iCalendar, CSV, JSON or todo.txt file into the list",
    .arguments = "FILE",
    .minPositionals = 1,
    .maxPositionals = 1,
    .options = {{"format", "ics|csv|json|todotxt",
                 "The format (default: from the extension: .ics, .csv, .json, .txt); needed for -"},
                {"dry-run", "", "Print what would be added and changed, and change nothing"}},
    .details = "FILE - reads the standard input. Tasks are merged by key: a task whose key is in the list "
               "overwrites that task, every other one is added (with a new key when it has none), and nothing "
               "is deleted. The whole input is checked first; an error names the line or record and leaves the "
               "list as it was.",
    .run = importCommand,
}};

} // namespace
} // namespace tamsel::cli
