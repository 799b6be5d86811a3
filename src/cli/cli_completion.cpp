// SPDX-License-Identifier: GPL-3.0-or-later
// tamsel-cli completion bash|zsh|fish: shell completion scripts made from the command table, so that
// a new command or option completes as soon as it is registered.
//
// The three scripts share one walk over the words typed so far. The "key" names what is being
// completed: "." before any command, a group's name before its command, a command's full name
// ("list", "contacts add") after it, or "help". Options that take a value make the walk skip the
// next word, and the walk counts the command's positional arguments. The tables below are what each
// script looks the key up in:
// - the words offered at "." and at a group (commands, with their summaries),
// - each key's options, with their help,
// - what an option's value or a positional argument may be: a file, or one of a closed set of
//   values ("key|--option" or "key|#N" for the Nth argument, from 0), each with a description.
// Files are offered where an option's value or an argument is named PATH or FILE; the closed sets
// come from the value names written as "a|b|c" and the few sets below that have a name of their own.

#include "cli/command.h"

#include "model/task_columns.h"

#include <map>
#include <ostream>
#include <sstream>

namespace tamsel::cli {
namespace {

constexpr const char* kTopKey = ".";

/// A word that may be offered, with its one-line description.
struct Candidate
{
    std::string word;
    std::string help;
};

using Candidates = std::vector<Candidate>;

struct CompletionTable
{
    std::map<std::string, Candidates> words;                ///< commands and groups, at "." and at each group
    std::map<std::string, Candidates> options;              ///< by key
    std::map<std::string, std::vector<std::string>> valued; ///< options that take a value, by key
    /// Where a file is given: "key|--option" or "key|#N".
    std::vector<std::string> files;
    /// The closed sets of values, by "key|--option" or "key|#N".
    std::map<std::string, Candidates> choices;
    std::vector<std::string> groups;
};

/// The views of `list --view` and `export --view`, by number.
const Candidates& viewChoices()
{
    static const Candidates views = {
        {"0", "all visible tasks"},
        {"1", "open"},
        {"2", "closed"},
        {"3", "hidden"},
        {"4", "hidden open"},
        {"5", "hidden closed"},
        {"6", "every task"},
        {"7", "all open"},
        {"8", "all closed"},
        {"9", "due today"},
        {"10", "overdue"},
        {"overdue", "open tasks due before today"},
    };
    return views;
}

/// The columns `list --sort` orders by, either way.
Candidates sortChoices()
{
    Candidates columns;
    for (const TaskColumn& c : kTaskColumns)
        columns.push_back({c.id, std::string(c.title) + ", ascending"});
    for (const TaskColumn& c : kTaskColumns)
        columns.push_back({std::string(c.id) + ":desc", std::string(c.title) + ", descending"});
    return columns;
}

const std::map<std::string, std::string>& formatNames()
{
    static const std::map<std::string, std::string> names = {
        {"ics", "iCalendar (VTODO)"},
        {"csv", "CSV, one column per field"},
        {"json", "JSON"},
        {"todotxt", "todo.txt"},
        {"true", ""},
        {"false", ""},
        {"up", "one place up"},
        {"down", "one place down"},
    };
    return names;
}

bool namesAFile(std::string valueName)
{
    if (valueName.starts_with('['))
        valueName = valueName.substr(1, valueName.find(']') - 1);
    return valueName == "PATH" || valueName == "FILE";
}

/// The values of a value name written as "a|b|c", each with the description it has above.
Candidates splitChoices(const std::string& valueName)
{
    Candidates list;
    if (valueName.find('|') == std::string::npos)
        return list;
    std::stringstream in(valueName);
    for (std::string part; std::getline(in, part, '|');) {
        const auto named = formatNames().find(part);
        list.push_back({part, named == formatNames().end() ? "" : named->second});
    }
    return list;
}

/// What an option's value may be, by its name and value name; nothing for an open set.
Candidates optionChoices(const Option& o)
{
    if (o.name == "view" && o.valueName == "N")
        return viewChoices();
    if (o.name == "sort" && o.valueName.starts_with("COLUMN_ID"))
        return sortChoices();
    if (o.name == "status" && o.valueName == "N")
        return {{"0", "open"}, {"1", "closed"}};
    return splitChoices(o.valueName);
}

void addOptions(CompletionTable& t, const std::string& key, const std::vector<Option>& options)
{
    for (const Option& o : options) {
        const std::string flag = "--" + o.name;
        t.options[key].push_back({flag, o.help});
        if (o.valueName.empty())
            continue;
        t.valued[key].push_back(flag);
        if (o.path || namesAFile(o.valueName))
            t.files.push_back(key + "|" + flag);
        else if (Candidates c = optionChoices(o); !c.empty())
            t.choices[key + "|" + flag] = std::move(c);
    }
}

/// The positional arguments of a command from its usage ("KEY up|down", "FILE"), and the words
/// its first argument may be.
void addArguments(CompletionTable& t, const std::string& key, const Command& c)
{
    std::stringstream in(c.arguments);
    int position = 0;
    for (std::string word; in >> word; ++position) {
        const std::string at = key + "|#" + std::to_string(position);
        if (namesAFile(word))
            t.files.push_back(at);
        else if (Candidates choices = splitChoices(word); !choices.empty())
            t.choices[at] = std::move(choices);
    }
    if (!c.argumentWords.empty()) {
        Candidates words;
        for (const std::string& w : c.argumentWords)
            words.push_back({w, ""});
        t.choices[key + "|#0"] = std::move(words);
    }
}

CompletionTable buildTable()
{
    CompletionTable t;
    Candidates top;
    for (const Command* c : commandsOf(""))
        top.push_back({c->name, c->summary});
    const std::vector<Group> groups = groupsByName();
    for (const Group& g : groups)
        top.push_back({g.name, g.summary});
    top.push_back({"help", "Show the help of a command"});
    t.words[kTopKey] = top;
    t.words["help"] = top;
    addOptions(t, kTopKey, globalOptions());
    t.options[kTopKey].push_back({"--version", "Show the version"});

    auto addCommand = [&](const Command& c) {
        const std::string key = c.group.empty() ? c.name : c.group + " " + c.name;
        addOptions(t, key, c.options);
        addOptions(t, key, globalOptions());
        addArguments(t, key, c);
    };
    for (const Command* c : commandsOf(""))
        addCommand(*c);
    for (const Group& g : groups) {
        t.groups.push_back(g.name);
        t.options[g.name].push_back({"--help", "Show the help of the group"});
        for (const Command* c : commandsOf(g.name)) {
            t.words[g.name].push_back({c->name, c->summary});
            addCommand(*c);
        }
    }
    return t;
}

std::string joinWords(const std::vector<std::string>& list, char separator = ' ')
{
    std::string s;
    for (const std::string& w : list)
        s += (s.empty() ? "" : std::string(1, separator)) + w;
    return s;
}

std::vector<std::string> wordsOf(const Candidates& list)
{
    std::vector<std::string> words;
    for (const Candidate& c : list)
        words.push_back(c.word);
    return words;
}

/// Quotes a text for bash or zsh inside single quotes.
std::string shellQuoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// The walk over the typed words that both shells share: it leaves the key, the number of
/// arguments after the command in `npos`, and in `after` the valued option the word being completed
/// belongs to (empty when none). `words` is the shell's array of words, `first` the index of the
/// word after the program's name and `current` that of the word being completed.
std::string shellWalk(const std::string& words, const std::string& first, const std::string& current)
{
    return "    for ((i = " + first + "; i < " + current + "; i++)); do\n        w=${" + words + R"([i]}
        if [[ $w == -* ]]; then
            if [[ " ${_tamsel_cli_valued[$key]-} " == *" $w "* ]]; then
                ((i + 1 == )" +
           current +
           R"()) && after=$w
                ((i++))
            fi
            continue
        fi
        if [[ $key == . ]]; then
            key=$w
        elif [[ $_tamsel_cli_groups == *" $key "* ]]; then
            key="$key $w"
        else
            ((npos++))
        fi
    done
    if [[ -n $after ]]; then
        at="$key|$after"
    elif [[ $key == . || $key == help || $_tamsel_cli_groups == *" $key "* ]]; then
        at=""
    else
        at="$key|#$npos"
    fi
)";
}

/// The tables of the bash and zsh scripts as associative arrays; global (-g) because
/// bash-completion and zsh's autoloading source the script from inside a function. bash gets the
/// words alone, zsh "word:description" lines for _describe.
void writeShellTables(std::ostream& out, bool bash, const CompletionTable& t)
{
    const auto entries = [bash](const Candidates& list) {
        if (bash)
            return joinWords(wordsOf(list));
        std::vector<std::string> lines;
        for (const Candidate& c : list) {
            std::string word;
            for (char ch : c.word)
                word += ch == ':' ? std::string("\\:") : std::string(1, ch);
            lines.push_back(c.help.empty() ? word : word + ":" + c.help);
        }
        return joinWords(lines, '\n');
    };
    const auto writeZshArray = [&](const std::string& name, const auto& map, const auto& join) {
        out << name << "=(\n";
        for (const auto& [key, value] : map)
            out << "    " << shellQuoted(key) << ' ' << shellQuoted(join(value)) << '\n';
        out << ")\n";
    };
    const auto plain = [](const std::vector<std::string>& v) { return joinWords(v); };
    out << (bash ? "declare" : "typeset")
        << " -gA _tamsel_cli_words _tamsel_cli_opts _tamsel_cli_valued _tamsel_cli_choices\n";
    // bash's associative arrays take [key]=value pairs; zsh's take keys and values in turn.
    if (bash) {
        const auto writeBash = [&](const std::string& name, const auto& map, const auto& join) {
            out << name << "=(\n";
            for (const auto& [key, value] : map)
                out << "    [" << shellQuoted(key) << "]=" << shellQuoted(join(value)) << '\n';
            out << ")\n";
        };
        writeBash("_tamsel_cli_words", t.words, entries);
        writeBash("_tamsel_cli_opts", t.options, entries);
        writeBash("_tamsel_cli_valued", t.valued, plain);
        writeBash("_tamsel_cli_choices", t.choices, entries);
    } else {
        writeZshArray("_tamsel_cli_words", t.words, entries);
        writeZshArray("_tamsel_cli_opts", t.options, entries);
        writeZshArray("_tamsel_cli_valued", t.valued, plain);
        writeZshArray("_tamsel_cli_choices", t.choices, entries);
    }
    out << (bash ? "" : "typeset -g ") << "_tamsel_cli_files=" << shellQuoted("|" + joinWords(t.files, '|') + "|")
        << '\n';
    out << (bash ? "" : "typeset -g ") << "_tamsel_cli_groups=' " << joinWords(t.groups) << " '\n";
}

void writeBash(std::ostream& out, const CompletionTable& t)
{
    out << "# bash completion for tamsel-cli, made by 'tamsel-cli completion bash' from its command table.\n";
    writeShellTables(out, true, t);
    out << R"(
# Files and folders, a folder with its slash so that the next <Tab> goes on inside it.
_tamsel_cli_files()
{
    local IFS=$'\n' f
    compopt -o filenames 2>/dev/null
    for f in $(compgen -f -- "$cur"); do
        [[ -d $f ]] && f+=/
        COMPREPLY+=("$f")
    done
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace 2>/dev/null
}

_tamsel_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local key=. npos=0 i w after="" at
)" << shellWalk("COMP_WORDS", "1", "COMP_CWORD")
        << R"(    COMPREPLY=()
    if [[ -n $at && $_tamsel_cli_files == *"|$at|"* ]]; then
        _tamsel_cli_files
    elif [[ -n $after ]]; then
        COMPREPLY=($(compgen -W "${_tamsel_cli_choices[$at]-}" -- "$cur"))
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${_tamsel_cli_opts[$key]-}" -- "$cur"))
    elif [[ -z $at ]]; then
        COMPREPLY=($(compgen -W "${_tamsel_cli_words[$key]-}" -- "$cur"))
    else
        COMPREPLY=($(compgen -W "${_tamsel_cli_choices[$at]-}" -- "$cur"))
    fi
}
complete -F _tamsel_cli tamsel-cli
)";
}

