// SPDX-License-Identifier: GPL-3.0-or-later
// Task list file, views, ordering and search over generated lists of 1,000 to 1,000,000 tasks
// (sample_task_file.h makes them).

#include "sample_task_file.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "model/week_layout.h"
#include "platform/file_io.h"
#include "platform/services.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;

namespace {

constexpr double kNow = 1704486600.0; // 2024-01-05 15:30 in New York

const fs::path& benchFolder()
{
    static const fs::path folder = [] {
        std::string tmpl = (fs::temp_directory_path() / "tamsel-bench-XXXXXX").string();
        fs::path dir = ::mkdtemp(tmpl.data());
        platform::setClock(std::make_shared<platform::FixedClock>(kNow));
        platform::setCalendar(std::make_shared<platform::Calendar>("America/New_York", "en_US"));
        platform::setSettings(std::make_shared<platform::Settings>(dir / "settings.json"));
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(benchFolder(), ec);
        });
        return dir;
    }();
    return folder;
}

using bench::sampleTaskFile;

// One file per size, written once.
const fs::path& fileOf(std::size_t count)
{
    static std::map<std::size_t, fs::path> files;
    auto it = files.find(count);
    if (it != files.end())
        return it->second;
    fs::path path = benchFolder() / ("tamsellist-" + std::to_string(count) + ".txt");
    const std::string text = sampleTaskFile(count);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return files.emplace(count, path).first->second;
}

// A store loaded from the file of that size, kept for the benchmarks that do not change it.
TaskManager& loadedStore(std::size_t count)
{
    static std::map<std::size_t, std::unique_ptr<TaskManager>> stores;
    auto& slot = stores[count];
    if (!slot) {
        slot = std::make_unique<TaskManager>();
        TaskFile file(fileOf(count));
        file.loadTaskFile(file.readTaskFile(), *slot);
    }
    return *slot;
}

long maxRssKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The process's resident bytes now.
double residentBytes()
{
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Registered first so that the process peak is that of the loaded store, not of the others.
void BM_PeakMemoryLoaded(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const fs::path& path = fileOf(count);
    for (auto _ : state) {
        const double before = residentBytes();
        TaskManager store;
        TaskFile file(path);
        file.loadTaskFile(file.readTaskFile(), store);
        store.refreshTasksInView(0);
        benchmark::DoNotOptimize(store.tasksInView.slotOrder().data());
        state.counters["maxrss_MiB"] = static_cast<double>(maxRssKiB()) / 1024.0;
        // What the loaded store holds resident, the loaded text it keeps for writing included.
        state.counters["store_B_per_task"] = (residentBytes() - before) / static_cast<double>(count);
        state.counters["file_MiB"] = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
    }
}
// One size per run for a true peak: `--benchmark_filter='BM_PeakMemoryLoaded/1000000'`.
BENCHMARK(BM_PeakMemoryLoaded)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The command line's whole path for a change: the list read and loaded, then written back. Alone
// in its run for a true peak: `--benchmark_filter='BM_PeakMemoryLoadedAndWritten/100000'`.
void BM_PeakMemoryLoadedAndWritten(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const fs::path& path = fileOf(count);
    const fs::path written = benchFolder() / ("peak-written-" + std::to_string(count) + ".txt");
    for (auto _ : state) {
        TaskManager store;
        TaskFile file(path);
        file.loadTaskFile(file.readTaskFile(), store);
        TaskFile out(written);
        if (!out.writeTaskFile(store))
            state.SkipWithError("the list could not be written");
        state.counters["maxrss_MiB"] = static_cast<double>(maxRssKiB()) / 1024.0;
        state.counters["file_MiB"] = static_cast<double>(fs::file_size(written)) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_PeakMemoryLoadedAndWritten)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReadAndLoad(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const fs::path& path = fileOf(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<TaskManager>();
        state.ResumeTiming();
        TaskFile file(path);
        file.loadTaskFile(file.readTaskFile(), *store);
        benchmark::DoNotOptimize(store->tasks.slotOrder().data());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_ReadAndLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The command line's read for a list it only shows: the file mapped, its texts copied into the
// tasks, the mapping released.
void BM_MapAndLoad(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const fs::path& path = fileOf(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<TaskManager>();
        state.ResumeTiming();
        {
            platform::MappedFile mapped(path);
            TaskFile file(path);
            file.loadTaskFile(mapped.bytes(), *store);
        }
        benchmark::DoNotOptimize(store->tasks.slotOrder().data());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_MapAndLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole write: composing the text, the temporary file, flushing it to disk and the rename.
void BM_Write(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    TaskManager& store = loadedStore(count);
    TaskFile file(benchFolder() / ("written-" + std::to_string(count) + ".txt"));
    for (auto _ : state)
        benchmark::DoNotOptimize(file.writeTaskFile(store));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_Write)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The text alone, without the disk.
void BM_ComposeText(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    TaskManager& store = loadedStore(count);
    TaskFile file(std::nullopt);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.taskFileText(store));
}
BENCHMARK(BM_ComposeText)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RefreshTasksInView(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const std::int64_t view = state.range(1);
    TaskManager& store = loadedStore(count);
    for (auto _ : state) {
        store.refreshTasksInView(view);
        benchmark::DoNotOptimize(store.tasksInView.slotOrder().data());
    }
    state.counters["rows"] = static_cast<double>(store.tasksInView.size());
}
BENCHMARK(BM_RefreshTasksInView)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 6, 9, 10}})
    ->ArgNames({"tasks", "view"})
    ->Unit(benchmark::kMillisecond);

// A view switch: the rebuild after another view was shown, so the rows change.
void BM_SwitchView(benchmark::State& state)
{
    TaskManager& store = loadedStore(static_cast<std::size_t>(state.range(0)));
    std::int64_t views[] = {0, 9, 6, 2};
    std::size_t i = 0;
    for (auto _ : state) {
        store.refreshTasksInView(views[i++ % std::size(views)]);
        benchmark::DoNotOptimize(store.tasksInView.slotOrder().data());
    }
}
BENCHMARK(BM_SwitchView)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The eleven columns, in the table's order.
const char* const kSortColumns[] = {"DateCellID",     "StartTimeID",      "EndTimeID",  "NameCellID",
                                    "ClientCellID",   "TeamMemberCellID", "DescCellID", "StatusCellID",
                                    "PriorityCellID", "DueCellID",        "KeyCellID"};

// A header click: the store's sort, then the table's rebuild of the view. Each run starts from
// the file's order, not from the order the previous run left.
void BM_SortTasks(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const char* column = kSortColumns[state.range(1)];
    const bool ascending = state.range(2) != 0;
    const TaskManager& source = loadedStore(count);
    TaskManager store;
    for (auto _ : state) {
        state.PauseTiming();
        store = source;
        state.ResumeTiming();
        store.sortTasks(column, ascending);
        store.refreshTasksInView(0);
        benchmark::DoNotOptimize(store.tasksInView.slotOrder().data());
    }
    state.SetLabel(std::string(column) + (ascending ? " ascending" : " descending"));
}
BENCHMARK(BM_SortTasks)
    ->ArgsProduct({{100000}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 0}})
    ->ArgNames({"tasks", "column", "asc"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTasks)
    ->ArgsProduct({{1000000}, {0, 3, 6, 1}, {1, 0}})
    ->ArgNames({"tasks", "column", "asc"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// One keystroke in the search field: the store's search with the longer or shorter term, then
// the table's rebuild of the view.
void BM_SearchKeystroke(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    TaskManager store = loadedStore(count);
    const char* const terms[] = {"c", "ca", "cal", "ca"};
    std::size_t i = 0;
    store.search(terms[0]);
    for (auto _ : state) {
        store.search(terms[++i % std::size(terms)]);
        store.refreshTasksInView(0);
        benchmark::DoNotOptimize(store.tasksInView.slotOrder().data());
    }
    state.counters["rows"] = static_cast<double>(store.tasksInView.size());
}
BENCHMARK(BM_SearchKeystroke)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The first keystroke after a load: the store has just read the file and never searched, so
// whatever the search keeps of the tasks is made now, inside the timing (the load is not timed).
void BM_FirstSearchAfterLoad(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    TaskFile file(fileOf(count));
    const auto text = file.readTaskFile();
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<TaskManager>();
        std::string copy = text; // the window's load: the store keeps the text it read
        file.loadTaskFile(std::move(copy), *store);
        state.ResumeTiming();
        store->search("c");
        store->refreshTasksInView(0);
        benchmark::DoNotOptimize(store->tasksInView.slotOrder().data());
        rows = store->tasksInView.size();
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FirstSearchAfterLoad)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

// The week view's layout of one week (the week of "now", which the sample's dates cover): every
// task of the list is looked at once, only the week's are placed.
void BM_WeekLayout(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    TaskManager& store = loadedStore(count);
    std::size_t placed = 0;
    for (auto _ : state) {
        const WeekLayout week = layoutWeek(store, kNow, WeekGrouping::TeamMember, platform::calendar());
        placed = 0;
        for (const auto& cell : week.cells)
            placed += cell.size();
        benchmark::DoNotOptimize(week.cells.data());
    }
    state.counters["placed"] = static_cast<double>(placed);
}
BENCHMARK(BM_WeekLayout)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The status line's count of overdue tasks, worked out at every reload of the table.
void BM_OverdueCount(benchmark::State& state)
{
    TaskManager& store = loadedStore(static_cast<std::size_t>(state.range(0)));
    std::size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = store.overdueCount());
    state.counters["overdue"] = static_cast<double>(n);
}
BENCHMARK(BM_OverdueCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
