// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/vtodo_merge.h"

#include "interchange/vtodo.h"
#include "platform/services.h"
#include "platform/file_io.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tamsel::interchange::merge_test {
namespace {

using tamsel::testing::kTestNow;

// The time handed to the merges as the moment of the edit. It lies a day after the test clock, and
// in UTC it is the 20240106T203000Z that the tests expect in DTSTAMP, LAST-MODIFIED and COMPLETED.
constexpr TimePoint kLater = kTestNow + 86400.0; // 2024-01-06 15:30 local, 20:30 UTC

// The defaults that a read starts from: a field the calendar text says nothing about keeps the
// value set here. For a text without DTSTART the task therefore starts at 8:00, although no such
// property exists.
task blank()
{
    task t;
    t.date = t.due = kTestNow;
    t.client = t.teamMember = kUnassigned;
    t.startHour = 8;
    t.endHour = 17;
    return t;
}

TimePoint day(int y, int m, int d)
{
    // Goes through the platform calendar, so that a day built here equals the day that reading a
    // DATE value gives, as in the comparison of base.due with day(2024, 1, 20).
    return platform::calendar().make(y, m, d);
}

// Turns each LF into CR LF, so "a\nb" becomes "a\r\nb". The input must have bare LF line ends,
// since a CR already there would be kept and doubled.
std::string crlf(std::string text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// In the manner of todoman, with LF line ends as some clients write them: a DATE-only DUE, a peer's
// PRIORITY 4, a weekly RRULE, CATEGORIES, an alarm and another program's X- property.
const std::string kTodoman = "BEGIN:VCALENDAR\n"
                             "VERSION:2.0\n"
                             "PRODID:-//todoman//NONSGML v4.1.0//EN\n"
                             "BEGIN:VTODO\n"
                             "UID:8c1f5e0a2b7d4e40a1c1d6a4e7f0b9aa@todoman\n"
                             "SUMMARY:Water the plants\n"
                             "CATEGORIES:home,garden\n"
                             "CREATED:20240101T100000Z\n"
                             "DTSTAMP:20240101T100000Z\n"
                             "LAST-MODIFIED:20240101T100000Z\n"
                             "DUE;VALUE=DATE:20240120\n"
                             "PRIORITY:4\n"
                             "PERCENT-COMPLETE:0\n"
                             "SEQUENCE:2\n"
                             "RRULE:FREQ=WEEKLY;BYDAY=SA\n"
                             "STATUS:NEEDS-ACTION\n"
                             "LOCATION:Balcony\\, south side\n"
                             "X-APPLE-SORT-ORDER:123\n"
                             "BEGIN:VALARM\n"
                             "ACTION:DISPLAY\n"
                             "DESCRIPTION:Reminder\n"
                             "TRIGGER;RELATED=END:-PT15M\n"
                             "END:VALARM\n"
                             "END:VTODO\n"
                             "END:VCALENDAR\n";

// As a python3-caldav script or a phone sends one: CR LF, a VTIMEZONE its TZIDs name, a folded
// description, properties of newer RFCs libical does not know, an X- parameter, and an override of
// one occurrence that comes after the master.
const std::string kPhone = crlf("BEGIN:VCALENDAR\n"
                                "VERSION:2.0\n"
                                "PRODID:-//Example Corp.//CalDAV Client//EN\n"
                                "BEGIN:VTIMEZONE\n"
                                "TZID:Europe/Berlin\n"
                                "BEGIN:STANDARD\n"
                                "DTSTART:19701025T030000\n"
                                "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
                                "TZOFFSETFROM:+0200\n"
                                "TZOFFSETTO:+0100\n"
                                "END:STANDARD\n"
                                "BEGIN:DAYLIGHT\n"
                                "DTSTART:19700329T020000\n"
                                "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\n"
                                "TZOFFSETFROM:+0100\n"
                                "TZOFFSETTO:+0200\n"
                                "END:DAYLIGHT\n"
                                "END:VTIMEZONE\n"
                                "BEGIN:VTODO\n"
                                "UID:phone-42\n"
                                "DTSTAMP:20240102T080000Z\n"
                                "SUMMARY;LANGUAGE=de:Zahnarzt anrufen\n"
                                "DESCRIPTION:A description long enough to be folded by the client that wrote\n"
                                "  it\\, across two lines\n"
                                "DTSTART;TZID=Europe/Berlin:20240110T090000\n"
                                "DUE;TZID=Europe/Berlin:20240110T100000\n"
                                "RRULE:FREQ=MONTHLY;COUNT=6\n"
                                "CLASS:PRIVATE\n"
                                "GEO:52.52;13.40\n"
                                "URL:https://example.org/task/42\n"
                                "RELATED-TO;RELTYPE=PARENT:phone-41\n"
                                "CONCEPT:https://example.org/concepts/health\n"
                                "REFID:dentist\n"
                                "LINK;LINKREL=related;VALUE=URI:https://example.org/x\n"
                                "STYLED-DESCRIPTION;FMTTYPE=text/html:<p>Hi</p>\n"
                                "FOO:bar\n"
                                "X-PHONE-COLOR;X-SOURCE=app:teal\n"
                                "END:VTODO\n"
                                "BEGIN:VTODO\n"
                                "UID:phone-42\n"
                                "DTSTAMP:20240102T080000Z\n"
                                "RECURRENCE-ID;TZID=Europe/Berlin:20240210T090000\n"
                                "SUMMARY:Zahnarzt anrufen (moved)\n"
                                "DTSTART;TZID=Europe/Berlin:20240212T090000\n"
                                "END:VTODO\n"
                                "END:VCALENDAR\n");

// Written by todoman 4.1 (`todoman new --start "2024-01-20 09:00" --due "2024-01-20 14:30"`, TZ
// Europe/Berlin): every date-time with an explicit VALUE parameter.
const std::string kTodomanNew = crlf("BEGIN:VCALENDAR\n"
                                     "VERSION:2.0\n"
                                     "PRODID:io.barrera.todoman\n"
                                     "BEGIN:VTODO\n"
                                     "CREATED;VALUE=DATE-TIME:20270102T203941Z\n"
                                     "DTSTAMP;VALUE=DATE-TIME:20270102T203941Z\n"
                                     "DTSTART;VALUE=DATE-TIME:20240120T080000Z\n"
                                     "DUE;VALUE=DATE-TIME:20240120T133000Z\n"
                                     "LAST-MODIFIED;VALUE=DATE-TIME:20270102T203941Z\n"
                                     "SEQUENCE:1\n"
                                     "STATUS:NEEDS-ACTION\n"
                                     "SUMMARY:Call the dentist\n"
                                     "UID:f6044176efd84e14a07046f45e971e6d@vm\n"
                                     "END:VTODO\n"
                                     "END:VCALENDAR\n");

// Written by python3-caldav 0.11 (`caldav.lib.vcal.create_ical` with a zoned dtstart and due, an
// rrule, categories, priority 2 and a uid, which it adds beside one of its own): LF line ends, a
// TZID with no VTIMEZONE, a folded description.
const std::string kPythonCaldav = "BEGIN:VCALENDAR\n"
                                  "VERSION:2.0\n"
                                  "PRODID:-//python-caldav//caldav//en_DK\n"
                                  "BEGIN:VTODO\n"
                                  "CATEGORIES:health,calls\n"
                                  "DESCRIPTION:A description long enough to be folded by the library that wro\n"
                                  " te it\\, across two lines or more\n"
                                  "DTSTAMP;VALUE=DATE-TIME:20270102T203954Z\n"
                                  "DTSTART;TZID=Europe/Berlin;VALUE=DATE-TIME:20240110T090000\n"
                                  "DUE;TZID=Europe/Berlin;VALUE=DATE-TIME:20240110T100000\n"
                                  "PRIORITY:2\n"
                                  "RRULE:FREQ=MONTHLY;COUNT=6\n"
                                  "SUMMARY:Zahnarzt anrufen\n"
                                  "UID:aacf4b58-06ec-11f2-82cb-02fc00000001\n"
                                  "UID:caldav-7\n"
                                  "END:VTODO\n"
                                  "END:VCALENDAR\n";

// The least a client may write: no DTSTART, DUE, PRIORITY or SEQUENCE.
const std::string kBare = crlf("BEGIN:VCALENDAR\n"
                               "VERSION:2.0\n"
                               "PRODID:-//Bare//EN\n"
                               "BEGIN:VTODO\n"
                               "UID:bare-1\n"
                               "DTSTAMP:20240102T080000Z\n"
                               "SUMMARY:Buy milk\n"
                               "END:VTODO\n"
                               "END:VCALENDAR\n");

/// The text without the content lines (and their folded continuations) of the named properties
/// inside the first VTODO that has no RECURRENCE-ID.
std::string withoutProperties(const std::string& text, const std::vector<std::string>& names)
{
    // Splits the text into lines that keep their own line ends. Joining the kept lines then gives
    // back the same bytes, so a merge that swapped LF for CR LF would show in the comparison.
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find('\n', pos);
        // A last line without LF runs to the end of the text, which also ends the loop.
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(pos, next - pos));
        pos = next;
    }
    std::string out;
    bool inFirst = false, seenFirst = false, dropping = false;
    for (const std::string& line : lines) {
        // seenFirst stays set after the first VTODO, so a later one, such as the override in
        // kPhone, is copied whole, with its own SUMMARY and DTSTAMP.
        if (line.starts_with("BEGIN:VTODO") && !seenFirst)
            inFirst = seenFirst = true;
        if (line.starts_with("END:VTODO"))
            inFirst = false;
        // A line that starts with a blank continues the one above it and shares its fate. This
        // must be asked before dropping is reset, or the tail of a removed folded property would
        // stay in the output.
        if (line.starts_with(" ") && dropping)
            continue;
        dropping = false;
        // The name must be followed by a colon or a semicolon. This finds SUMMARY;LANGUAGE=de:...
        // as well as SUMMARY:..., but not a longer name that merely starts the same way.
        for (const std::string& n : names)
            if (inFirst && (line.starts_with(n + ":") || line.starts_with(n + ";")))
                dropping = true;
        if (!dropping)
            out += line;
    }
    return out;
}

