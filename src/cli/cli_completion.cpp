// tamsel-cli completion bash|zsh|fish: shell completion scripts made from the command table, so that
// a new command or option completes as soon as it is registered.
//
// The three scripts share one walk over the words typed so far. The "key" names what is being
// completed: "." before any command, a group's name before its command, a command's full name
// ("list", "contacts add") after it, or "help". Options that take a value make the walk skip the
// next word. The tables below are what each script looks the key up in.

#include "cli/command.h"

#include <map>
#include <ostream>
#include <set>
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

struct CompletionTable
{
    std::vector<std::string> keys;                       ///< in a stable order
    std::map<std::string, std::vector<Candidate>> words; ///< non-option words at a key
    std::map<std::string, std::vector<Candidate>> options;
    std::map<std::string, std::vector<std::string>> valued; ///< options that take a value
    std::map<std::string, std::vector<std::string>> paths;  ///< ... whose value is a file
    /// Choices of an option's value ("true|false"), by key and option.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> choices;
    std::vector<std::string> groups;
};

std::vector<std::string> splitChoices(const std::string& valueName)
{
    std::vector<std::string> list;
    if (valueName.find('|') == std::string::npos)
        return list;
    std::stringstream in(valueName);
    for (std::string part; std::getline(in, part, '|');)
        list.push_back(part);
    return list;
}

void addOptions(CompletionTable& t, const std::string& key, const std::vector<Option>& options)
{
    for (const Option& o : options) {
        const std::string flag = "--" + o.name;
        t.options[key].push_back({flag, o.help});
        if (o.valueName.empty())
            continue;
        t.valued[key].push_back(flag);
        if (o.valueName == "PATH")
            t.paths[key].push_back(flag);
        if (auto c = splitChoices(o.valueName); !c.empty())
            t.choices[key][flag] = c;
    }
}

CompletionTable buildTable()
{
    CompletionTable t;
    t.keys.push_back(kTopKey);
    std::vector<Candidate> top;
    for (const Command* c : commandsOf(""))
        top.push_back({c->name, c->summary});
    const std::vector<Group> groups = groupsByName();
    for (const Group& g : groups)
        top.push_back({g.name, g.summary});
    top.push_back({"help", "Show the help of a command"});
    t.words[kTopKey] = top;
    addOptions(t, kTopKey, globalOptions());
    t.options[kTopKey].push_back({"--version", "Show the version"});
    t.keys.push_back("help");
    t.words["help"] = top;

    auto addCommand = [&](const Command& c) {
        const std::string key = c.group.empty() ? c.name : c.group + " " + c.name;
        t.keys.push_back(key);
        addOptions(t, key, c.options);
        addOptions(t, key, globalOptions());
        for (const std::string& w : c.argumentWords)
            t.words[key].push_back({w, ""});
    };
    for (const Command* c : commandsOf(""))
        addCommand(*c);
    for (const Group& g : groups) {
        t.groups.push_back(g.name);
        t.keys.push_back(g.name);
        t.options[g.name].push_back({"--help", "Show the help of the group"});
        for (const Command* c : commandsOf(g.name)) {
            t.words[g.name].push_back({c->name, c->summary});
            addCommand(*c);
        }
    }
    return t;
}

