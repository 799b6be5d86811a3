#!/usr/bin/env bash
# Bash's completion of tamsel-cli as a user gets it: bash-completion loaded, then the generated
# script; each case is a command line, the word being completed last, and the exact words offered.
# Then the zsh and fish scripts over a few of the same lines, where those shells are installed.
# completion_test.sh SHARE_DIR (the build's share/ folder)
set -uo pipefail
share=$1
script=$share/bash-completion/completions/tamsel-cli
[ -r /usr/share/bash-completion/bash_completion ] && . /usr/share/bash-completion/bash_completion
. "$script"

status=0
check() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tamsel_cli tamsel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got=""
    if [ ${#COMPREPLY[@]} -gt 0 ]; then
        got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    fi
    if [ "$got" != "$expected" ]; then
        echo "FAIL: '$*<TAB>' offers \"$got\", expected \"$expected\""
        status=1
    fi
}

check "list " tamsel-cli li
check "--view " tamsel-cli list --v
check "--search --sort " tamsel-cli list --s
check "--view " tamsel-cli --file x.txt list --json --v
check "add edit list remove " tamsel-cli contacts ""
check "--all-clients --all-team-members " tamsel-cli schedule send --all
check "get " tamsel-cli config g
check "twillioDelay " tamsel-cli config set twillioDe
check "" tamsel-cli config set twillioDelay ""
check "false true " tamsel-cli edit KEY --hidden ""
check "" tamsel-cli list --view ""
check "bash " tamsel-cli completion b
complete -p tamsel-cli >/dev/null 2>&1 || { echo "FAIL: no completion registered for tamsel-cli"; status=1; }

# zsh filters the offered words by the typed prefix itself, so each line checks the whole offer.
if command -v zsh >/dev/null; then
    got=$(zsh -f -c '
        compadd() { shift; print -r -- "$@"; }
        _files() { print FILES; }
        source "$1" >/dev/null
        t() { words=("$@"); CURRENT=$#; _tamsel_cli; }
        t tamsel-cli list --v; t tamsel-cli --file ""; t tamsel-cli contacts ""; t tamsel-cli edit K --hidden ""
    ' zsh "$share/zsh/_tamsel-cli" 2>&1)
    expected="--view --search --sort --json --file --help
FILES
add edit list remove
true false"
    [ "$got" = "$expected" ] || { echo "FAIL: zsh offers:"; echo "$got"; status=1; }
fi
if command -v fish >/dev/null; then
    got=$(fish --no-config -c "source $share/fish/tamsel-cli.fish
        complete -C'tamsel-cli li'; complete -C'tamsel-cli list --v'; complete -C'tamsel-cli edit K --hidden '" 2>&1 |
        cut -f1 | tr '\n' ' ')
    [ "$got" = "list --view false true " ] || { echo "FAIL: fish offers \"$got\""; status=1; }
fi
exit $status
