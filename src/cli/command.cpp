// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command.h"

#include "interchange/task_fields.h"
#include "model/natural_date.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/services.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace tamsel::cli {

namespace {

// Keeps the registry of commands and groups, prints help from it, parses arguments against a
// command's declared options and runs the command. Registration objects fill the one shared
// registry. runCommandLine then reads the options before the command, looks the command up, has
// parseArguments turn the rest into Arguments and calls the command's run with a Context. Values
// stay text until a command asks for a typed one; a malformed one raises UsageError, which
// runCommandLine turns into a message and the usage exit code. Registration has to be finished
// before lookups, because these hand out pointers into the registry's vectors.
constexpr const char* kProgram = "tamsel-cli";

// Commands and groups are tied together only by text: a command's group has to equal a Group's
// name. Dispatch looks for the group first, so a command whose group was not registered cannot be
// run.
struct Registry
{
    std::vector<Command> commands;
    std::vector<Group> groups;
};

// A function-local static, so registration objects in any file may use it during static
// initialisation.
Registry& registry()
{
    static Registry r;
    return r;
}

// An empty group means a top-level command. If two commands share group and name, the one
// registered first is found. The pointer goes stale if another command is registered later, as the
// vector may reallocate.
const Command* findCommand(std::string_view group, std::string_view name)
{
    for (const Command& c : registry().commands)
        if (c.group == group && c.name == name)
            return &c;
    return nullptr;
}

const Group* findGroup(std::string_view name)
{
    for (const Group& g : registry().groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

// Gives "contacts add" for a grouped command and plain "list" for a top-level one, so messages
// repeat what the user has to type.
std::string fullName(const Command& c)
{
    return c.group.empty() ? c.name : c.group + " " + c.name;
}

// Returns null when the name is absent, which lets parseArguments try the command's own options
// and then the global ones.
const Option* findOption(const std::vector<Option>& options, std::string_view name)
{
    for (const Option& o : options)
        if (o.name == name)
            return &o;
    return nullptr;
}

constexpr std::size_t kHelpWidth = 100;

// Breaks a text into lines of at most `width` characters at spaces (a longer word stays whole).
std::vector<std::string> wrap(std::string_view text, std::size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    // Takes one word per round. Two spaces in a row give an empty word, which is skipped below, so
    // runs of spaces collapse to one.
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        // The 1 is the space that would join the word on. With width 10, "aaaa bbb" (8) and "cc"
        // (2) make 11, so "cc" starts a new line. An empty line accepts a word of any length.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is cleared before it is filled
            // again.
            line.clear();
        }
        if (!word.empty())
            line += (line.empty() ? "" : " ") + std::string(word);
        pos = end + 1;
    }
    // Even an empty text yields one (empty) line, which printColumns relies on when it calls
    // front().
    if (!line.empty() || lines.empty())
        lines.push_back(std::move(line));
    return lines;
}

// Writes a paragraph text, wrapping its long lines; lines that start with a space (examples,
// commands) are left as they are.
void printParagraphs(std::ostream& out, std::string_view text)
{
    std::size_t pos = 0;
    // The test is <= so that a text ending in a newline still yields its last, empty line. An
    // empty text therefore prints one blank line, and callers check for empty details first.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // The length test has to come first: it lets empty lines through before front() is called,
        // which is undefined on an empty view.
        if (line.size() <= kHelpWidth || line.front() == ' ')
            out << line << '\n';
        else
            for (const std::string& part : wrap(line, kHelpWidth))
                out << part << '\n';
        if (end == text.size())
            break;
        pos = end + 1;
    }
}

void printColumns(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::size_t width = 0;
    for (const auto& [left, right] : rows)
        width = std::max(width, left.size());
    // Two leading spaces, the widest left cell and a gap of three: the column where the right-hand
    // texts start and where their continuation lines are aligned.
    const std::size_t indent = 2 + width + 3;
    for (const auto& [left, right] : rows) {
        out << "  " << left;
        if (!right.empty()) {
            // The text gets what is left of the help width, but never less than 30. A widest label
            // of 20 gives indent 25 and 75 for the text; from indent 70 on, the text keeps 30 and
            // lines may run past the help width.
            const auto parts = wrap(right, indent + 30 < kHelpWidth ? kHelpWidth - indent : 30);
            // Padding is written only when there is a right-hand text, so rows without one have no
            // trailing spaces.
            out << std::string(width - left.size() + 3, ' ') << parts.front();
            for (std::size_t i = 1; i < parts.size(); ++i)
                out << '\n' << std::string(indent, ' ') << parts[i];
        }
        out << '\n';
    }
}

