// SPDX-License-Identifier: GPL-3.0-or-later
// What a sync spends per task on another client's resource: reading the stored text and merging a
// changed name into it, for a task as a phone or todoman writes it (a zone, a rule, an alarm,
// categories and properties of newer standards).

#include "interchange/vtodo_merge.h"
#include "platform/services.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tamsel;

namespace {

// Times two operations on one fixed calendar text: reading it into a task, and merging an edited
// task back into it. Both start from the same constant text in each pass and discard their result,
// so no pass builds on an earlier one. The platform is pinned and the input tasks are prepared
// before timing starts.
constexpr double kNow = 1704486600.0; // 2024-01-05 15:30 in New York

void pinPlatform()
{
    static const bool done = [] {
        platform::setClock(std::make_shared<platform::FixedClock>(kNow));
        platform::setCalendar(std::make_shared<platform::Calendar>("America/New_York", "en_US"));
        return true;
    }();
    (void)done;
}

// Lines end in CRLF, as iCalendar requires. The description is folded: the first space of its
// second line marks the continuation and the other belongs to the text, so it reads "wrote it,
// across two lines" once the escaped comma is undone.
const std::string kPeerText = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example Corp.//CalDAV Client//EN\r\n"
                              "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
                              "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                              "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
                              "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                              "END:DAYLIGHT\r\nEND:VTIMEZONE\r\nBEGIN:VTODO\r\nUID:phone-42\r\n"
                              "DTSTAMP:20240102T080000Z\r\nSUMMARY:Zahnarzt anrufen\r\n"
                              "DESCRIPTION:A description long enough to be folded by the client that wrote\r\n"
                              "  it\\, across two lines\r\nDTSTART;TZID=Europe/Berlin:20240110T090000\r\n"
                              "DUE;TZID=Europe/Berlin:20240110T100000\r\nRRULE:FREQ=MONTHLY;COUNT=6\r\n"
                              "CATEGORIES:health,calls\r\nPRIORITY:4\r\nCONCEPT:https://example.org/c\r\n"
                              "X-PHONE-COLOR:teal\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
                              "TRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";

// The task handed to the reader along with the text; its values are constants, so each run passes
// the same one.
task blank()
{
    task t;
    t.date = t.due = kNow;
    t.client = t.teamMember = kUnassigned;
    t.startHour = 8;
    t.endHour = 17;
    return t;
}

void BM_ReadStoredCalendar(benchmark::State& state)
{
    pinPlatform();
    const task b = blank();
    for (auto _ : state)
        benchmark::DoNotOptimize(interchange::readStoredCalendar(kPeerText, b).t.name.size());
}

void BM_MergeNameIntoCalendar(benchmark::State& state)
{
    pinPlatform();
    // The base comes from the very text that is merged into, so base and edited differ in the name
    // alone and the merge has one change to carry over.
    const task base = interchange::readStoredCalendar(kPeerText, blank()).t;
    task edited = base;
    // The comma matters: iCalendar text values write it as a backslash and a comma.
    edited.name = "Zahnarzt anrufen, dringend";
    for (auto _ : state)
        benchmark::DoNotOptimize(interchange::mergeIntoCalendar(kPeerText, base, edited, kNow).size());
}

BENCHMARK(BM_ReadStoredCalendar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeNameIntoCalendar)->Unit(benchmark::kMicrosecond);

} // namespace
