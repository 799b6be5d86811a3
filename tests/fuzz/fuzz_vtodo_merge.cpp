// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for merging a task into another client's calendar text. The first byte chooses the
// edit, the rest is the stored text. Whatever the text, reading it either refuses it with an
// ImportError or gives a task; merging an edit into it then gives a text that reads again, with the
// edit in it, and merging no edit gives the text back unchanged. Any other outcome aborts.

#include "interchange/import_result.h"
#include "interchange/vtodo_merge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tamsel;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "vtodo merge: %s\n", what);
    std::abort();
}

void edit(task& t, std::uint8_t choice)
{
    switch (choice % 6) {
    case 0:
        t.name = "Fuzzed, with \\ and ; and a line\nbreak";
        break;
    case 1:
        t.due += 86400.0;
        break;
    case 2:
        t.startHour = (t.startHour + 1) % 24;
        break;
    case 3:
        t.status = t.status == 0 ? 1 : 0;
        t.statusName = t.status == 0 ? "Open" : "Closed";
        break;
    case 4:
        t.priority = (t.priority + 1) % 3;
        break;
    default:
        t.client = "Client, 100%";
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    task blank;
    blank.date = blank.due = 1704486600.0;
    blank.client = blank.teamMember = kUnassigned;
    blank.startHour = 8;
    blank.endHour = 17;
    constexpr TimePoint now = 1704573000.0;

    task base;
    try {
        base = interchange::readStoredCalendar(text, blank).t;
    } catch (const interchange::ImportError&) {
        return 0; // refused, with its reason: fine
    }
    if (interchange::mergeIntoCalendar(text, base, base, now) != text)
        fail("merging no change altered the text");
    task edited = base;
    edit(edited, data[0]);
    std::string merged;
    try {
        merged = interchange::mergeIntoCalendar(text, base, edited, now);
    } catch (const interchange::ImportError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fail("a text that reads is refused by the merge");
    }
    task back;
    try {
        back = interchange::readStoredCalendar(merged, blank).t;
    } catch (const interchange::ImportError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fail("the merged text no longer reads");
    }
    for (const interchange::TaskField f : interchange::changedFields(base, edited))
        for (const interchange::TaskField g : interchange::changedFields(back, edited))
            if (f == g) {
                std::fprintf(stderr, "field %s\n", interchange::fieldName(f).c_str());
                std::fprintf(stderr, "%s\n", merged.c_str());
                fail("the edited field does not read back as written");
            }
    return 0;
}