// Builds the left cell of a help row: "--file PATH" for an option with a value, "--help" for a
// flag, and a closing " ..." when it may be repeated.
std::string optionLabel(const Option& o)
{
    std::string label = "--" + o.name;
    if (!o.valueName.empty())
        label += " " + o.valueName;
    if (o.repeatable)
        label += " ...";
    return label;
}

/// "tamsel-cli contacts add [options] NAME"
std::string usageLine(const Command& c)
{
    std::string line = std::string(kProgram) + ' ' + fullName(c);
    if (!c.options.empty())
        line += " [options]";
    if (!c.arguments.empty())
        line += ' ' + c.arguments;
    return line;
}

// Drops one final newline, which printParagraphs would otherwise show as an extra blank line. The
// result is a view into the command's details and is valid only as long as the command is.
std::string_view trimmedDetails(const Command& c)
{
    std::string_view details = c.details;
    if (!details.empty() && details.back() == '\n')
        details.remove_suffix(1);
    return details;
}

void printCommandHelp(std::ostream& out, const Command& c)
{
    out << "Usage: " << usageLine(c) << "\n\n" << c.summary << "\n";
    if (!c.details.empty()) {
        out << '\n';
        printParagraphs(out, trimmedDetails(c));
    }
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Option& o : c.options)
        rows.emplace_back(optionLabel(o), o.help);
    // The global options follow the command's own in the same table, so both share one column
    // width and the table is never empty.
    for (const Option& o : globalOptions())
        rows.emplace_back(optionLabel(o), o.help);
    out << "\nOptions:\n";
    printColumns(out, rows);
}

void printGroupHelp(std::ostream& out, const Group& g)
{
    out << "Usage: " << kProgram << ' ' << g.name << " <command> [options]\n\n" << g.summary << "\n\nCommands:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Command* c : commandsOf(g.name))
        rows.emplace_back(c->name, c->summary);
    printColumns(out, rows);
    out << "\nRun '" << kProgram << ' ' << g.name << " <command> --help' for the options of a command.\n";
}

// The parts of the overview after the command list. They are also the sections of the manual
// page, which is made from this help at build time.
constexpr const char* kExitStatusHelp = R"(Exit status:
  0   Success
  1   The work failed: an unknown key, a task already closed, a file that cannot be read or written,
      a message the SMS gateway refused
  2   The command line is wrong: an unknown command or option, a missing or malformed value
)";

// The overview writes these section texts out unwrapped, so their line breaks and column alignment
// have to be kept by hand.
constexpr const char* kFilesHelp = R"(Files:
  ~/Documents/tamsellist.txt                The task list (in the folder of 'xdg-user-dir DOCUMENTS')
  $XDG_CONFIG_HOME/tamsel/settings.json     The settings ('tamsel-cli config list --all' lists them)
  $XDG_DATA_HOME/tamsel/contacts.sqlite     The clients and team members
  $XDG_DATA_HOME/tamsel/cloud.sqlite        The local cloud database
)";

constexpr const char* kEnvironmentHelp = R"(Environment:
  TAMSEL_TWILIO_SECRET    The Twilio auth token where no keyring runs (schedule send)
  TAMSEL_CALDAV_PASSWORD  The CalDAV password where no keyring runs (cloud push, pull, sign-in)
  TAMSEL_TRACE            When 1, trace output goes to standard error
  XDG_CONFIG_HOME         Where the settings folder is (default ~/.config)
  XDG_DATA_HOME           Where the data folder is (default ~/.local/share)
  HOME                    The home folder, the base of the defaults above
)";

