// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the import formats. The first byte chooses the format (iCalendar, CSV, JSON,
// todo.txt), the rest is the file. For every input the import either refuses it with an
// ImportError or gives tasks, and then what those tasks export to imports again, to as many tasks
// with the same keys: a list Tamsel wrote out must always come back in. Any other outcome aborts.

#include "interchange/formats.h"
#include "interchange/import_result.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tamsel;
using interchange::Format;

namespace {

[[noreturn]] void fail(Format format, const char* what)
{
    std::fprintf(stderr, "import %s: %s\n", interchange::formatName(format), what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    constexpr Format kFormats[] = {Format::Ics, Format::Csv, Format::Json, Format::TodoTxt};
    const Format format = kFormats[data[0] % 4];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    task blank;
    blank.key = "";
    blank.statusName = "Open";
    blank.priorityName = "Low";
    blank.client = blank.teamMember = kUnassigned;

    interchange::ImportResult first;
    try {
        first = interchange::importTasks(format, text, blank);
    } catch (const interchange::ImportError&) {
        return 0; // refused, with its reason: fine
    }
    // Tasks without a key get one when merged; give them one here, as the export needs it.
    for (std::size_t i = 0; i < first.tasks.size(); ++i)
        if (first.tasks[i].key.empty())
            first.tasks[i].key = "FUZZ-" + std::to_string(i);

    const std::string exported = interchange::exportTasks(format, first.tasks);
    interchange::ImportResult second;
    try {
        second = interchange::importTasks(format, exported, blank);
    } catch (const interchange::ImportError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fail(format, "an exported list is refused on import");
    }
    if (second.tasks.size() != first.tasks.size())
        fail(format, "an exported list imports to another number of tasks");
    for (std::size_t i = 0; i < first.tasks.size(); ++i)
        if (second.tasks[i].key != first.tasks[i].key)
            fail(format, "an exported task imports under another key");
    return 0;
}