void writeZsh(std::ostream& out, const CompletionTable& t)
{
    out << "#compdef tamsel-cli\n"
        << "# zsh completion for tamsel-cli, made by 'tamsel-cli completion zsh' from its command table.\n";
    writeShellTables(out, false, t);
    out << R"(
_tamsel_cli()
{
    local key=. w after="" at cur=${words[CURRENT]}
    local -a offer
    integer i npos=0
)" << shellWalk("words", "2", "CURRENT")
        << R"(    if [[ -n $at && $_tamsel_cli_files == *"|$at|"* ]]; then
        _files
    elif [[ -n $after ]]; then
        offer=(${(f)_tamsel_cli_choices[$at]-})
        _describe -t values 'value' offer
    elif [[ $cur == -* ]]; then
        offer=(${(f)_tamsel_cli_opts[$key]-})
        _describe -t options 'option' offer
    elif [[ -z $at ]]; then
        offer=(${(f)_tamsel_cli_words[$key]-})
        _describe -t commands 'command' offer
    else
        offer=(${(f)_tamsel_cli_choices[$at]-})
        _describe -t values 'argument' offer
    fi
}

_tamsel_cli "$@"
)";
}

/// Quotes a text for fish inside single quotes.
std::string fishQuoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "'";
}

template <typename Map, typename Print>
void writeFishSwitch(std::ostream& out, const std::string& name, const Map& map, Print print)
{
    out << "function " << name << "\n    switch $argv[1]\n";
    for (const auto& [key, value] : map) {
        out << "        case " << fishQuoted(key) << "\n";
        print(out, value);
    }
    out << "    end\nend\n\n";
}