constexpr const char* kExamplesHelp = R"(Examples:
  $ tamsel-cli list --view 6 --search acme --json
  $ tamsel-cli add --name "Call back" --date 2024-01-05 --client Acme
  $ tamsel-cli config set twilioSID AC0123456789
  $ tamsel-cli secret set twilio-auth-token < token.txt
  $ tamsel-cli schedule send --all-clients --from 2024-01-08 --to 2024-01-12
)";

// Declared ahead because printOverview calls it, while its definition comes further down.
void printReference(std::ostream& out);

// `withReference` puts every command's own help between the command list and the closing
// sections: the full reference that the manual page is made from.
void printOverview(std::ostream& out, bool withReference = false)
{
    out << "Usage: " << kProgram << " [--file PATH] <command> [options]\n"
        << "   or: " << kProgram << " <group> <command> [options]\n\n"
        << "Works on Tamsel's task list (and its other data) from scripts and cron.\n\nCommands:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Command* c : commandsOf(""))
        rows.emplace_back(c->name, c->summary);
    const std::vector<Group> groups = groupsByName();
    for (const Group& g : groups)
        rows.emplace_back(g.name + " ...", g.summary);
    // "help" is handled inside runCommandLine and is not in the registry, so its row is added by
    // hand. The same goes for --version below.
    rows.emplace_back("help [COMMAND]", "Show the help of a command ('help --all': of every command)");
    printColumns(out, rows);
    out << "\nGlobal options:\n";
    std::vector<std::pair<std::string, std::string>> globals;
    for (const Option& o : globalOptions())
        globals.emplace_back(optionLabel(o), o.help);
    globals.emplace_back("--version", "Show the version (before any command)");
    printColumns(out, globals);
    if (withReference)
        printReference(out);
    // Each section text ends with its own newline, so the single newline between two of them makes
    // one blank line.
    out << '\n' << kExitStatusHelp << '\n' << kFilesHelp << '\n' << kEnvironmentHelp << '\n' << kExamplesHelp;
    if (!withReference)
        out << "\nRun '" << kProgram << " <command> --help' for the options of a command.\n";
}

// Every command's help under a heading of its own (its usage line): the top-level commands, then
// each group's. The global options are left out here; the overview lists them once.
void printReference(std::ostream& out)
{
    std::vector<const Command*> all = commandsOf("");
    const std::vector<Group> groups = groupsByName();
    for (const Group& g : groups)
        for (const Command* c : commandsOf(g.name))
            all.push_back(c);
    for (const Command* c : all) {
        out << '\n' << usageLine(*c) << ":\n  " << c->summary << '\n';
        if (!c->details.empty())
            printParagraphs(out, trimmedDetails(*c));
        // A command without options gets no table; its usage line also leaves out "[options]".
        if (c->options.empty())
            continue;
        out << '\n';
        std::vector<std::pair<std::string, std::string>> rows;
        for (const Option& o : c->options)
            rows.emplace_back(optionLabel(o), o.help);
        printColumns(out, rows);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Arguments

bool Arguments::has(std::string_view name) const
{
    return m_values.find(name) != m_values.end();
}

// Gives the last value stored under the name, or nothing if the option was not given. A flag
// yields an empty string, which is not the same as nothing.
std::optional<std::string> Arguments::value(std::string_view name) const
{
    auto [first, last] = m_values.equal_range(name);
    if (first == last)
        return std::nullopt;
    // The range is half-open, so its last entry sits just before `last`. The check above makes
    // sure there is one to step back to.
    return std::prev(last)->second;
}

std::vector<std::string> Arguments::values(std::string_view name) const
{
    std::vector<std::string> list;
    auto [first, last] = m_values.equal_range(name);
    for (auto it = first; it != last; ++it)
        list.push_back(it->second);
    return list;
}

// For options a command cannot do without. A command can call this without catching anything:
// runCommandLine reports the UsageError. An empty value counts as given.
std::string Arguments::require(std::string_view name) const
{
    auto v = value(name);
    if (!v)
        throw UsageError("missing option --" + std::string(name));
    return *v;
}

std::optional<std::int64_t> Arguments::intValue(std::string_view name) const
{
    auto v = value(name);
    if (!v)
        return std::nullopt;
    std::string_view text = *v;
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over by hand.
    std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    std::int64_t result = 0;
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), result);
    // Rejects an empty text or a lone "+", an overflow (reported in ec) and trailing characters,
    // as in "12x". The last test catches "+-5", which would otherwise be read as -5 once the plus
    // is skipped.
    if (text.size() == start || ec != std::errc() || end != text.data() + text.size() ||
        (start == 1 && text.size() > 1 && text[1] == '-'))
        throw UsageError("--" + std::string(name) + " needs a whole number, not \"" + *v + "\"");
    return result;
}