/// The value of the first line of the property in the text (after its parameters).
std::string valueOf(const std::string& text, const std::string& name)
{
    // npos is the largest size_t, so the smaller result is the earlier match, or the only one, and
    // it is npos only if both searches fail. The leading LF ties the name to the start of a line.
    // The whole text is searched: for DTSTART in kPhone this would find the VTIMEZONE's line
    // first, which is why the tests look for that task's full lines instead.
    const std::size_t at = std::min(text.find("\n" + name + ":"), text.find("\n" + name + ";"));
    if (at == std::string::npos)
        return "(none)";
    // The value is taken to begin after the first colon, so this suits properties whose parameters
    // hold no colon.
    const std::size_t colon = text.find(':', at + 1);
    // Stops at CR or LF, so it works with both kinds of line end. A folded value is cut at its
    // first line, as continuations are not joined.
    return text.substr(colon + 1, text.find_first_of("\r\n", colon) - colon - 1);
}

class VtodoMerge : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so that what one test does to the environment does not
    // reach the next.
    void SetUp() override { tamsel::testing::resetEnvironment(); }

    // Keeps only the task. Tests that need the list of skipped lines call readStoredCalendar
    // themselves.
    task read(const std::string& text) { return readStoredCalendar(text, blank()).t; }
};

TEST_F(VtodoMerge, ANameEditLeavesEveryOtherLineOfAPeersTaskAsItWas)
{
    // The five texts differ in line ends (kTodoman and kPythonCaldav use LF, the others CR LF), in
    // how they write dates and in which properties they lack.
    for (const std::string* text : {&kTodoman, &kPhone, &kBare, &kTodomanNew, &kPythonCaldav}) {
        SCOPED_TRACE(*text);
        // The merge gets the text, the task as read from it and the edited task. Here the last two
        // differ in the name alone, so only the name may be carried into the text.
        const task base = read(*text);
        task edited = base;
        edited.name = "Renamed, with a comma; and more";
        const std::string merged = mergeIntoCalendar(*text, base, edited, kLater);

        // SUMMARY carries the edit, and the other three record that there was one. With these
        // taken out of both texts the rest must agree byte for byte: order, line ends, unknown
        // properties, alarm, time zone and override. Filtering both sides also covers kBare, which
        // has no SEQUENCE or LAST-MODIFIED until the merge adds them.
        const std::vector<std::string> rewritten = {"SUMMARY", "SEQUENCE", "LAST-MODIFIED", "DTSTAMP"};
        const std::string expected = withoutProperties(*text, rewritten);
        EXPECT_EQ(withoutProperties(merged, rewritten), expected);
        // Comma and semicolon separate values in iCalendar, so inside a text value each must be
        // written with a backslash before it.
        EXPECT_EQ(valueOf(merged, "SUMMARY"), "Renamed\\, with a comma\\; and more");
        EXPECT_EQ(valueOf(merged, "DTSTAMP"), "20240106T203000Z");
        EXPECT_EQ(valueOf(merged, "LAST-MODIFIED"), "20240106T203000Z");
        EXPECT_EQ(read(merged).name, edited.name);
        // An empty result means that no field differs between the task read back and the edited
        // one, so the rename has not disturbed the others.
        EXPECT_TRUE(changedFields(read(merged), edited).empty());
    }
    // The stored SEQUENCE:2 goes up by one for one edit.
    EXPECT_EQ(valueOf(mergeIntoCalendar(
                          kTodoman, read(kTodoman),
                          [&] {
                              task t = read(kTodoman);
                              t.name = "x";
                              return t;
                          }(),
                          kLater),
                      "SEQUENCE"),
              "3");
    // A text with no SEQUENCE counts as 0, so its first edit writes 1.
    const std::string bare = mergeIntoCalendar(
        kBare, read(kBare),
        [&] {
            task t = read(kBare);
            t.name = "x";
            return t;
        }(),
        kLater);
    EXPECT_EQ(valueOf(bare, "SEQUENCE"), "1");
    // The task read from kBare does have start and due values, but they come from blank(). Writing
    // them out would turn defaults into dates that the peer never set, so the merge writes only
    // what differs from the base.
    EXPECT_EQ(valueOf(bare, "DUE"), "(none)") << "no DUE invented";
    EXPECT_EQ(valueOf(bare, "DTSTART"), "(none)") << "no DTSTART invented";
    EXPECT_EQ(valueOf(bare, "PRIORITY"), "(none)");
}

