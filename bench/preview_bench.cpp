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

// The bytes of a data file with the generator's tables, random block from seed 0; empty
// when they could not be written.
std::vector<std::uint8_t> data_file() {
    std::vector<std::uint8_t> bytes(datafile::file_size);
    std::FILE* fp = std::tmpfile();
    if (!fp) return {};
    const auto quiet = [](std::uint32_t) {};
    datafile::write_movement(fp, quiet);
    datafile::write_palette(fp, quiet);
    datafile::write_random(fp, 0, quiet);
    const bool read = std::fflush(fp) == 0 && std::fseek(fp, 0, SEEK_SET) == 0 &&
                      std::fread(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    std::fclose(fp);
    return read ? bytes : std::vector<std::uint8_t>{};
}

// One frame after another, as the page plays them; the layers are computed before the first.
void preview_frame(benchmark::State& state) {
    const std::vector<std::uint8_t> file = data_file();
    if (file.empty()) {
        state.SkipWithError("cannot write a data file");
        return;
    }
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
    if (file.empty() || !out) {
        state.SkipWithError("cannot write a data file or open /dev/null");
        if (out) std::fclose(out);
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
