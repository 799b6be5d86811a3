// SPDX-License-Identifier: GPL-3.0-or-later
// Export and import of 100,000 tasks in each interchange format: the text of the whole list, and
// reading it back and merging it into an empty list. The tasks have the mix of a long-used list:
// descriptions of one to several lines, a palette of colours, a tenth hidden, a third closed.

#include "sample_text.h"
#include "interchange/formats.h"
#include "interchange/merge.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "platform/uuid.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using namespace tamsel;
using interchange::Format;

namespace {

// Builds one list of generated tasks and times two paths over it in each format: turning the list
// into text, and parsing that text and merging the result into an empty store. The list is cached
// in a static vector that the export and import benchmarks share, so building it falls outside the
// timed loops. Clock and calendar are fixed before the first task is made, because the task dates
// come from the platform calendar.
constexpr double kNow = 1704486600.0; // 2024-01-05 15:30 in New York

// The static's initialiser runs on the first call only, so later calls leave the installed clock
// and calendar in place.
void pinPlatform()
{
    static const bool done = [] {
        platform::setClock(std::make_shared<platform::FixedClock>(kNow));
        platform::setCalendar(std::make_shared<platform::Calendar>("America/New_York", "en_US"));
        return true;
    }();
    (void)done;
}

using bench::kContacts;
using bench::words;
// The third colour starts with 67/255, a fraction that needs many digits as a decimal, while the
// others are short; the second is the only one whose last component is not 1.
const Color kPalette[] = {{1, 1, 1, 1}, {0.2, 0.4, 1.0, 0.5}, {0.2627450980392157, 0.8, 0.4, 1}, {1, 0.6, 0, 1}};

// Returns a reference to the one cached list, valid for the whole run. Asking for a different
// count refills that same vector, so a reference obtained earlier would then show the new tasks.
const std::vector<task>& generatedTasks(std::size_t count)
{
    static std::vector<task> tasks;
    if (tasks.size() == count)
        return tasks;
    // Has to come before platform::calendar() is read below, or the dates would be made with
    // whatever calendar was set before.
    pinPlatform();
    std::mt19937 rng(20240105);
    const platform::Calendar& cal = platform::calendar();
    tasks.clear();
    tasks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        task t;
        t.key = platform::newUuid();
        // Years run from 2022 to 2025, and days stop at 28 so that each drawn date exists in
        // February too.
        t.date = cal.make(2022 + static_cast<int>(rng() % 4), 1 + static_cast<int>(rng() % 12),
                          1 + static_cast<int>(rng() % 28));
        // Due 0 to 29 days after the date, counted in seconds: a draw of 31 gives 31 % 30 = 1, so
        // 86400 seconds later.
        t.due = t.date + 86400.0 * static_cast<double>(rng() % 30);
        t.name = words(rng, 2 + static_cast<int>(rng() % 4));
        // From 0 to 24 words; a draw of 0 leaves the description empty, so the formats also meet
        // tasks without one.
        t.desc = words(rng, static_cast<int>(rng() % 25));
        t.client = kContacts[rng() % std::size(kContacts)];
        t.teamMember = kContacts[rng() % std::size(kContacts)];
        t.color = kPalette[rng() % std::size(kPalette)];
        t.status = rng() % 3 == 0 ? 1 : 0;
        t.statusName = t.status ? "Closed" : "Open";
        t.priority = static_cast<std::int64_t>(rng() % 3);
        t.priorityName = t.priority == 2 ? "High" : t.priority == 1 ? "Medium" : "Low";
        t.hidden = rng() % 10 == 0;
        t.startHour = static_cast<std::int64_t>(rng() % 24);
        t.startMin = static_cast<std::int64_t>(rng() % 60);
        t.endHour = static_cast<std::int64_t>(rng() % 24);
        t.endMin = static_cast<std::int64_t>(rng() % 60);
        tasks.push_back(std::move(t));
    }
    return tasks;
}

void BM_Export(benchmark::State& state, Format format)
{
    const auto& tasks = generatedTasks(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = interchange::exportTasks(format, tasks);
        // Kept outside the loop because the text dies with each pass; the counter reports the size
        // from the last one.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_Import(benchmark::State& state, Format format)
{
    const auto& tasks = generatedTasks(static_cast<std::size_t>(state.range(0)));
    // Exported once, before the loop, so only reading and merging are timed.
    const std::string text = interchange::exportTasks(format, tasks);
    for (auto _ : state) {
        TaskManager store;
        interchange::ImportResult imported = interchange::importTasks(format, text, store.blankTask());
        const interchange::MergeSummary summary = interchange::mergeTasks(store, std::move(imported.tasks));
        // The store starts empty, so a full round trip adds as many tasks as were exported; a
        // smaller or larger count marks the run as failed instead of reporting a time for partial
        // work.
        if (summary.added != tasks.size())
            state.SkipWithError("not every task was imported");
        benchmark::DoNotOptimize(store.tasks.size());
        state.PauseTiming(); // freeing the list is not part of the import
        // The store is destroyed at the end of the loop body, when the clock is running again, so
        // its list has to be emptied here.
        store.removeAllTasks();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

BENCHMARK_CAPTURE(BM_Export, csv, Format::Csv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, json, Format::Json)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, todotxt, Format::TodoTxt)->Arg(100000)->Unit(benchmark::kMillisecond);
// Fixed at a single pass, where the other formats let the library choose how many to run.
BENCHMARK_CAPTURE(BM_Export, ics, Format::Ics)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Import, csv, Format::Csv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, json, Format::Json)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, todotxt, Format::TodoTxt)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, ics, Format::Ics)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
