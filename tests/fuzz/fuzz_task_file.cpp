// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the task list file's loader and writer.
//
// The first byte of an input chooses the appearance (odd, as "1": dark, so colours are inverted on loading
// and turned back on writing; even, as "0": light); the rest is the file's text. For every input:
//   load(text) -> write -> load -> write
// must give the same tasks after both loads, keep the same number of unreadable rows, and write the
// same text twice. Any difference aborts.

#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/services.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace tamsel;

namespace {

struct Appearances
{
    std::shared_ptr<platform::Settings> light;
    std::shared_ptr<platform::Settings> dark;
};

const Appearances& appearances()
{
    static const Appearances a = [] {
        std::string tmpl = (fs::temp_directory_path() / "tamsel-fuzz-XXXXXX").string();
        const fs::path dir = ::mkdtemp(tmpl.data());
        platform::setClock(std::make_shared<platform::FixedClock>(1704486600.0));
        platform::setCalendar(std::make_shared<platform::Calendar>("America/New_York", "en_US"));
        Appearances made{std::make_shared<platform::Settings>(dir / "light.json"),
                         std::make_shared<platform::Settings>(dir / "dark.json")};
        made.light->setString("AppleInterfaceStyle", "Light");
        made.dark->setString("AppleInterfaceStyle", "Dark");
        // Read once more so that the files are known good before fuzzing starts.
        if (made.dark->getString("AppleInterfaceStyle") != "Dark")
            std::abort();
        return made;
    }();
    return a;
}

[[noreturn]] void mismatch(const char* what, const std::string& input, const std::string& written)
{
    std::fprintf(stderr, "task file round trip: %s\ninput (%zu bytes) and first write (%zu bytes) differ in meaning\n",
                 what, input.size(), written.size());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool dark = (data[0] & 1) != 0;
    platform::setSettings(dark ? appearances().dark : appearances().light);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    TaskManager first;
    TaskFile firstFile(std::nullopt);
    firstFile.loadTaskFile(text, first);
    if (firstFile.invertedColors != dark)
        mismatch("inverted colours do not follow the appearance", text, {});
    const std::string written = firstFile.taskFileText(first);

    TaskManager second;
    TaskFile secondFile(std::nullopt);
    secondFile.loadTaskFile(written, second);
    if (second.tasks.size() != first.tasks.size())
        mismatch("a different number of tasks", text, written);
    for (std::size_t i = 0; i < first.tasks.size(); ++i)
        if (!(second.tasks[i] == first.tasks[i]))
            mismatch("a task reads back differently", text, written);
    if (secondFile.keptRowCount() != firstFile.keptRowCount())
        mismatch("a different number of kept rows", text, written);
    if (secondFile.taskFileText(second) != written)
        mismatch("the second write differs from the first", text, written);
    return 0;
}