TEST_F(VtodoMerge, ALongNameIsFoldedBetweenCharacters)
{
    const task base = read(kTodoman);
    task edited = base;
    edited.name = "Zähne, ";
    // Eighty signs make 240 bytes, and "Zähne, " adds 8 more, so the SUMMARY has to be folded over
    // several lines.
    for (int i = 0; i < 80; ++i)
        edited.name += "€"; // three bytes each, so that most cuts at 75 octets would fall inside one
    const std::string merged = mergeIntoCalendar(kTodoman, base, edited, kLater);
    // Walks the physical lines, without unfolding. It relies on the merged text ending in LF, as
    // kTodoman does: with no LF left to find, end + 1 would wrap round to 0 and the loop would
    // start again.
    for (std::size_t pos = 0; pos < merged.size();) {
        const std::size_t end = merged.find('\n', pos);
        const std::string line = merged.substr(pos, end - pos);
        // iCalendar limits a line to 75 octets without its line break. The text has LF line ends,
        // so no CR is counted here, while the blank that opens a continuation line is.
        EXPECT_LE(line.size(), 75u) << line;
        // A fold in the middle of a character would leave broken UTF-8 on both sides of it, so
        // checking each line by itself finds such a cut.
        EXPECT_TRUE(platform::isValidUtf8(line)) << line;
        pos = end + 1;
    }
    // Unfolding must take out just the line breaks and blanks that folding put in.
    EXPECT_EQ(read(merged).name, edited.name);
}

