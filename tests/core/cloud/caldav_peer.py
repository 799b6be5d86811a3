# SPDX-License-Identifier: GPL-3.0-or-later
"""A second CalDAV client for the tests, written with python3-caldav: it edits, creates and reads
tasks on the server the way another program would, so that the tests see how Tamsel copes with
changes it did not make.

    caldav_peer.py SERVER USER PASSWORD CALENDAR edit UID SUMMARY
    caldav_peer.py SERVER USER PASSWORD CALENDAR create UID SUMMARY DUE   (DUE as 20240110T170000Z)
    caldav_peer.py SERVER USER PASSWORD CALENDAR get UID                  (prints the task's iCalendar)
    caldav_peer.py SERVER USER PASSWORD CALENDAR count                    (prints how many tasks there are)
"""
import sys

import caldav


def main(server, user, password, calendar_url, command, *args):
    client = caldav.DAVClient(url=server, username=user, password=password)
    calendar = client.calendar(url=calendar_url)
    if command == "edit":
        uid, summary = args
        todo = calendar.todo_by_uid(uid)
        todo.icalendar_component["SUMMARY"] = summary
        todo.save()
    elif command == "create":
        uid, summary, due = args
        calendar.save_todo(ical="\r\n".join([
            "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Peer//Test//EN", "BEGIN:VTODO",
            "UID:" + uid, "DTSTAMP:20240105T120000Z", "SUMMARY:" + summary, "DUE:" + due,
            "STATUS:NEEDS-ACTION", "END:VTODO", "END:VCALENDAR", ""]))
    elif command == "get":
        (uid,) = args
        sys.stdout.write(calendar.todo_by_uid(uid).data)
    elif command == "count":
        print(len(calendar.todos(include_completed=True)))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(*sys.argv[1:])
