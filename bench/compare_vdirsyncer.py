#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole-process comparison of tamsel-cli with vdirsyncer on the same CalDAV server.

Starts Radicale or Xandikos on a loopback port, gives each program a calendar of its own there and a
home of its own, and runs hyperfine once per case over both programs side by side:

  push      1,000 new tasks to an empty calendar (tamsel-cli cloud push, vdirsyncer sync)
  nochange  a sync with nothing changed on either side (tamsel-cli cloud sync, vdirsyncer sync)
  onechange a sync after one task of 1,000 changed here (tamsel-cli edit, a changed .ics file)
  pull      1,000 tasks into an empty home (tamsel-cli cloud pull, vdirsyncer sync)

    bench/compare_vdirsyncer.py --cli build-rel/tamsel-cli [--server radicale|xandikos] [--runs 5]

--export DIR writes hyperfine's JSON and Markdown results there. Needs radicale or xandikos,
vdirsyncer, curl and hyperfine. The script calls itself for the steps hyperfine prepares.
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

TASKS = 1000
PASSWORD = "pw"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start_server(kind, work):
    port = free_port()
    if kind == "radicale":
        with open(os.path.join(work, "users"), "w") as f:
            f.write(f"alice:{PASSWORD}\n")
        with open(os.path.join(work, "radicale.conf"), "w") as f:
            f.write(f"[server]\nhosts = 127.0.0.1:{port}\n[auth]\ntype = htpasswd\n"
                    f"htpasswd_filename = {work}/users\nhtpasswd_encryption = plain\n"
                    f"[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = {work}/collections\n"
                    "[logging]\nlevel = warning\n")
        cmd = ["/usr/bin/python3", "-m", "radicale", "--config", f"{work}/radicale.conf"]
        user, home = "alice", f"http://127.0.0.1:{port}/alice/"
    else:
        cmd = ["xandikos", "--defaults", "-d", f"{work}/collections", "-l", "127.0.0.1", "-p", str(port)]
        user, home = "user", f"http://127.0.0.1:{port}/user/calendars/"
    log = open(os.path.join(work, "server.log"), "w")
    proc = subprocess.Popen(cmd, stdout=log, stderr=log)
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            break
        except OSError:
            time.sleep(0.05)
    return proc, {"base": f"http://127.0.0.1:{port}/", "home": home, "user": user, "work": work}


def curl(info, method, url, data=None):
    cmd = ["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-u", f"{info['user']}:{PASSWORD}", "-X", method,
           url]
    if data:
        cmd += ["-H", "Content-Type: application/xml", "--data", data]
    return subprocess.run(cmd, capture_output=True, text=True).stdout


def fresh_calendar(info, name):
    url = f"{info['home']}{name}/"
    curl(info, "DELETE", url)
    code = curl(info, "MKCALENDAR", url,
                '<c:mkcalendar xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:set><d:prop>'
                f'<d:displayname>{name}</d:displayname><c:supported-calendar-component-set>'
                '<c:comp name="VTODO"/></c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>')
    if code != "201":
        sys.exit(f"MKCALENDAR {url} answered {code}")


def tamsel_env(home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               TAMSEL_CALDAV_PASSWORD=PASSWORD, DBUS_SESSION_BUS_ADDRESS="disabled:")
    env.pop("TAMSEL_TRACE", None)
    return env


def tamsel_home(info, home, tasks):
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(f"{home}/Documents")
    os.makedirs(f"{home}/.config/tamsel")
    with open(f"{home}/.config/tamsel/settings.json", "w") as f:
        json.dump({"cloudBackend": "caldav", "calDavServer": info["base"], "calDavUser": info["user"],
                   "calDavCalendar": f"{info['home']}tamsel-side/"}, f)
    rows = [f"01/08/24|Task {i}|Details of task {i}|1.0|0.5|0.25|1.0|01/12/24|0|2|Open|High|KEY-{i:04d}|false|9|0|"
            "12|30|Acme Corp|Dana" for i in range(tasks)]
    with open(f"{home}/Documents/tamsellist.txt", "w") as f:
        f.write("^".join(rows) + ("^" if rows else ""))


def vdir_home(info, home, tasks, cli):
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(f"{home}/vdir")
    os.makedirs(f"{home}/status")
    with open(f"{home}/config", "w") as f:
        f.write(f'[general]\nstatus_path = "{home}/status/"\n[pair bench]\na = "here"\nb = "server"\n'
                f'collections = null\n[storage here]\ntype = "filesystem"\npath = "{home}/vdir/"\n'
                f'fileext = ".ics"\n[storage server]\ntype = "caldav"\nurl = "{info["home"]}vdirsyncer-side/"\n'
                f'username = "{info["user"]}"\npassword = "{PASSWORD}"\n')
    # The same texts tamsel-cli writes for the same tasks (the server's cost grows with their size).
    if tasks:
        source = f"{home}-source"
        tamsel_home(info, source, tasks)
        ics = subprocess.run([cli, "export", "--format", "ics"], env=tamsel_env(source), check=True,
                             capture_output=True, text=True).stdout
        shutil.rmtree(source)
        for i, block in enumerate(ics.split("BEGIN:VTODO")[1:]):
            with open(f"{home}/vdir/KEY-{i:04d}.ics", "w") as f:
                f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO" +
                        block.split("END:VTODO")[0] + "END:VTODO\r\nEND:VCALENDAR\r\n")
    subprocess.run(["vdirsyncer", "-c", f"{home}/config", "discover"], capture_output=True, check=True)


