// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/vtodo.h"

#include "core/interchange/same_task.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tamsel::interchange {
namespace {

using tamsel::testing::expectSameTask;
using tamsel::testing::kTestNow;

/// The blank task of a store at its start: dates now, nobody assigned, 8:00 to 17:00.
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
    return platform::calendar().make(y, m, d);
}

// Differs from blank() in its name, people, colour and times, so a field that got lost and fell
// back to the default shows up as a mismatch.
task sample()
{
    task t;
    t.key = "5A1B0C3D-0000-4000-8000-00000000000A";
    t.date = day(2024, 1, 5);
    t.name = "Call back";
    t.desc = "Ring the client";
    t.client = "Acme";
    t.teamMember = "Dana";
    t.color = {0.2, 0.4, 1.0, 0.5};
    t.due = day(2024, 1, 9);
    t.status = 0;
    t.priority = 2;
    t.statusName = "Open";
    t.priorityName = "High";
    t.startHour = 9;
    t.startMin = 30;
    t.endHour = 12;
    t.endMin = 15;
    return t;
}

/// Whether an X-TAMSEL-* line of the text holds a comma not escaped by a backslash: a server that
/// does not know the property reads such a value as a list and keeps only what comes before it.
bool ownValueHoldsABareComma(std::string text)
{
    // Unfolds first, since a fold may fall between a backslash and its comma. The text is a copy,
    // so it can be changed here.
    for (std::size_t fold; (fold = text.find("\r\n ")) != std::string::npos;)
        text.erase(fold, 3);
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without CR LF ends where the text does. The step to end + 2 then lands past
        // the end and stops the loop.
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        const std::string_view line(text.data() + start, end - start);
        if (line.starts_with("X-TAMSEL-")) {
            // Starts at the colon, so commas among the parameters are not looked at. With no colon
            // find gives npos and the loop does not run.
            for (std::size_t i = line.find(':'); i < line.size(); ++i) {
                if (line[i] != ',')
                    continue;
                // Counts the backslashes right before the comma. An odd number escapes it. With an
                // even number they pair off among themselves: after two, which stand for one
                // literal backslash, the comma is bare.
                std::size_t slashes = 0;
                while (slashes < i && line[i - 1 - slashes] == '\\')
                    ++slashes;
                if (slashes % 2 == 0)
                    return true;
            }
        }
        start = end + 2;
    }
    return false;
}

// One row of the round-trip table: a description and the change to make to sample().
struct RoundTrip
{
    const char* what;
    void (*change)(task&);
};

class VtodoRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

// Writes the changed task and reads it back twice, first as a lone VTODO and then within a
// calendar. The read starts from blank(), so equality shows that the values came from the text.
TEST_P(VtodoRoundTrip, TaskComesBackExactly)
{
    task t = sample();
    GetParam().change(t);
    const std::string text = taskToVtodo(t);
    // With position 0, rfind can match only at the start, so this asks whether the text begins
    // with that line.
    EXPECT_EQ(text.rfind("BEGIN:VTODO\r\n", 0), 0u) << text;
    EXPECT_FALSE(ownValueHoldsABareComma(text)) << text;
    expectSameTask(vtodoToTask(text, blank()), t);
    // The same through a whole calendar.
    const ImportResult back = vcalendarToTasks(tasksToVcalendar({t, sample()}), blank());
    // The unchanged second task shows that order is kept and that nothing of the first leaks into
    // it. Except where a case clears the key, both have the same UID and must still come back as
    // two tasks.
    ASSERT_EQ(back.tasks.size(), 2u);
    expectSameTask(back.tasks[0], t);
    expectSameTask(back.tasks[1], sample());
}

