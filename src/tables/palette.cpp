// The colour palette: each component is the product of two sine waves of different speeds.
#include "tables/palette.h"

#include <cmath>

namespace tables {

namespace {

// sin(i / first) * sin(i / second) * 31 + 31. The product of the two sines lies in -1..1,
// so the component lies in 0..62 and its truncation always rounds down.
real component(real i, int first, int second) {
    const real a = static_cast<real>(std::sin(wave_arg(i, first)));
    const real b = static_cast<real>(std::sin(wave_arg(i, second)));
    return a * b * 31 + 31;
}

std::uint8_t truncate(real value) { return static_cast<std::uint8_t>(static_cast<int>(value)); }

}  // namespace

palette_reals palette_values(std::uint32_t i) {
    palette_reals v{};
    v.red = component(i, 20, 15);
    v.green = component(i, 35, 22);
    v.blue = component(i, 13, 30);
    return v;
}

palette_entry palette(std::uint32_t i) {
    const palette_reals v = palette_values(i);
    return {truncate(v.red), truncate(v.green), truncate(v.blue)};
}

}  // namespace tables