std::optional<double> Arguments::doubleValue(std::string_view name) const
{
    auto v = value(name);
    if (!v)
        return std::nullopt;
    double result = 0;
    // from_chars ignores the locale, so the decimal sign is a point everywhere: "1.5" is read
    // whole, while "1,5" stops at the comma and is rejected below. A leading plus is rejected too.
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), result);
    if (v->empty() || ec != std::errc() || end != v->data() + v->size())
        throw UsageError("--" + std::string(name) + " needs a number, not \"" + *v + "\"");
    return result;
}

std::optional<bool> Arguments::boolValue(std::string_view name) const
{
    auto v = value(name);
    if (!v)
        return std::nullopt;
    // The match is exact and case-sensitive: "True" or "on" ends in the UsageError below.
    if (*v == "true" || *v == "yes" || *v == "1")
        return true;
    if (*v == "false" || *v == "no" || *v == "0")
        return false;
    throw UsageError("--" + std::string(name) + " needs true or false, not \"" + *v + "\"");
}

std::optional<TimePoint> Arguments::dateValue(std::string_view name) const
{
    auto v = value(name);
    if (!v)
        return std::nullopt;
    // The fixed ISO form is tried first; only a text it does not accept is read as a phrase.
    if (auto t = parseIsoLocal(*v))
        return t;
    const auto& cal = platform::calendar();
    // The time is read once and used for both parsing the phrase and resolving it, so "tomorrow"
    // cannot shift if midnight passes between the two calls.
    const TimePoint now = platform::now();
    if (auto phrase = parseDatePhrase(*v, now, cal))
        return phraseInstant(*phrase, now, cal);
    throw UsageError("--" + std::string(name) +
                     " needs a date as YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS] or a phrase such as today, tomorrow 9:30, "
                     "fri, next mon, in 3 days, +2w or " +
                     cal.shortDate(now) + ", not \"" + *v + "\"");
}

std::optional<std::int64_t> Arguments::viewValue() const
{
    auto v = value("view");
    if (!v)
        return std::nullopt;
    if (*v == "overdue")
        return TaskManager::kOverdueView;
    // "overdue" and the number kOverdueView select the same view, since that constant is also the
    // upper bound accepted here.
    std::int64_t n = -1;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc() || end != v->data() + v->size() || n < 0 || n > TaskManager::kOverdueView)
        throw UsageError("--view needs a view number from 0 to 10 or overdue, not \"" + *v + "\"");
    return n;
}

void Arguments::add(const std::string& name, std::string value)
{
    m_values.emplace(name, std::move(value));
}

std::optional<std::filesystem::path> Context::taskFile() const
{
    // An explicit --file wins over the default location.
    if (auto file = args.value("file"))
        return std::filesystem::path(*file);
    return TaskFile::defaultPath();
}

// ---------------------------------------------------------------------------------------------
// Registration

Registration::Registration(Command command)
{
    // Runs during static initialisation for global registration objects, whose order across source
    // files is not fixed. That is why the listing functions sort by name.
    registry().commands.push_back(std::move(command));
}

Registration::Registration(Group group)
{
    registry().groups.push_back(std::move(group));
}

std::vector<Group> groupsByName()
{
    // Sorts a copy, leaving the registry in registration order.
    std::vector<Group> groups = registry().groups;
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.name < b.name; });
    return groups;
}

std::vector<const Command*> commandsOf(std::string_view group)
{
    std::vector<const Command*> list;
    for (const Command& c : registry().commands)
        if (c.group == group)
            list.push_back(&c);
    std::stable_sort(list.begin(), list.end(), [](const Command* a, const Command* b) { return a->name < b->name; });
    return list;
}

