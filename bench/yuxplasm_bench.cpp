// What one movement record, palette entry and random value costs, and a whole run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/run.h"
#include "datafile/layout.h"
#include "tables/movement.h"
#include "tables/palette.h"
#include "tables/random.h"

namespace fs = std::filesystem;

namespace {

// Steps through every record index in turn, wrapping at movement_records so each call stays in
// range.
void movement_record(benchmark::State& state) {
    std::uint32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables::movement(count));
        count = (count + 1) % datafile::movement_records;
    }
}
BENCHMARK(movement_record);

// Cycles through every palette index the same way, wrapping at palette_entries.
void palette_entry(benchmark::State& state) {
    std::uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables::palette(i));
        i = static_cast<std::uint32_t>((i + 1) % datafile::palette_entries);
    }
}
BENCHMARK(palette_entry);

void random_value(benchmark::State& state) {
    std::uint32_t generator = 12345;
    for (auto _ : state) benchmark::DoNotOptimize(tables::next_random(generator));
}
BENCHMARK(random_value);

// The whole run, writing YUXSPLASM.DAT into a temporary folder, its console sent to
// /dev/null so that the benchmark's own report stays readable.
void whole_run(benchmark::State& state) {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path, used
    // for the working directory and the final removal.
    std::string pattern = (fs::temp_directory_path() / "yuxplasm-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const fs::path home = fs::current_path();
    fs::current_path(pattern);
    // Flushes first, so earlier buffered output reaches the console rather than /dev/null.
    std::fflush(stdout);
    const int console = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    int status = 0;
    // ORing keeps any nonzero status from any iteration, so one failed run fails the benchmark.
    for (auto _ : state) status |= app::run();
    // Flushes the run's buffered output into /dev/null before the console is put back.
    std::fflush(stdout);
    dup2(console, STDOUT_FILENO);
    close(null);
    close(console);
    // Leaves the folder before removing it.
    fs::current_path(home);
    fs::remove_all(pattern);
    if (status != 0) state.SkipWithError("the run failed");
}
BENCHMARK(whole_run)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
