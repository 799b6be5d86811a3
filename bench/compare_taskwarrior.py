#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole-process comparison of tamsel-cli with Taskwarrior on the same tasks.

Makes N tasks (a fixed seed, so every run makes the same ones), writes them as Tamsel's task list
file and imports them into a Taskwarrior data folder of its own (`task import` of JSON), then runs
hyperfine once over both programs side by side: a filtered list, a change of one task and an add.

    bench/compare_taskwarrior.py --cli build-rel/tamsel-cli --tasks 1000 100000

Options: --work DIR keeps the generated data there (default: a fresh temporary folder, reused
across sizes within one run); --runs N sets hyperfine's runs per command; --export DIR writes
hyperfine's JSON and Markdown results there; --no-annotations leaves out the annotation that
carries each task's description to Taskwarrior. Taskwarrior needs `task` on PATH (2.6.x).

What is compared, on the same tasks: the open visible tasks mentioning the client Northwind
(`tamsel-cli list --view 1 --search Northwind`, about a fifth of the list) against Taskwarrior's
pending tasks of the project Northwind (`task project:Northwind list`); a change of one field of one
task in the middle of the list (`edit KEY --priority-name`, `task UUID modify project:`); an add.
Tamsel's change and add are each timed twice: by the whole path (the note that lets a command
change one row without loading the list is removed before every run) and by the row path.
"""

import argparse
import datetime as dt
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import uuid

WORDS = ["call", "client", "invoice", "review", "draft", "meeting", "send", "report", "follow", "up",
         "order", "parts", "check", "site", "plan", "budget", "quarter", "email", "Dana", "Acme", "fix",
         "printer", "update", "website", "photos", "contract", "sign", "café"]
CONTACTS = ["UnAssigned", "Acme Corp", "Dana Lee", "Jordan", "Northwind", "Sam Patel"]
PRIORITY_NAMES = ["Low", "Medium", "High", "Urgent"]
TW_PRIORITY = ["L", "M", "H", "H"]


def words(rng, count):
    out = []
    for i in range(count):
        if i:
            out.append("\n" if rng.randrange(12) == 0 else " ")
        out.append(rng.choice(WORDS))
    return "".join(out)


def component(v):
    # The task file's form: the shortest text that reads back as the same double, with a point.
    text = repr(float(v))
    return text if ("." in text or "e" in text) else text + ".0"


def make_tasks(n, seed=11):
    rng = random.Random(seed)
    base = dt.date(2025, 1, 1)
    tasks = []
    for i in range(n):
        start = base + dt.timedelta(days=rng.randrange(700))
        due = start + dt.timedelta(days=rng.randrange(30))
        status = 1 if rng.randrange(4) == 0 else 0
        priority = rng.randrange(4)
        sh = rng.randrange(7, 12)
        tasks.append({
            "key": str(uuid.UUID(int=rng.getrandbits(128), version=4)).upper(),
            "date": start, "due": due,
            "name": words(rng, rng.randrange(3, 7)).replace("\n", " "),
            "desc": words(rng, rng.randrange(3, 14)),
            "color": [rng.randrange(256) / 255.0 for _ in range(3)] + [1.0],
            "status": status, "statusName": "Closed" if status else "Open",
            "priority": priority, "priorityName": PRIORITY_NAMES[priority],
            "hidden": rng.randrange(10) == 0,
            "hours": (sh, rng.choice([0, 15, 30, 45]), sh + rng.randrange(1, 8), rng.choice([0, 30])),
            "client": rng.choice(CONTACTS), "teamMember": rng.choice(CONTACTS),
        })
    # The order a list written by the window has: by start date.
    tasks.sort(key=lambda t: t["date"])
    return tasks


def tamsel_row(t):
    d = lambda day: f"{day.month}/{day.day}/{day.year % 100:02d}"
    fields = [d(t["date"]), t["name"], t["desc"], *map(component, t["color"]), d(t["due"]),
              str(t["status"]), str(t["priority"]), t["statusName"], t["priorityName"], t["key"],
              "true" if t["hidden"] else "false", *map(str, t["hours"]), t["client"], t["teamMember"]]
    return "|".join(fields) + "^"


def taskwarrior_json(t, annotations=True):
    stamp = lambda day, h=0, m=0: f"{day.year:04d}{day.month:02d}{day.day:02d}T{h:02d}{m:02d}00Z"
    rec = {
        "uuid": t["key"].lower(),
        "description": t["name"],
        "entry": stamp(t["date"]),
        "scheduled": stamp(t["date"], t["hours"][0], t["hours"][1]),
        "due": stamp(t["due"], t["hours"][2], t["hours"][3]),
        "status": "completed" if t["status"] else "pending",
        "priority": TW_PRIORITY[t["priority"]],
        "project": t["client"].replace(" ", ""),
        "tags": ["hidden"] if t["hidden"] else [],
        "annotations": [{"entry": stamp(t["date"]), "description": t["desc"].replace("\n", " ")}],
    }
    if not annotations:
        del rec["annotations"]
    if t["status"]:
        rec["end"] = stamp(t["due"])
    if not rec["tags"]:
        del rec["tags"]
    return rec


def prepare(n, work, annotations=True):
    folder = os.path.join(work, str(n) if annotations else f"{n}-plain")
    tamsel_file = os.path.join(folder, "tamsellist.txt")
    taskrc = os.path.join(folder, "taskrc")
    taskdata = os.path.join(folder, "taskdata")
    env = dict(os.environ, TASKRC=taskrc, TASKDATA=taskdata)
    if os.path.exists(os.path.join(folder, "ready")):
        return folder, tamsel_file, env
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(taskdata)
    tasks = make_tasks(n)
    with open(tamsel_file, "w", encoding="utf-8") as f:
        f.write("".join(tamsel_row(t) for t in tasks))
    with open(taskrc, "w") as f:
        f.write(f"data.location={taskdata}\nconfirmation=off\nverbose=nothing\nnews.version=2.6.2\n")
    with open(os.path.join(folder, "tasks.json"), "w", encoding="utf-8") as f:
        json.dump([taskwarrior_json(t, annotations) for t in tasks], f)
    print(f"importing {n} tasks into Taskwarrior ...", file=sys.stderr, flush=True)
    subprocess.run(["task", "import", os.path.join(folder, "tasks.json")], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    # One list first, so that neither program pays for a first-time step in the timings.
    subprocess.run(["task", "list"], env=env, stdout=subprocess.DEVNULL, check=True)
    with open(os.path.join(folder, "keys"), "w") as f:
        f.write(tasks[len(tasks) // 2]["key"] + "\n")
    open(os.path.join(folder, "ready"), "w").close()
    return folder, tamsel_file, env


def compare(n, work, cli, runs, export, annotations=True):
    folder, tamsel_file, env = prepare(n, work, annotations)
    with open(os.path.join(folder, "keys")) as f:
        key = f.read().strip()
    # Tamsel's data folder (journal) and settings live in the work folder, not the user's.
    xdg = f"XDG_DATA_HOME={folder}/xdg-data XDG_CONFIG_HOME={folder}/xdg-config"
    tw = f"TASKRC={env['TASKRC']} TASKDATA={env['TASKDATA']}"
    ts = f"{xdg} {cli} --file {tamsel_file}"
    # $$ is the shell's process id: a different value at every run, so each edit changes the task.
    note = os.path.join(folder, "xdg-data", "tamsel", "task-list-form")
    whole = f"rm -f {note}"
    # (name, command, what runs before each timed run)
    commands = [
        (f"tamsel list {n}", f"{ts} list --view 1 --search Northwind", "true"),
        (f"task list {n}", f"{tw} task project:Northwind list", "true"),
        (f"tamsel edit whole {n}", f"{ts} edit {key} --priority-name P$$", whole),
        (f"tamsel edit row {n}", f"{ts} edit {key} --priority-name P$$", "true"),
        (f"task edit {n}", f"{tw} task {key.lower()} modify project:P$$", "true"),
        (f"tamsel add whole {n}", f"{ts} add --name 'call the printer people' --client Northwind", whole),
        (f"tamsel add row {n}", f"{ts} add --name 'call the printer people' --client Northwind", "true"),
        (f"task add {n}", f"{tw} task add call the printer people project:Northwind", "true"),
    ]
    args = ["hyperfine", "--warmup", "3", "--runs", str(runs), "--style", "basic"]
    if export:
        os.makedirs(export, exist_ok=True)
        name = f"compare_{n}" if annotations else f"compare_{n}_plain"
        args += ["--export-json", os.path.join(export, name + ".json"),
                 "--export-markdown", os.path.join(export, name + ".md")]
    for _, _, prepare_run in commands:
        args += ["--prepare", prepare_run]
    for name, command, _ in commands:
        args += ["-n", name, command]
    subprocess.run(args, check=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", required=True, help="the tamsel-cli to measure (a Release build)")
    p.add_argument("--tasks", type=int, nargs="+", default=[1000, 100000])
    p.add_argument("--work", help="folder for the generated data (kept)")
    p.add_argument("--runs", type=int, default=20)
    p.add_argument("--export", help="folder for hyperfine's JSON and Markdown results")
    p.add_argument("--no-annotations", action="store_true",
                   help="give Taskwarrior's tasks no annotation (by default each holds the task's description)")
    a = p.parse_args()
    cli = os.path.abspath(a.cli)
    work = a.work or tempfile.mkdtemp(prefix="tamsel-vs-task-")
    for n in a.tasks:
        compare(n, work, cli, a.runs, a.export, not a.no_annotations)


if __name__ == "__main__":
    main()