TEST_F(VtodoMerge, NothingChangedGivesTheTextBackUnchanged)
{
    for (const std::string* text : {&kTodoman, &kPhone, &kBare, &kTodomanNew, &kPythonCaldav}) {
        const task base = read(*text);
        task same = base;
        same.date += 3600.0; // the instant within the day, which no property shows
        // The whole text is compared, stamps included. As kLater differs from the stamps in these
        // texts, a merge that always wrote DTSTAMP or raised SEQUENCE would fail here.
        EXPECT_EQ(mergeIntoCalendar(*text, base, same, kLater), *text);
    }
}

TEST_F(VtodoMerge, DatesKeepTheFormTheStoredPropertyHas)
{
    // A DATE-only DUE moved by a day stays a DATE.
    task base = read(kTodoman);
    // The rest of this part moves the due day relative to the base, so it makes sense only if the
    // DATE was read as this day.
    ASSERT_EQ(base.due, day(2024, 1, 20));
    task moved = base;
    moved.due = day(2024, 1, 21);
    std::string merged = mergeIntoCalendar(kTodoman, base, moved, kLater);
    // The line breaks on both sides pin the entire line: the VALUE=DATE parameter must still be
    // there and no time may follow the day.
    EXPECT_NE(merged.find("\nDUE;VALUE=DATE:20240121\n"), std::string::npos) << merged;
    EXPECT_EQ(merged.find("DTSTART"), std::string::npos) << "no DTSTART invented";
    EXPECT_EQ(read(merged).due, day(2024, 1, 21));

    // Given a time of day it becomes a date-time, in UTC as the task has no zone.
    task timed = base;
    // The stored DUE has no time, so the base ends at the default 17:00. Setting 14:00 is
    // therefore a change that a DATE cannot hold: the VALUE=DATE parameter goes, and 14:00 in New
    // York is written as 19:00 UTC.
    timed.endHour = 14;
    timed.endMin = 0;
    merged = mergeIntoCalendar(kTodoman, base, timed, kLater);
    EXPECT_NE(merged.find("\nDUE:20240120T190000Z\n"), std::string::npos) << merged;
    EXPECT_TRUE(changedFields(read(merged), timed).empty());

    // A TZID stays, the new time written in that zone (New York 06:00 is Berlin 12:00 in winter).
    base = read(kPhone);
    // Berlin is one hour ahead of UTC in January and New York five behind, so 09:00 in Berlin is
    // 08:00 UTC and 03:00 here.
    EXPECT_EQ(base.startHour, 3); // 09:00 Berlin
    task later = base;
    later.startHour = 6;
    merged = mergeIntoCalendar(kPhone, base, later, kLater);
    EXPECT_NE(merged.find("\r\nDTSTART;TZID=Europe/Berlin:20240110T120000\r\n"), std::string::npos) << merged;
    // Only the start was moved, so DUE must keep its text.
    EXPECT_NE(merged.find("\r\nDUE;TZID=Europe/Berlin:20240110T100000\r\n"), std::string::npos);
    // Searches for three lines in a row, which pins both their content and their order. The
    // override has the same UID as the master, so a merge that picked its VTODO by UID alone could
    // change the wrong one.
    EXPECT_NE(merged.find("RECURRENCE-ID;TZID=Europe/Berlin:20240210T090000\r\nSUMMARY:Zahnarzt anrufen (moved)\r\n"
                          "DTSTART;TZID=Europe/Berlin:20240212T090000\r\n"),
              std::string::npos)
        << "the override stays as it was";
    EXPECT_TRUE(changedFields(read(merged), later).empty());

    // As the peers wrote them: the VALUE parameter stays, a TZID with no VTIMEZONE is the zone of
    // that name.
    base = read(kTodomanNew);
    later = base;
    // The stored 13:30 UTC reads as 8:30 in New York. One hour more is 9:30, which is written as
    // 14:30 UTC.
    later.endHour += 1;
    merged = mergeIntoCalendar(kTodomanNew, base, later, kLater);
    EXPECT_EQ(valueOf(merged, "DUE"), "20240120T143000Z");
    EXPECT_NE(merged.find("\r\nDUE;VALUE=DATE-TIME:20240120T143000Z\r\n"), std::string::npos) << merged;
    base = read(kPythonCaldav);
    // The text has two UID lines, and the first of them becomes the key.
    EXPECT_EQ(base.key, "aacf4b58-06ec-11f2-82cb-02fc00000001");
    later = base;
    // The start goes from 3:00 to 4:00 in New York, which is 10:00 in Berlin. Both parameters must
    // stay, in the order in which the peer wrote them.
    later.startHour += 1;
    merged = mergeIntoCalendar(kPythonCaldav, base, later, kLater);
    EXPECT_NE(merged.find("\nDTSTART;TZID=Europe/Berlin;VALUE=DATE-TIME:20240110T100000\n"), std::string::npos)
        << merged;
    EXPECT_TRUE(changedFields(read(merged), later).empty());

    // A task with no DUE given one gets it in UTC.
    base = read(kBare);
    task due = base;
    // The due day and the end hour together make the new DUE: 9:00 in New York on 1 February is
    // 14:00 UTC. The start is still the default, so no DTSTART may appear with it.
    due.due = day(2024, 2, 1);
    due.endHour = 9;
    merged = mergeIntoCalendar(kBare, base, due, kLater);
    EXPECT_EQ(valueOf(merged, "DUE"), "20240201T140000Z");
    EXPECT_EQ(valueOf(merged, "DTSTART"), "(none)");
}

