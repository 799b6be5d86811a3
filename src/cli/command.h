// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command framework of tamsel-cli: a registry of commands, one shared argument parser, the
// help texts and the dispatch of `tamsel-cli <group|command> ...`.
//
// Adding a command group
// ----------------------
// Each group lives in one file of src/cli/ (for instance src/cli/cli_contacts.cpp for "contacts")
// and fills the registry through static registration objects at namespace scope. The files are
// linked straight into the executable, so every object is constructed before main runs:
//
//     namespace {
//     using namespace tamsel::cli;
//
//     int contactsAdd(Context& ctx)
//     {
//         const std::string name = ctx.args.require("name");
//         ... do the work ...
//         ctx.out << "Added " << name << '\n';
//         return kExitOk;
//     }
//
//     const Registration group{Group{"contacts", "Clients and team members"}};
//     const Registration add{Command{
//         .group = "contacts",
//         .name = "add",
//         .summary = "Add a client or team member",
//         .options = {{"name", "TEXT", "Name of the contact"}, {"team", "", "A team member, not a client"}},
//         .run = contactsAdd,
//     }};
//     } // namespace
//
// which gives `tamsel-cli contacts add --name Ann --team` and `tamsel-cli contacts add --help`.
// A command with an empty group is a top-level command (`tamsel-cli list`).
//
// Conventions for every command:
// - Results go to `ctx.out`, messages for the user to `ctx.err`. The diagnostic log goes to standard
//   error in this program, so standard output holds only results and stays fit for scripts.
// - Bad usage (a missing or malformed option value) throws `UsageError`; a failure of the work (an
//   unknown key, an unreadable file) throws `CommandError` or returns `kExitFailure` after writing
//   its own message. The dispatcher prints "tamsel-cli <command>: <message>" for both.
// - `--file PATH` (the task list file) and `--help` are global: every command accepts them.
// - Text that is not UTF-8, in an option value or an argument, is bad usage: the command is not
//   run, so nothing it would write can make a file unreadable for the programs that read it.

#include "platform/time_point.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; ///< the work failed: unknown key, unreadable file, refused change
inline constexpr int kExitUsage = 2;   ///< the command line itself is wrong

/// The command line is wrong (unknown option, missing or malformed value, wrong number of arguments).
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The command could not do its work.
class CommandError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// One option a command accepts: `--name VALUE`, `--name=VALUE`, or a flag `--name` when `valueName`
/// is empty.
struct Option
{
    std::string name{};      ///< without the leading dashes
    std::string valueName{}; ///< shown in the help ("N", "PATH"); empty for a flag
    std::string help{};
    bool repeatable = false; ///< may be given several times; `Arguments::values` has them all
    /// The value names a file and is taken as the bytes the system gives; every other value (and
    /// every positional argument) must be UTF-8 text, since it may end up in a file or a record.
    bool path = false;
};

/// The parsed command line of one command.
class Arguments
{
public:
    /// Positional arguments in order.
    const std::vector<std::string>& positionals() const { return m_positionals; }
    /// The option (or flag) was given.
    bool has(std::string_view name) const;
    /// The value of an option, the last one when it was repeated.
    std::optional<std::string> value(std::string_view name) const;
    /// Every value of a repeated option, in order.
    std::vector<std::string> values(std::string_view name) const;
    /// The value, or a `UsageError` naming the option when it was not given.
    std::string require(std::string_view name) const;

    /// The value as a decimal integer (optional sign, nothing else), or a `UsageError`.
    std::optional<std::int64_t> intValue(std::string_view name) const;
    /// The value as a decimal number, or a `UsageError`.
    std::optional<double> doubleValue(std::string_view name) const;
    /// The value as true/false (also yes/no, 1/0), or a `UsageError`.
    std::optional<bool> boolValue(std::string_view name) const;
    /// The value as an ISO 8601 local date ("2024-01-05", midnight) or date and time
    /// ("2024-01-05T15:30", "2024-01-05 15:30:00"), in the user's time zone, or a `UsageError`.
    std::optional<TimePoint> dateValue(std::string_view name) const;
    /// The value of --view: a view number from 0 to 10 or "overdue" (10), or a `UsageError`.
    std::optional<std::int64_t> viewValue() const;

    /// Records a value (or a flag, with an empty value); used by the parser.
    void add(const std::string& name, std::string value);
    void addPositional(std::string value) { m_positionals.push_back(std::move(value)); }

private:
    std::multimap<std::string, std::string, std::less<>> m_values;
    std::vector<std::string> m_positionals;
};

/// What a command's handler works with.
struct Context
{
    const Arguments& args;
    std::ostream& out;
    std::ostream& err;
    /// The task list file: `--file PATH`, else the application's own file in the documents folder.
    /// Nothing when neither is known (no home folder).
    std::optional<std::filesystem::path> taskFile() const;
};

struct Command
{
    std::string group{}; ///< "" for a top-level command
    std::string name{};
    std::string summary{};   ///< one line, for the overview and the head of the help
    std::string arguments{}; ///< positional arguments as shown in the usage line ("KEY up|down")
    std::size_t minPositionals = 0;
    std::size_t maxPositionals = 0; ///< std::numeric_limits<std::size_t>::max() for any number
    std::vector<Option> options{};
    std::string details{}; ///< further paragraphs of help, may be empty
    std::function<int(Context&)> run{};
    /// The words the first positional argument may be, offered by the shell completions.
    std::vector<std::string> argumentWords{};
};

struct Group
{
    std::string name{};
    std::string summary{};
};

/// Registers a command or a group when constructed; see the top of this file.
class Registration
{
public:
    explicit Registration(Command command);
    explicit Registration(Group group);
};

/// The options every command accepts.
const std::vector<Option>& globalOptions();

/// Every registered group, sorted by name.
std::vector<Group> groupsByName();

/// The commands of a group ("" for the top-level ones), sorted by name.
std::vector<const Command*> commandsOf(std::string_view group);

/// Parses `args` against the command's options and the global ones. Throws `UsageError`.
Arguments parseArguments(const Command& command, const std::vector<std::string>& args);

/// The whole program: dispatches `argv[1..]` to a command and returns the exit status.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// Parses an ISO 8601 local date or date and time, as `Arguments::dateValue` does; nothing when malformed.
std::optional<TimePoint> parseIsoLocal(std::string_view text);
/// The ISO 8601 local form of an instant, "2024-01-05T15:30:00".
std::string formatIsoLocal(TimePoint t);

} // namespace tamsel::cli