const std::vector<Option>& globalOptions()
{
    // Being static, the table outlives every call, so a pointer from findOption into it stays
    // valid. "help" has no value name, which makes the parser treat it as a flag.
    static const std::vector<Option> options = {
        {"file", "PATH", "The task list file (default: tamsellist.txt in your documents folder)", false, true},
        {"help", "", "Show this help"},
    };
    return options;
}

// ---------------------------------------------------------------------------------------------
// Parsing

Arguments parseArguments(const Command& command, const std::vector<std::string>& args)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A negative number ("-5") is an argument, never an option.
        const bool negativeNumber = arg.size() >= 2 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
        // An empty argument and a lone "-" are too short to be options and count as positional.
        // After "--" everything does, even a second "--".
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 1, "-") != 0 || negativeNumber) {
            if (!platform::isValidUtf8(arg))
                throw UsageError("argument " + std::to_string(parsed.positionals().size() + 1) + " is not UTF-8 text");
            parsed.addPositional(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Stored under the long name, so later code has to test for "help" only.
        if (arg == "-h") {
            parsed.add("help", "");
            continue;
        }
        if (arg.compare(0, 2, "--") != 0)
            throw UsageError("unknown option " + arg);
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Splits at the first "=", so "--name=a=b" gives the value "a=b". "--name=" gives an empty
        // value that still counts as given, and the next argument is not consumed.
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // The command's own options come first, so its declaration wins if it uses the name of a
        // global option.
        const Option* option = findOption(command.options, name);
        if (!option)
            option = findOption(globalOptions(), name);
        if (!option)
            throw UsageError("unknown option --" + name);
        if (!option->repeatable && parsed.has(name))
            throw UsageError("--" + name + " given more than once");
        if (option->valueName.empty()) {
            if (inlineValue)
                throw UsageError("--" + name + " takes no value");
            parsed.add(name, "");
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size())
                throw UsageError("--" + name + " needs a value (" + option->valueName + ")");
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with a dash. Advancing i keeps it from being parsed again.
            inlineValue = args[++i];
        }
        // File names may be arbitrary bytes on Linux, so values of path options are passed on
        // unchecked.
        if (!option->path && !platform::isValidUtf8(*inlineValue))
            throw UsageError("the value of --" + name + " is not UTF-8 text");
        parsed.add(name, std::move(*inlineValue));
    }
    if (parsed.has("help"))
        return parsed; // the help needs no valid arguments
    const auto count = parsed.positionals().size();
    if (count < command.minPositionals || count > command.maxPositionals) {
        // A command that takes no arguments has no pattern to show, so the first stray argument is
        // quoted instead.
        if (count > command.maxPositionals && command.maxPositionals == 0)
            throw UsageError("unexpected argument \"" + parsed.positionals().front() + "\"");
        if (count > command.maxPositionals)
            throw UsageError("too many arguments (expected " + command.arguments + ")");
        throw UsageError("missing argument (expected " + command.arguments + ")");
    }
    return parsed;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

