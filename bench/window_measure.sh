#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's start-up and memory with a large task list: for each task count, a generated task
# list (the benchmarks' tasks) is opened with `tamsel --file` on a virtual X display, with fresh
# home and XDG folders, and measured:
#   - first paint: milliseconds from the process's start to the first paint of the table with rows
#     (the window's own timing line, under TAMSEL_TRACE=timing: with TAMSEL_TRACE=1 the load would
#     also trace every row and field, and the figure would be the trace's);
#   - VmHWM and VmRSS of the process a few seconds after that, at rest (/proc/PID/status);
#   - whether any Qt WebEngine library is mapped, before any web page window opens (/proc/PID/maps).
#
# Usage: bench/window_measure.sh [-b BUILD_DIR] [-r RUNS] [-w REST_SECONDS] [-s SHOT_DIR] COUNT...
#   BUILD_DIR   a Release build with the targets tamsel and tamsel_sample_tasks (default build-rel)
#   RUNS        runs per count (default 3)
#   REST        seconds to wait after the first paint before reading the memory (default 5)
#   SHOT_DIR    keep a screenshot of the screen at rest of each count's last run there
# Needs xvfb-run (xvfb) and, for screenshots, import (imagemagick).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-rel"
runs=3
rest=5
shots=""
while getopts "b:r:w:s:" opt; do
    case $opt in
    b) build=$(cd "$OPTARG" && pwd) ;;
    r) runs=$OPTARG ;;
    w) rest=$OPTARG ;;
    s) mkdir -p "$OPTARG" && shots=$(cd "$OPTARG" && pwd) ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-b BUILD_DIR] [-r RUNS] [-w REST] [-s SHOT_DIR] COUNT..." >&2; exit 2; }
for tool in "$build/tamsel" "$build/tamsel_sample_tasks"; do
    [ -x "$tool" ] || { echo "$0: $tool is missing (build the Release targets tamsel and tamsel_sample_tasks)" >&2; exit 2; }
done
command -v xvfb-run >/dev/null || { echo "$0: xvfb-run is missing (Debian: xvfb)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamsel-window-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run, inside the virtual display: prints "first_paint_ms hwm_kib rss_kib webengine".
cat >"$work/one_run.sh" <<'EOF'
#!/usr/bin/env bash
set -u
program=$1 file=$2 log=$3 rest=$4 shot=$5
TAMSEL_TRACE=timing "$program" --file "$file" >"$log" 2>&1 &
pid=$!
paint=""
for _ in $(seq 1 1200); do # up to 120 s
    paint=$(sed -n 's/^First paint: [0-9]* rows, \([0-9]*\) ms after process start$/\1/p' "$log" | head -n 1)
    [ -n "$paint" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$paint" ]; then
    echo "no first paint; the program's output:" >&2
    cat "$log" >&2
    kill "$pid" 2>/dev/null
    exit 1
fi
sleep "$rest"
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
if grep -q 'libQt6WebEngine' "/proc/$pid/maps"; then web=yes; else web=no; fi
[ -n "$shot" ] && import -window root "$shot"
kill "$pid"
wait "$pid" 2>/dev/null
echo "$paint $hwm $rss $web"
EOF
chmod +x "$work/one_run.sh"

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

printf '%-9s %-4s %14s %11s %11s %10s\n' tasks run first_paint_ms VmHWM_MiB VmRSS_MiB webengine
for count in "$@"; do
    file="$work/tamsellist-$count.txt"
    "$build/tamsel_sample_tasks" "$count" "$file"
    : >"$work/results"
    for run in $(seq 1 "$runs"); do
        home="$work/home-$count-$run"
        mkdir -p "$home/Documents" "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
        chmod 700 "$home/runtime"
        shot=""
        [ -n "$shots" ] && [ "$run" = "$runs" ] && shot="$shots/window-$count.png"
        line=$(env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
            XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8 \
            xvfb-run -a -s '-screen 0 1400x900x24' \
            "$work/one_run.sh" "$build/tamsel" "$file" "$work/log-$count-$run" "$rest" "$shot")
        read -r paint hwm rss web <<<"$line"
        printf '%-9s %-4s %14s %11.1f %11.1f %10s\n' "$count" "$run" "$paint" "$(echo "$hwm / 1024" | bc -l)" \
            "$(echo "$rss / 1024" | bc -l)" "$web"
        echo "$paint $hwm $rss $web" >>"$work/results"
    done
    printf '%-9s %-4s %14s %11.1f %11.1f %10s\n' "$count" median "$(cut -d' ' -f1 "$work/results" | median)" \
        "$(echo "$(cut -d' ' -f2 "$work/results" | median) / 1024" | bc -l)" \
        "$(echo "$(cut -d' ' -f3 "$work/results" | median) / 1024" | bc -l)" \
        "$(cut -d' ' -f4 "$work/results" | sort -u | paste -sd/)"
    rm -f "$file"
done
