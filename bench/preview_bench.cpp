// What a frame of the preview costs, and the animation export of a whole file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "datafile/layout.h"
#include "datafile/writer.h"
#include "preview/frame.h"

#ifdef YUXPLASM_BENCH_ANIMATION
#include "inspect/animation.h"
#endif

namespace {

// The bytes of a data file with the generator's tables, random block from seed 0.
std::vector<std::uint8_t> data_file() {
    std::vector<std::uint8_t> bytes(datafile::file_size);
    datafile::write_file(bytes.data(), 0);
    return bytes;
}

// One frame after another, as the page plays them; the layers are computed before the first.
void preview_frame(benchmark::State& state) {
    const std::vector<std::uint8_t> file = data_file();
    std::vector<std::uint8_t> rgba(4 * preview::width * preview::height);
    std::uint32_t n = 0;
    preview::draw_frame(file.data(), n, rgba.data());
    for (auto _ : state) {
        preview::draw_frame(file.data(), n, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
        n = (n + 1) % datafile::movement_records;
    }
}
BENCHMARK(preview_frame)->Unit(benchmark::kMicrosecond);

#ifdef YUXPLASM_BENCH_ANIMATION
// The whole --animation export, written to /dev/null.
void animation_export(benchmark::State& state) {
    const std::vector<std::uint8_t> file = data_file();
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (!out) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    bool written = true;
    for (auto _ : state) written = inspect::write_animation(file.data(), out) && written;
    std::fclose(out);
    if (!written) state.SkipWithError("the animation could not be written");
}
BENCHMARK(animation_export)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