int runCommandLine(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err)
{
    // Global options may stand before the command: `tamsel-cli --file list.txt list`.
    std::vector<std::string> leading;
    // Shared by all the stages below: it always points at the next argument not yet consumed.
    std::size_t i = 0;
    bool wantHelp = false;
    for (; i < argsIn.size(); ++i) {
        const std::string& a = argsIn[i];
        if (a == "--help" || a == "-h") {
            // Only noted, as what to print depends on what follows: the overview if nothing does,
            // the group's help if a group name stands alone.
            wantHelp = true;
        } else if (a == "--version") {
            out << kProgram << ' ' << TAMSEL_VERSION << '\n';
            return kExitOk;
        } else if (a == "--file") {
            if (i + 1 >= argsIn.size()) {
                err << kProgram << ": --file needs a value (PATH)\n";
                return kExitUsage;
            }
            // Kept as typed and later put before the command's own arguments, so parseArguments
            // applies the same checks. "--file a list --file b" is thus refused as given more than
            // once.
            leading.push_back(a);
            leading.push_back(argsIn[++i]);
        } else if (a.rfind("--file=", 0) == 0) {
            leading.push_back(a);
        } else if (a.rfind("-", 0) == 0 && a != "-") {
            err << kProgram << ": unknown option " << a << "\nRun '" << kProgram << " --help' for usage.\n";
            return kExitUsage;
        } else {
            break;
        }
    }
    // No command was named. Requested help goes to standard output with success; otherwise the
    // same overview goes to the error stream as a usage error.
    if (i >= argsIn.size()) {
        if (wantHelp) {
            printOverview(out);
            return kExitOk;
        }
        printOverview(err);
        return kExitUsage;
    }

    std::string first = argsIn[i++];
    // Tested before the registry is searched, so a registered top-level command called "help"
    // would never be reached.
    if (first == "help") {
        if (i >= argsIn.size()) {
            printOverview(out);
            return kExitOk;
        }
        if (argsIn[i] == "--all" && i + 1 == argsIn.size()) {
            printOverview(out, true);
            return kExitOk;
        }
        std::string name = argsIn[i++];
        // Two words are looked up only as group and command. A single word is tried as a top-level
        // command, then as a group.
        if (i < argsIn.size()) {
            if (const Command* c = findCommand(name, argsIn[i])) {
                printCommandHelp(out, *c);
                return kExitOk;
            }
        } else if (const Command* c = findCommand("", name)) {
            printCommandHelp(out, *c);
            return kExitOk;
        } else if (const Group* g = findGroup(name)) {
            printGroupHelp(out, *g);
            return kExitOk;
        }
        err << kProgram << ": no such command \"" << name << (i < argsIn.size() ? " " + argsIn[i] : "") << "\"\n";
        return kExitUsage;
    }

    // A top-level command takes precedence over a group of the same name.
    const Command* command = findCommand("", first);
    if (!command) {
        const Group* group = findGroup(first);
        if (!group) {
            err << kProgram << ": unknown command \"" << first << "\"\nRun '" << kProgram
                << " --help' for the list of commands.\n";
            return kExitUsage;
        }
        if (i >= argsIn.size() || argsIn[i] == "--help" || argsIn[i] == "-h") {
            // "contacts --help" is a request and succeeds on `out`; a bare "contacts" is an
            // incomplete command line, so the same text goes to `err` with the usage code.
            bool asked = wantHelp || i < argsIn.size();
            printGroupHelp(asked ? out : err, *group);
            return asked ? kExitOk : kExitUsage;
        }
        command = findCommand(group->name, argsIn[i]);
        if (!command) {
            err << kProgram << ' ' << group->name << ": unknown command \"" << argsIn[i] << "\"\nRun '" << kProgram
                << ' ' << group->name << " --help' for its commands.\n";
            return kExitUsage;
        }
        // Steps over the command's name within the group, so that `rest` starts at its own
        // arguments.
        ++i;
    }

    std::vector<std::string> rest = leading;
    rest.insert(rest.end(), argsIn.begin() + static_cast<std::ptrdiff_t>(i), argsIn.end());
    // Built outside the try block because the handlers need it for their messages.
    const std::string name = fullName(*command);
    try {
        Arguments parsed = parseArguments(*command, rest);
        if (wantHelp || parsed.has("help")) {
            printCommandHelp(out, *command);
            return kExitOk;
        }
        Context ctx{parsed, out, err};
        // The command's return value becomes the exit code. A UsageError thrown while it runs, for
        // example by a typed getter, is handled like one from parsing.
        return command->run(ctx);
    } catch (const UsageError& e) {
        err << kProgram << ' ' << name << ": " << e.what() << "\nRun '" << kProgram << ' ' << name
            << " --help' for usage.\n";
        return kExitUsage;
    } catch (const CommandError& e) {
        err << kProgram << ' ' << name << ": " << e.what() << '\n';
        return kExitFailure;
    } catch (const std::exception& e) {
        err << kProgram << ' ' << name << ": " << e.what() << '\n';
        return kExitFailure;
    }
}

// ---------------------------------------------------------------------------------------------
// Dates (the ISO 8601 forms the interchange formats use)

std::optional<TimePoint> parseIsoLocal(std::string_view text)
{
    return interchange::parseIsoLocal(text);
}

std::string formatIsoLocal(TimePoint t)
{
    return interchange::formatIsoLocal(t);
}

} // namespace tamsel::cli
