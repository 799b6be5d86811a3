#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The completion of tamsel-cli in the three shells as a user gets it, each a real interactive shell:
# bash with bash-completion loaded, asked through the function `complete -p` names; zsh with
# compinit, driven through a pseudo-terminal (zpty) where <Tab> is pressed and the listing read;
# fish through `complete -C`. Each case is a command line, the word being completed last.
# completion_test.sh SHARE_DIR (the build's share/ folder)
set -uo pipefail
share=$(cd "$1" && pwd)
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Files to complete: a folder and a calendar beside it.
mkdir -p "$work/Documents"
: >"$work/tasks.ics"
cd "$work"

# ---------------------------------------------------------------------------------------------
# bash: each case the exact words offered, sorted.
bash_out=$(bash --norc --noprofile -i 2>&1 <<EOF
[ -r /usr/share/bash-completion/bash_completion ] && . /usr/share/bash-completion/bash_completion
. "$share/bash-completion/completions/tamsel-cli"
registered=\$(complete -p tamsel-cli) || { echo "FAIL: no completion registered for tamsel-cli"; exit; }
function=\$(sed -n 's/.*-F \([^ ]*\).*/\1/p' <<<"\$registered")
check() {
    local expected=\$1
    shift
    COMP_WORDS=("\$@")
    COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
    COMP_LINE="\$*"
    COMP_POINT=\${#COMP_LINE}
    COMPREPLY=()
    "\$function" tamsel-cli "\${COMP_WORDS[COMP_CWORD]}" "\${COMP_WORDS[COMP_CWORD - 1]}"
    local got=""
    [ \${#COMPREPLY[@]} -gt 0 ] && got=\$(printf '%s\n' "\${COMPREPLY[@]}" | sort | tr '\n' ' ')
    [ "\$got" = "\$expected" ] || echo "FAIL: bash '\$*<TAB>' offers \"\$got\", expected \"\$expected\""
}
check "list " tamsel-cli li
check "--view " tamsel-cli list --v
check "--search --sort " tamsel-cli list --s
check "--view " tamsel-cli --file x.txt list --json --v
check "0 1 10 2 3 4 5 6 7 8 9 overdue " tamsel-cli list --view ""
check "DateCellID DateCellID:desc " tamsel-cli list --sort Date
check "csv ics json todotxt " tamsel-cli import --format ""
check "Documents/ tasks.ics " tamsel-cli import ""
check "Documents/ " tamsel-cli --file Docu
check "tasks.ics " tamsel-cli export --output t
check "down up " tamsel-cli move KEY ""
check "" tamsel-cli move ""
check "add edit list remove " tamsel-cli contacts ""
check "--all-clients --all-team-members " tamsel-cli schedule send --all
check "get " tamsel-cli config g
check "twillioDelay " tamsel-cli config set twillioDe
check "" tamsel-cli config set twillioDelay ""
check "false true " tamsel-cli edit KEY --hidden ""
check "0 1 " tamsel-cli edit KEY --status ""
check "" tamsel-cli edit KEY --name ""
check "bash " tamsel-cli completion b
echo "bash cases done"
EOF
)
grep '^FAIL' <<<"$bash_out" && status=1
grep -q '^bash cases done' <<<"$bash_out" || { echo "FAIL: the bash cases did not run:"; echo "$bash_out"; status=1; }

# ---------------------------------------------------------------------------------------------
# zsh: each case <Tab> on the line, then the lines the listing or the completed line must hold.
if command -v zsh >/dev/null; then
    mkdir -p "$work/zsh"
    cp "$share/zsh/_tamsel-cli" "$work/zsh/"
    zsh_out=$(TERM=xterm timeout 120 zsh -f -s "$work/zsh" 2>&1 <<'EOF'
zmodload zsh/zpty
setopt extendedglob
fpath_dir=$1
zpty z zsh -f -i
zpty -w z "stty columns 250; PS1='%% '; RPS1=''; fpath=($fpath_dir \$fpath); autoload -Uz compinit; compinit -u -D; LISTMAX=10000; cd ${(q)PWD}; print -r -- MARK''0"
n=0
# Reads the terminal until the line MARK<n> that `print` writes (not the echoed command).
sync() {
    local line all=""
    while zpty -r z line; do
        line=${line//$'\r'/}
        all+=$line
        [[ ${line//$'\e'\[[0-9;?]#[a-zA-Z]/} == MARK$n$'\n' ]] && break
    done
    REPLY=$all
}
sync
# tab LINE EXPECTED...: presses <Tab> after LINE; every EXPECTED text must be in what is shown.
tab() {
    local typed=$1 text expected
    shift
    zpty -w -n z "$typed"$'\t'
    sleep 0.3
    ((n++))
    zpty -w -n z $'\C-e\C-u'
    zpty -w z "print -r -- MARK$n"
    sync
    text=$(print -r -- "$REPLY" | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\x1b[>=]//g' | tr -s ' ')
    for expected in "$@"; do
        [[ $text == *"$expected"* ]] || { print -r -- "FAIL: zsh '$typed<TAB>' shows no \"$expected\":"; print -r -- "$text"; }
    done
}
tab 'tamsel-cli ' 'add -- Add a task and print its key' 'contacts -- Clients and team members' 'help -- Show the help'
tab 'tamsel-cli li' 'tamsel-cli list '
tab 'tamsel-cli list --v' 'tamsel-cli list --view '
tab 'tamsel-cli list --view ' '0 -- all visible tasks' '9 -- due today'
tab 'tamsel-cli list --sort D' 'DateCellID -- Start Date, ascending' 'DueCellID:desc -- Due Date, descending'
tab 'tamsel-cli import --format ' 'ics -- iCalendar' 'todotxt -- todo.txt'
tab 'tamsel-cli --file Docu' 'tamsel-cli --file Documents/'
tab 'tamsel-cli import task' 'tamsel-cli import tasks.ics '
tab 'tamsel-cli export --output tas' 'tamsel-cli export --output tasks.ics '
tab 'tamsel-cli move KEY ' 'down -- one place down' 'up -- one place up'
tab 'tamsel-cli contacts ' 'add -- Add a client (or team member)' 'remove -- Remove clients'
tab 'tamsel-cli edit K --hidden ' 'false' 'true'
print -r -- "zsh cases done"
zpty -d z
EOF
    )
    grep -A20 '^FAIL' <<<"$zsh_out" && status=1
    grep -q '^zsh cases done' <<<"$zsh_out" || { echo "FAIL: the zsh cases did not run:"; echo "$zsh_out"; status=1; }
fi

# ---------------------------------------------------------------------------------------------
# fish: each case the exact offers, "word<Tab>description" lines joined by "|".
if command -v fish >/dev/null; then
    fish_check() {
        local expected=$1 line=$2 got
        got=$(fish --no-config -i -c "source $share/fish/tamsel-cli.fish; complete -C'$line'" 2>/dev/null |
            sed 's/\t/ : /' | paste -sd'|')
        if [ "$got" != "$expected" ]; then
            echo "FAIL: fish '$line<TAB>' offers \"$got\", expected \"$expected\""
            status=1
        fi
    }
    fish_check "list : Print the tasks of a view, one per line, or as JSON" 'tamsel-cli li'
    fish_check "--view : View 0 to 10 (default 0): 0 all visible, 1 open, 2 closed, 3 hidden, 4 hidden open, 5 hidden closed, 6 everything, 7 all open, 8 all closed, 9 due today, 10 or overdue: open tasks due before today" 'tamsel-cli list --v'
    fish_check "8 : all closed" 'tamsel-cli list --view 8'
    fish_check "ics : iCalendar (VTODO)" 'tamsel-cli import --format i'
    fish_check "down : one place down|up : one place up" 'tamsel-cli move KEY '
    fish_check "false|true" 'tamsel-cli edit K --hidden '
    fish_check "Documents/" 'tamsel-cli --file Docu'
    fish_check "tasks.ics" 'tamsel-cli export --output tas'
fi
exit $status