TEST_F(VtodoMerge, APeersPriorityStaysUnlessThePriorityChangedHere)
{
    const task base = read(kTodoman);
    ASSERT_EQ(base.priority, 2); // PRIORITY 4 reads as High
    // priority and priorityName are what the edit sets, and level is the PRIORITY value then
    // expected in the text.
    struct Case
    {
        std::int64_t priority;
        std::string priorityName;
        std::string level;
    };
    // The levels written for 2, 1 and 0 are 1, 5 and 9, but a stored level that already reads as
    // the wanted priority is left alone. That is why the first case expects the peer's 4 and not
    // 1.
    const std::vector<Case> cases = {
        {2, "Urgent", "4"}, // only the name changed: 4 still reads as High
        {1, "Medium", "5"},
        {0, "Low", "9"},
        {7, "", "1"}, // beyond the form's: the extension carries it, PRIORITY says High
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        task t = base;
        t.priority = c.priority;
        t.priorityName = c.priorityName;
        const std::string merged = mergeIntoCalendar(kTodoman, base, t, kLater);
        EXPECT_EQ(valueOf(merged, "PRIORITY"), c.level);
        // For 7 this shows that the extension is read: PRIORITY:1 by itself would give 2.
        EXPECT_EQ(read(merged).priority, c.priority);
    }
}