def change_vtodo(home, i, summary):
    path = f"{home}/vdir/KEY-{i:04d}.ics"
    lines = open(path).read().split("\r\n")
    lines = [f"SUMMARY:{summary}" if line.startswith("SUMMARY:") else line for line in lines]
    with open(path, "w") as f:
        f.write("\r\n".join(lines))


def step(info, name, cli):
    """The preparation hyperfine runs before each timed run."""
    w = info["work"]
    t, v, e = f"{w}/tamsel", f"{w}/vdirsyncer", f"{w}/empty"
    if name == "push-tamsel":
        fresh_calendar(info, "tamsel-side")
        tamsel_home(info, t, TASKS)
    elif name == "push-vdir":
        fresh_calendar(info, "vdirsyncer-side")
        vdir_home(info, v, TASKS, cli)
    elif name == "change-tamsel":
        stamp = str(time.time_ns())
        subprocess.run([cli, "edit", "KEY-0500", "--name", f"Task 500 {stamp}"], env=tamsel_env(t), check=True,
                       capture_output=True)
    elif name == "change-vdir":
        change_vtodo(v, 500, f"Task 500 {time.time_ns()}")
    elif name == "pull-tamsel":
        tamsel_home(info, e, 0)
    elif name == "pull-vdir":
        vdir_home(info, e + "-v", 0, cli)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", required=True)
    p.add_argument("--server", choices=["radicale", "xandikos"], default="radicale")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--export")
    p.add_argument("--step", help=argparse.SUPPRESS)
    p.add_argument("--info", help=argparse.SUPPRESS)
    a = p.parse_args()
    cli = os.path.abspath(a.cli)
    if a.step:
        step(json.load(open(a.info)), a.step, cli)
        return

    work = tempfile.mkdtemp(prefix="tamsel-vdirsyncer-")
    proc, info = start_server(a.server, work)
    info_file = f"{work}/info.json"
    json.dump(info, open(info_file, "w"))
    me = f"{sys.executable} {os.path.abspath(__file__)} --cli {cli} --info {info_file} --step"
    t, v, e = f"{work}/tamsel", f"{work}/vdirsyncer", f"{work}/empty"
    tam = (f"env HOME={{h}} XDG_CONFIG_HOME={{h}}/.config XDG_DATA_HOME={{h}}/.local/share "
           f"TAMSEL_CALDAV_PASSWORD={PASSWORD} DBUS_SESSION_BUS_ADDRESS=disabled: {cli}")
    vds = "vdirsyncer -c {h}/config sync"
    cases = [
        ("push", [(f"{me} push-tamsel", tam.format(h=t) + " cloud push"), (f"{me} push-vdir", vds.format(h=v))]),
        ("nochange", [(None, tam.format(h=t) + " cloud sync"), (None, vds.format(h=v))]),
        ("onechange", [(f"{me} change-tamsel", tam.format(h=t) + " cloud sync"),
                       (f"{me} change-vdir", vds.format(h=v))]),
        ("pull", [(f"{me} pull-tamsel", tam.format(h=e) + " cloud pull"), (f"{me} pull-vdir", vds.format(h=e + "-v"))]),
    ]
    try:
        for name, commands in cases:
            if name == "nochange":
                # Both sides hold the 1,000 tasks they pushed, in step with the server.
                step(info, "push-tamsel", cli)
                step(info, "push-vdir", cli)
                subprocess.run(tam.format(h=t) + " cloud push", shell=True, check=True, capture_output=True)
                subprocess.run(vds.format(h=v), shell=True, check=True, capture_output=True)
            args = ["hyperfine", "--runs", str(a.runs), "--style", "basic"]
            if a.export:
                os.makedirs(a.export, exist_ok=True)
                args += ["--export-json", f"{a.export}/{a.server}-{name}.json",
                         "--export-markdown", f"{a.export}/{a.server}-{name}.md"]
            for (prepare, command), label in zip(commands, ["tamsel-cli", "vdirsyncer"]):
                args += ["--prepare", prepare or "true", "-n", f"{name}: {label}", command]
            print(f"== {a.server}, {name}", flush=True)
            subprocess.run(args, check=True)
    finally:
        proc.terminate()
        proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