void writeFish(std::ostream& out, const CompletionTable& t)
{
    out << "# fish completion for tamsel-cli, made by 'tamsel-cli completion fish' from its command table.\n\n";
    const auto printCandidates = [](std::ostream& o, const Candidates& list) {
        for (const Candidate& c : list)
            o << "            printf '%s\\t%s\\n' " << fishQuoted(c.word) << ' ' << fishQuoted(c.help) << '\n';
    };
    const auto printWords = [](std::ostream& o, const std::vector<std::string>& list) {
        for (const std::string& w : list)
            o << "            echo " << fishQuoted(w) << '\n';
    };
    writeFishSwitch(out, "__tamsel_cli_words", t.words, printCandidates);
    writeFishSwitch(out, "__tamsel_cli_opts", t.options, printCandidates);
    writeFishSwitch(out, "__tamsel_cli_valued", t.valued, printWords);
    writeFishSwitch(out, "__tamsel_cli_choices", t.choices, printCandidates);
    out << "set -g __tamsel_cli_files";
    for (const std::string& f : t.files)
        out << ' ' << fishQuoted(f);
    out << "\nset -g __tamsel_cli_groups";
    for (const std::string& g : t.groups)
        out << ' ' << fishQuoted(g);
    out << R"(

function __tamsel_cli_complete
    set -l tokens (commandline -opc)
    set -l cur (commandline -ct)
    set -l key .
    set -l npos 0
    set -l skip 0
    set -l after ''
    set -e tokens[1]
    for w in $tokens
        if test $skip = 1
            set skip 0
            set after ''
            continue
        end
        if string match -q -- '-*' $w
            if contains -- $w (__tamsel_cli_valued $key)
                set skip 1
                set after $w
            end
            continue
        end
        if test "$key" = .
            set key $w
        else if contains -- $key $__tamsel_cli_groups
            set key "$key $w"
        else
            set npos (math $npos + 1)
        end
    end
    set -l at "$key|#$npos"
    if test -n "$after"
        set at "$key|$after"
    else if test "$key" = . -o "$key" = help; or contains -- $key $__tamsel_cli_groups
        set at ''
    end
    if test -n "$at"; and contains -- $at $__tamsel_cli_files
        __fish_complete_path $cur
    else if test -n "$after"
        __tamsel_cli_choices $at
    else if string match -q -- '-*' $cur
        __tamsel_cli_opts $key
    else if test -z "$at"
        __tamsel_cli_words $key
    else
        __tamsel_cli_choices $at
    end
end

complete -c tamsel-cli -f -a '(__tamsel_cli_complete)'
)";
}

int completion(Context& ctx)
{
    const std::string shell = ctx.args.positionals().front();
    const CompletionTable table = buildTable();
    if (shell == "bash")
        writeBash(ctx.out, table);
    else if (shell == "zsh")
        writeZsh(ctx.out, table);
    else if (shell == "fish")
        writeFish(ctx.out, table);
    else
        throw UsageError("no completion for the shell \"" + shell + "\" (bash, zsh or fish)");
    return kExitOk;
}

const Registration completionCommand{Command{
    .name = "completion",
    .summary = "Print the shell completion script for bash, zsh or fish",
    .arguments = "bash|zsh|fish",
    .minPositionals = 1,
    .maxPositionals = 1,
    .details = "The packages install these scripts where each shell looks for them. To try one in the running "
               "shell:\n"
               "  source <(tamsel-cli completion bash)",
    .run = completion,
    .argumentWords = {"bash", "zsh", "fish"},
}};

} // namespace
} // namespace tamsel::cli