TEST_F(VtodoMerge, ClosingSetsCompletedAndReopeningTakesItAway)
{
    const task open = read(kTodoman);
    task closed = open;
    // Status 1 is the closed one. The single change has to reach three properties: STATUS,
    // COMPLETED and PERCENT-COMPLETE.
    closed.status = 1;
    closed.statusName = "Closed";
    const std::string done = mergeIntoCalendar(kTodoman, open, closed, kLater);
    EXPECT_EQ(valueOf(done, "STATUS"), "COMPLETED");
    // The time of completion is the time given to the merge, as the task itself brings none.
    EXPECT_EQ(valueOf(done, "COMPLETED"), "20240106T203000Z");
    EXPECT_EQ(valueOf(done, "PERCENT-COMPLETE"), "100");
    EXPECT_EQ(read(done).status, 1);

    // The base must be the task as the closed text reads, not the first base. Measured against the
    // task called open there would be no difference, and nothing would be reopened.
    const std::string again = mergeIntoCalendar(done, read(done), open, kLater + 60);
    EXPECT_EQ(valueOf(again, "STATUS"), "NEEDS-ACTION");
    EXPECT_EQ(valueOf(again, "COMPLETED"), "(none)");
    // The text first had PERCENT-COMPLETE:0. Reopening removes the line rather than bringing that
    // 0 back.
    EXPECT_EQ(valueOf(again, "PERCENT-COMPLETE"), "(none)");
    EXPECT_EQ(read(again).status, 0);
    // Each of the two merges raises the number by one: 2, then 3, then 4.
    EXPECT_EQ(valueOf(again, "SEQUENCE"), "4");
}