// Tests are named by index because the descriptions hold blanks and commas, which GoogleTest does
// not allow in names. Inserting a row therefore renames those after it. The out-of-range row
// starts at 25:-10, which is 0:50 on the next day, and still must come back as 25 and -10. The row
// with instants adds 1 h 2 min 3.25 s and puts the due date three days before the start.
INSTANTIATE_TEST_SUITE_P(
    Fields, VtodoRoundTrip,
    ::testing::Values(
        RoundTrip{"typical", [](task&) {}}, RoundTrip{"closed", [](task& t) { t.status = 1, t.statusName = "Closed"; }},
        RoundTrip{"status beyond the two known, custom names",
                  [](task& t) { t.status = 7, t.statusName = "Waiting", t.priority = -3, t.priorityName = "Meh"; }},
        RoundTrip{"medium and low, empty names",
                  [](task& t) { t.priority = 1, t.priorityName = "", t.statusName = ""; }},
        RoundTrip{"hidden, no key", [](task& t) { t.hidden = true, t.key = ""; }},
        RoundTrip{"hours out of range roll over",
                  [](task& t) { t.startHour = 25, t.startMin = -10, t.endHour = 0, t.endMin = 600; }},
        RoundTrip{"instants with a time of day and a fraction",
                  [](task& t) { t.date += 3723.25, t.due = t.date - 86400 * 3; }},
        RoundTrip{"texts that iCalendar escapes, folds or must keep",
                  [](task& t) {
                      // Long enough to be folded, with characters of two and three bytes where the
                      // folds may fall.
                      t.name = "Quote, \"semi\"; back\\slash: a long name " + std::string(40, 'x') +
                               " with ééééééééééééééééééééééééééééééééééééé and 漢字漢字漢字漢字漢字";
                      // Mixes LF, CR LF and a tab, which must each come back as they were.
                      t.desc = "line one\nline two\r\n\tthird, with; marks\\";
                      t.client = "Acme, Inc; \"West\"\nBranch";
                      t.teamMember = " Ann  Lee ";
                      t.priorityName = "\t";
                  }},
        RoundTrip{"empty texts", [](task& t) { t.name = t.desc = t.client = t.teamMember = ""; }},
        RoundTrip{"blanks at the ends", [](task& t) { t.name = "  padded\t", t.desc = " \n"; }},
        RoundTrip{"colours with long decimals",
                  [](task& t) {
                      // 1e-20 would turn into 0 if it were written with a fixed, small number of
                      // decimals.
                      t.color = {0.2627450980392157, 1e-20, 0.0, 1.0};
                  }},
        RoundTrip{"dates far apart", [](task& t) { t.date = day(1950, 6, 30), t.due = day(2099, 12, 31); }}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return "case" + std::to_string(info.index); });

class VtodoFromOtherClients : public ::testing::Test
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }

    // Puts a calendar frame of another program round the given text, which must end in CR LF
    // because END:VCALENDAR follows it directly.
    static std::string calendar(const std::string& vtodo)
    {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n" + vtodo + "END:VCALENDAR\r\n";
    }
};

TEST_F(VtodoFromOtherClients, SummaryDueAndStatusOnlyGiveASensibleTask)
{
    const ImportResult r = vcalendarToTasks(calendar("BEGIN:VTODO\r\nUID:abc-1@other\r\nDTSTAMP:20240101T000000Z\r\n"
                                                     "SUMMARY:Buy milk\r\nDUE;VALUE=DATE:20240110\r\n"
                                                     "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                                                     "BEGIN:VTODO\r\nSUMMARY:Pay rent\r\n"
                                                     "DUE:20240102T143000Z\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n"),
                                            blank());
    ASSERT_EQ(r.tasks.size(), 2u);
    const task& milk = r.tasks[0];
    // The UID is taken over as it stands, whatever its form. The second task has none and gets an
    // empty key rather than a made-up one.
    EXPECT_EQ(milk.key, "abc-1@other");
    EXPECT_EQ(milk.name, "Buy milk");
    EXPECT_EQ(milk.due, day(2024, 1, 10));
    EXPECT_EQ(milk.date, kTestNow); // starts now: it is due later
    EXPECT_EQ(milk.status, 0);
    EXPECT_EQ(milk.statusName, "Open");
    EXPECT_EQ(milk.client, kUnassigned);
    EXPECT_EQ(milk.teamMember, kUnassigned);
    EXPECT_EQ(milk.color, Color{});
    EXPECT_FALSE(milk.hidden);
    EXPECT_EQ(milk.startHour, 8);
    EXPECT_EQ(milk.endHour, 17); // a due day without a time keeps the default end

    const task& rent = r.tasks[1];
    EXPECT_EQ(rent.key, "");
    EXPECT_EQ(rent.status, 1);
    EXPECT_EQ(rent.statusName, "Closed");
    EXPECT_EQ(rent.due, day(2024, 1, 2));
    EXPECT_EQ(rent.date, day(2024, 1, 2)); // due before today: starts on its due day
    EXPECT_EQ(rent.endHour, 9);            // 14:30 UTC is 9:30 in New York
    EXPECT_EQ(rent.endMin, 30);
}

