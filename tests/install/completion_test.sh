#!/usr/bin/env bash
# Bash's completion of tamsel-cli as a user gets it: bash-completion loaded, then the generated
# script; each case is a command line, the word being completed last, and the exact words offered.
# completion_test.sh COMPLETION_FILE
set -uo pipefail
script=$1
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
exit $status