TEST_F(VtodoMerge, TamselsOwnTextComesBackExactlyAfterAnEdit)
{
    task t = blank();
    t.key = "K-1";
    // The blanks at both ends belong to the name and must not be trimmed on the way.
    t.name = " padded name ";
    t.client = "Acme, Inc. 100%";
    // An hour into the day, so that the date is an instant of its own and not just the day that
    // DTSTART shows.
    t.date = day(2024, 1, 5) + 3600.0;
    t.due = day(2024, 1, 9);
    t.startHour = 9;
    t.endHour = 12;
    t.endMin = 15;
    // Neither open (0) nor closed (1), so the standard STATUS has no exact counterpart for it.
    t.status = 3;
    t.statusName = "Waiting";
    // taskToVtodo gives the VTODO alone, while the merge works on a stored calendar, so the frame
    // is put round it by hand.
    const std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tamsel//Tamsel//EN\r\n" + taskToVtodo(t) + "END:VCALENDAR\r\n";
    const task base = read(text);
    task edited = base;
    edited.client = "Other, Ltd. 50%";
    edited.teamMember = "";
    // The colour and the hidden flag have no standard property to go into, so these edits must
    // reach the X-TAMSEL ones.
    edited.color = {0.2, 0.4, 1.0, 0.5};
    edited.hidden = true;
    // iCalendar has a single escape for a line break, which does not tell CR LF from LF. Getting
    // both characters back shows that the exact text is kept as well.
    edited.desc = "two\r\nlines";
    edited.due = day(2024, 1, 10);
    edited.endHour = 18;
    const task back = read(mergeIntoCalendar(text, base, edited, kLater));
    // changedFields compares dates by day and time of day, so the due date is checked again below
    // as an exact instant.
    EXPECT_TRUE(changedFields(back, edited).empty());
    EXPECT_EQ(back.client, "Other, Ltd. 50%");
    EXPECT_EQ(back.desc, "two\r\nlines");
    EXPECT_EQ(back.due, edited.due);
}