std::string joinWords(const std::vector<std::string>& list)
{
    std::string s;
    for (const std::string& w : list)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

std::string joinCandidates(const std::vector<Candidate>& list)
{
    std::vector<std::string> words;
    for (const Candidate& c : list)
        words.push_back(c.word);
    return joinWords(words);
}

/// Writes `name=( [key]="words" ... )` for bash or `name=( 'key' 'words' ... )` for zsh.
template <typename Map, typename Join>
void writeArray(std::ostream& out, bool bash, const std::string& name, const Map& map, Join join)
{
    out << name << "=(\n";
    for (const auto& [key, value] : map) {
        if (bash)
            out << "    [\"" << key << "\"]=\"" << join(value) << "\"\n";
        else
            out << "    '" << key << "' '" << join(value) << "'\n";
    }
    out << ")\n";
}

/// The value choices as "key|option" -> "a b".
std::map<std::string, std::vector<std::string>> flatChoices(const CompletionTable& t)
{
    std::map<std::string, std::vector<std::string>> flat;
    for (const auto& [key, byOption] : t.choices)
        for (const auto& [option, list] : byOption)
            flat[key + "|" + option] = list;
    return flat;
}

/// The tables of the bash and zsh scripts, associative arrays by key; global (-g) because
/// bash-completion and zsh's autoloading source the script from inside a function.
void writeShellTables(std::ostream& out, bool bash, const CompletionTable& t)
{
    const auto words = [](const std::vector<std::string>& v) { return joinWords(v); };
    const auto candidates = [](const std::vector<Candidate>& v) { return joinCandidates(v); };
    out << (bash ? "declare" : "typeset")
        << " -gA _tamsel_cli_words _tamsel_cli_opts _tamsel_cli_valued _tamsel_cli_paths _tamsel_cli_choices\n";
    writeArray(out, bash, "_tamsel_cli_words", t.words, candidates);
    writeArray(out, bash, "_tamsel_cli_opts", t.options, candidates);
    writeArray(out, bash, "_tamsel_cli_valued", t.valued, words);
    writeArray(out, bash, "_tamsel_cli_paths", t.paths, words);
    writeArray(out, bash, "_tamsel_cli_choices", flatChoices(t), words);
    out << (bash ? "" : "typeset -g ") << "_tamsel_cli_groups=' " << joinWords(t.groups) << " '\n";
}

/// The walk over the typed words that both shells share: it leaves the key and the number of
/// arguments after the command in `key` and `npos`. `words` is the shell's array of words, `first`
/// the index of the word after the program's name and `current` that of the word being completed.
std::string shellWalk(const std::string& words, const std::string& first, const std::string& current)
{
    return "    for ((i = " + first + "; i < " + current + "; i++)); do\n        w=${" + words + R"([i]}
        if [[ $w == -* ]]; then
            [[ " ${_tamsel_cli_valued[$key]-} " == *" $w "* ]] && ((i++))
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
)";
}

void writeBash(std::ostream& out, const CompletionTable& t)
{
    out << "# bash completion for tamsel-cli, made by 'tamsel-cli completion bash' from its command table.\n";
    writeShellTables(out, true, t);
    out << R"(
_tamsel_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local key=. npos=0 i w
)" << shellWalk("COMP_WORDS", "1", "COMP_CWORD")
        << R"(    COMPREPLY=()
    if ((COMP_CWORD > 1)) && [[ " ${_tamsel_cli_valued[$key]-} " == *" $prev "* ]]; then
        if [[ " ${_tamsel_cli_paths[$key]-} " == *" $prev "* ]]; then
            COMPREPLY=($(compgen -f -- "$cur"))
        else
            COMPREPLY=($(compgen -W "${_tamsel_cli_choices[$key|$prev]-}" -- "$cur"))
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${_tamsel_cli_opts[$key]-}" -- "$cur"))
    elif ((npos == 0)); then
        COMPREPLY=($(compgen -W "${_tamsel_cli_words[$key]-}" -- "$cur"))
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
    local key=. w cur=${words[CURRENT]} prev=${words[CURRENT-1]}
    integer i npos=0
)" << shellWalk("words", "2", "CURRENT")
        << R"(    if ((CURRENT > 2)) && [[ " ${_tamsel_cli_valued[$key]-} " == *" $prev "* ]]; then
        if [[ " ${_tamsel_cli_paths[$key]-} " == *" $prev "* ]]; then
            _files
        else
            compadd -- ${=_tamsel_cli_choices[$key|$prev]}
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        compadd -- ${=_tamsel_cli_opts[$key]}
    elif ((npos == 0)); then
        compadd -- ${=_tamsel_cli_words[$key]}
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
    const auto printCandidates = [](std::ostream& o, const std::vector<Candidate>& list) {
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
    writeFishSwitch(out, "__tamsel_cli_paths", t.paths, printWords);
    writeFishSwitch(out, "__tamsel_cli_choices", flatChoices(t), printWords);
    out << "set -g __tamsel_cli_groups";
    for (const std::string& g : t.groups)
        out << ' ' << fishQuoted(g);
    out << R"(

function __tamsel_cli_complete
    set -l tokens (commandline -opc)
    set -l cur (commandline -ct)
    set -l key .
    set -l npos 0
    set -l skip 0
    set -l prev ''
    set -e tokens[1]
    for w in $tokens
        set prev $w
        if test $skip = 1
            set skip 0
            continue
        end
        if string match -q -- '-*' $w
            contains -- $w (__tamsel_cli_valued $key); and set skip 1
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
    if test $skip = 1
        if contains -- $prev (__tamsel_cli_paths $key)
            __fish_complete_path $cur
        else
            __tamsel_cli_choices "$key|$prev"
        end
        return
    end
    if string match -q -- '-*' $cur
        __tamsel_cli_opts $key
    else if test $npos = 0
        __tamsel_cli_words $key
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