TEST_F(VtodoFromOtherClients, PrioritiesAndTimeZonesAsOtherClientsWriteThem)
{
    // The start is given in New York time, and open tells whether the status is 0.
    struct Case
    {
        const char* properties;
        std::int64_t priority;
        const char* priorityName;
        std::int64_t startHour, startMin;
        bool open;
    };
    // A time without a zone is local, so 07:00 stays 7. 15:00 in Berlin is 14:00 UTC and so 9:00,
    // and 12:00 UTC is 7:00. A DATE has no time and leaves the default 8:00. PRIORITY:0 means
    // undefined in iCalendar, so it gets no name, unlike the Low of 6.
    const std::vector<Case> cases = {
        {"PRIORITY:1\r\nDTSTART:20240105T070000\r\nSTATUS:IN-PROCESS\r\n", 2, "High", 7, 0, true},
        {"PRIORITY:4\r\nDTSTART;TZID=Europe/Berlin:20240105T150000\r\n", 2, "High", 9, 0, true},
        {"PRIORITY:5\r\nDTSTART;VALUE=DATE:20240105\r\nSTATUS:CANCELLED\r\n", 1, "Medium", 8, 0, false},
        {"PRIORITY:6\r\nDTSTART:20240105T120000Z\r\n", 0, "Low", 7, 0, true},
        {"PRIORITY:0\r\n", 0, "", 8, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        // Here vtodoToTask is given a whole calendar, while the round trip hands it a bare VTODO.
        // It takes both.
        const task t = vtodoToTask(
            calendar(std::string("BEGIN:VTODO\r\nSUMMARY:x\r\n") + c.properties + "END:VTODO\r\n"), blank());
        EXPECT_EQ(t.priority, c.priority);
        EXPECT_EQ(t.priorityName, c.priorityName);
        EXPECT_EQ(t.startHour, c.startHour);
        EXPECT_EQ(t.startMin, c.startMin);
        EXPECT_EQ(t.status == 0, c.open);
    }
}

TEST_F(VtodoFromOtherClients, AChangedStandardPropertyWinsOverTheStaleExtension)
{
    task t = sample();
    std::string text = taskToVtodo(t);
    // Replaces one line up to its CR LF, as another client would that leaves the X-TAMSEL lines
    // alone. It suits only unfolded lines, as a continuation would be left behind. A failed ASSERT
    // leaves the lambda, not the test.
    auto replaceLine = [&text](const std::string& prefix, const std::string& line) {
        const std::size_t at = text.find("\r\n" + prefix);
        ASSERT_NE(at, std::string::npos) << prefix;
        const std::size_t end = text.find("\r\n", at + 2);
        text.replace(at + 2, end - at - 2, line);
    };
    replaceLine("STATUS:", "STATUS:COMPLETED");
    replaceLine("PRIORITY:", "PRIORITY:9");
    // 20:00 UTC is 15:00 in New York, while the extension still holds the old end of 12:15.
    replaceLine("DUE:", "DUE:20240120T200000Z");
    const task back = vtodoToTask(text, blank());
    EXPECT_EQ(back.status, 1);
    EXPECT_EQ(back.statusName, "Closed");
    EXPECT_EQ(back.priority, 0);
    // The name has to follow the new level. Keeping "High" from the extension would pair it with
    // priority 0.
    EXPECT_EQ(back.priorityName, "Low");
    EXPECT_EQ(back.due, day(2024, 1, 20));
    EXPECT_EQ(back.endHour, 15);
    EXPECT_EQ(back.endMin, 0);
    // What nobody changed stays exact.
    EXPECT_EQ(back.date, t.date);
    EXPECT_EQ(back.startHour, 9);
    EXPECT_EQ(back.color, t.color);
    EXPECT_EQ(back.client, "Acme");
}

TEST_F(VtodoFromOtherClients, UnreadableInputIsRefusedNamingTheRecord)
{
    struct Case
    {
        std::string text;
        std::string message;
    };
    // Each message is only a part of the expected one. In the second row the first VTODO is good,
    // yet the whole file is refused. Records count from 1, and the UID is named where there is
    // one.
    const std::vector<Case> cases = {
        {"just some text\n", "not an iCalendar file"},
        {calendar("BEGIN:VTODO\r\nUID:u1\r\nSUMMARY:ok\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:u2\r\n"
                  "DUE:2024xx\r\nEND:VTODO\r\n"),
         "VTODO 2 (UID u2)"},
        {calendar("BEGIN:VTODO\r\nX-TAMSEL-COLOR:red\r\nEND:VTODO\r\n"), "VTODO 1: X-TAMSEL-COLOR"},
        {calendar("BEGIN:VTODO\r\nX-TAMSEL-HIDDEN:maybe\r\nEND:VTODO\r\n"), "X-TAMSEL-HIDDEN"},
        {calendar("BEGIN:VTODO\r\nX-TAMSEL-STATUS:one\r\nEND:VTODO\r\n"), "X-TAMSEL-STATUS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            vcalendarToTasks(c.text, blank());
            // Reached only if nothing was thrown. It does not end the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const ImportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The VTIMEZONE comes last, so the start cannot be worked out until the whole calendar has been
// read. Both offsets are +03:00, so no change of clock plays a part.
TEST_F(VtodoFromOtherClients, ACalendarsOwnTimeZoneNamesTheTimes)
{
    // A zone known only by the calendar's VTIMEZONE, after the task that uses it, as some clients
    // write them; a VALARM inside the task.
    const ImportResult r =
        vcalendarToTasks(calendar("BEGIN:VTODO\r\nSUMMARY:x\r\nDTSTART;TZID=Office Time:20240105T150000\r\n"
                                  "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                                  "END:VTODO\r\n"
                                  "BEGIN:VTIMEZONE\r\nTZID:Office Time\r\nBEGIN:STANDARD\r\n"
                                  "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\n"
                                  "END:STANDARD\r\nEND:VTIMEZONE\r\n"),
                         blank());
    ASSERT_EQ(r.tasks.size(), 1u);
    EXPECT_EQ(r.tasks[0].startHour, 7); // 15:00 at +03:00 is 7:00 in New York
    EXPECT_EQ(r.tasks[0].date, day(2024, 1, 5));
}

TEST_F(VtodoFromOtherClients, AFileCutShortIsRefusedNamingWhereTheTaskBegins)
{
    const std::string whole = tasksToVcalendar({sample(), sample()});
    // Cuts right before the last END:VTODO, which leaves the first task complete and the second
    // one open. The file is refused as a whole, not reduced to its first task.
    const std::string cut = whole.substr(0, whole.rfind("END:VTODO"));
    try {
        vcalendarToTasks(cut, blank());
        ADD_FAILURE() << "accepted";
    } catch (const ImportError& e) {
        // The line number is the count of line breaks before the second BEGIN:VTODO, plus one.
        // Working it out keeps the test valid when the writer puts out more or fewer lines.
        const std::size_t secondBegins = static_cast<std::size_t>(
            std::count(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.rfind("BEGIN:VTODO")), '\n') +
            1);
        EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(secondBegins) + ": the VTODO", 0), 0u)
            << e.what();
    }
}

TEST_F(VtodoFromOtherClients, ACalendarOfEventsOnlyGivesNoTasksAndAWarning)
{
    // A calendar that is well formed but holds no VTODO is no error for an import, unlike text
    // that is not iCalendar at all. The warning is what tells the user why nothing came in.
    const ImportResult r = vcalendarToTasks(
        calendar("BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240105T100000Z\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\n"), blank());
    EXPECT_TRUE(r.tasks.empty());
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("no tasks"), std::string::npos);
}

} // namespace
} // namespace tamsel::interchange