TEST_F(VtodoMerge, ReadingPassesOverWhatATaskIsNotMadeOf)
{
    const StoredTask phone = readStoredCalendar(kPhone, blank());
    EXPECT_EQ(phone.t.key, "phone-42");
    EXPECT_EQ(phone.t.name, "Zahnarzt anrufen") << "the master, not the override";
    // Unfolding removes the line break and one blank. The fixture's continuation starts with two,
    // so the second remains as the space between the words, and the escaped comma loses its
    // backslash.
    EXPECT_EQ(phone.t.desc, "A description long enough to be folded by the client that wrote it, across two lines");
    // Well-formed properties that a task has no use for, such as CONCEPT or FOO, are not reported
    // as skipped. Only lines that cannot be parsed are, as the garbled text below shows.
    EXPECT_TRUE(phone.skipped.empty());

    // An import reads the same way and passes over the override, which is no task of its own.
    const ImportResult imported = vcalendarToTasks(kPhone, blank());
    // An ASSERT, because the next line indexes the vector.
    ASSERT_EQ(imported.tasks.size(), 1u);
    EXPECT_EQ(imported.tasks[0].name, "Zahnarzt anrufen");
    ASSERT_EQ(imported.warnings.size(), 1u);
    EXPECT_NE(imported.warnings[0].find("VTODO 2 (UID phone-42) changes one occurrence"), std::string::npos)
        << imported.warnings[0];

    const std::string garbled = crlf("BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:g\nSUMMARY:ok\nthis is no property\n"
                                     "END:VTODO\nEND:VCALENDAR\n");
    const StoredTask g = readStoredCalendar(garbled, blank());
    EXPECT_EQ(g.t.name, "ok");
    ASSERT_EQ(g.skipped.size(), 1u);
    EXPECT_NE(g.skipped[0].find("line 5: not an iCalendar property"), std::string::npos) << g.skipped[0];

    // A year with too many digits, a month 13 with a day 99, and letters among the digits. Unlike
    // a garbled line, a date that cannot be read refuses the whole calendar, so that no default
    // silently takes its place.
    for (const std::string bad : {"DUE:29424853T170000Z", "DTSTART:20241399T000000Z", "DUE:2024xx"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(readStoredCalendar(
                         crlf("BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:b\n" + bad + "\nEND:VTODO\nEND:VCALENDAR\n"), blank()),
                     ImportError);
    }
    // A stored calendar has to yield one task, so a text without a VTODO is an error here.
    EXPECT_THROW(readStoredCalendar("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", blank()), ImportError);
}

TEST(VtodoThreeWay, EachFieldTakesTheSideThatChangedIt)
{
    // This is a plain TEST with no fixture, so it has to reset the environment itself.
    tamsel::testing::resetEnvironment();
    task base = blank();
    base.key = "K";
    base.name = "name";
    base.desc = "desc";
    base.priority = 1;

    struct Case
    {
        const char* what;
        // Plain function pointers, so the lambdas in the table cannot capture anything and work
        // only on the task they are given.
        void (*local)(task&);
        void (*remote)(task&);
        std::string name, desc;
        std::int64_t priority;
        std::vector<TaskField> conflicts;
    };
    // Each row edits two copies of the base and gives the expected merge. Where both sides set a
    // field to different values, the local one is kept and the field is listed as a conflict. The
    // same value on both sides is no conflict.
    const std::vector<Case> cases = {
        {"nothing changed", [](task&) {}, [](task&) {}, "name", "desc", 1, {}},
        {"local only", [](task& t) { t.name = "L"; }, [](task&) {}, "L", "desc", 1, {}},
        {"remote only", [](task&) {}, [](task& t) { t.name = "R"; }, "R", "desc", 1, {}},
        {"different fields", [](task& t) { t.name = "L"; }, [](task& t) { t.desc = "R"; }, "L", "R", 1, {}},
        {"same field, same value",
         [](task& t) { t.priority = 2; },
         [](task& t) { t.priority = 2; },
         "name",
         "desc",
         2,
         {}},
        {"same field, different values",
         [](task& t) { t.name = "L"; },
         [](task& t) { t.name = "R"; },
         "L",
         "desc",
         1,
         {TaskField::Name}},
        {"a conflict beside a clean merge",
         [](task& t) {
             t.name = "L";
             t.priority = 0;
         },
         [](task& t) {
             t.name = "R";
             t.desc = "R";
             // Only the priority's name changes here, and only its number on the local side. The
             // two count as one field, TaskField::Priority, so this is a conflict and the local 0
             // stays. The description changed on this side alone and is taken over.
             t.priorityName = "Low-ish";
         },
         "L",
         "R",
         0,
         {TaskField::Name, TaskField::Priority}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        task local = base, remote = base;
        c.local(local);
        c.remote(remote);
        // The key takes no part in the merge: the base's key stays, and a different one on the
        // remote side is not reported as a conflict.
        remote.key = "remote key";
        const ThreeWay r = mergeThreeWay(base, local, remote);
        EXPECT_EQ(r.merged.key, "K");
        EXPECT_EQ(r.merged.name, c.name);
        EXPECT_EQ(r.merged.desc, c.desc);
        EXPECT_EQ(r.merged.priority, c.priority);
        // Compares the vectors element by element, so the order of the conflicts counts too: Name
        // before Priority.
        EXPECT_EQ(r.conflicts, c.conflicts);
    }

    // Start and due compare as the user sees them: by day and time of day.
    task local = base, remote = base;
    // One minute after 15:30 is still the same day, and startHour is untouched, so the local side
    // has not changed the start. The remote 10:00 is then taken without a conflict, although both
    // sides differ from the base.
    local.date = base.date + 60.0;
    remote.startHour = 10;
    const ThreeWay r = mergeThreeWay(base, local, remote);
    EXPECT_TRUE(r.conflicts.empty());
    EXPECT_EQ(r.merged.startHour, 10);
    EXPECT_EQ(changedFields(base, local), std::vector<TaskField>{});
    EXPECT_EQ(changedFields(base, remote), std::vector<TaskField>{TaskField::Start});
}

} // namespace
} // namespace tamsel::interchange::merge_test
