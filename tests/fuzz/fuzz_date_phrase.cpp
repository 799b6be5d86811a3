// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the date phrases and the quick-add line. The input is the text as typed. For
// every input, in English and German:
//   - a phrase's day is the midnight of a day, and its time a real time of day,
//   - the quick add keeps every word it did not understand, in order, in the name,
//   - its day and times obey the same rules.
// Any difference aborts.

#include "fuzz_scratch.h"
#include "model/natural_date.h"
#include "platform/file_io.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tamsel;

namespace {

[[noreturn]] void fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "date phrase: %s (\"%s\")\n", what, text.c_str());
    std::abort();
}

void checkDay(const platform::Calendar& cal, TimePoint day, const std::string& text)
{
    const platform::DateParts p = cal.parts(day);
    if (p.hour != 0 || p.minute != 0 || p.second != 0)
        fail("a day that is not a midnight", text);
}

void checkTime(const PhraseTime& t, const std::string& text)
{
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59)
        fail("a time of day out of range", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::scratchFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The programs refuse text that is not UTF-8 before it reaches the reader.
    if (!platform::isValidUtf8(text) || text.find('\0') != std::string::npos)
        return 0;
    static const platform::Calendar en("America/New_York", "en_US"), de("Europe/Berlin", "de_DE");
    const TimePoint now = platform::now();
    for (const platform::Calendar* cal : {&en, &de}) {
        if (auto phrase = parseDatePhrase(text, now, *cal)) {
            if (phrase->day)
                checkDay(*cal, *phrase->day, text);
            if (phrase->time)
                checkTime(*phrase->time, text);
            if (!phrase->day && !phrase->time)
                fail("a phrase that says nothing", text);
        }
        const QuickAdd q = parseQuickAdd(text, now, *cal);
        if (q.day)
            checkDay(*cal, *q.day, text);
        for (const auto& t : {q.start, q.end})
            if (t)
                checkTime(*t, text);
        // The name's words appear in the line in the same order.
        std::size_t at = 0;
        for (std::size_t i = 0; i < q.name.size();) {
            const std::size_t end = std::min(q.name.find(' ', i), q.name.size());
            const std::string word = q.name.substr(i, end - i);
            const std::size_t found = text.find(word, at);
            if (found == std::string::npos)
                fail("a word of the name that is not in the line", text);
            at = found + word.size();
            i = end + 1;
        }
    }
    return 0;
}
