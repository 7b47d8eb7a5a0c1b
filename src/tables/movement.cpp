// The paths of the two points: each row and each column follows its own slow wave.
#include "tables/movement.h"

#include <cmath>

namespace tables {

namespace {

// wave(count / divisor) * scale + centre, with the wave's double result widened first so
// that the product and the sum are formed in extended precision.
real term(double wave, int scale, int centre) { return static_cast<real>(wave) * scale + centre; }

// Drops the fraction toward zero: 2.9 gives 2 and -1.3 gives -1.
std::int16_t truncate(real value) { return static_cast<std::int16_t>(static_cast<long>(value)); }

}  // namespace

// The rows are truncated before they are scaled by the grid width and the columns are not:
// a point's grid offset is a whole row start plus a real column, and only the final sum or
// difference loses its fraction. Truncating each column on its own would move the second
// point by one cell whenever the two fractions add up past a whole number.
movement_reals movement_values(std::uint32_t count) {
    const real n = count;
    movement_reals v{};
    const real c1 = term(std::cos(wave_arg(n, 32)), 59, 60);
    v.r1 = term(std::sin(wave_arg(n, 16)), 49, 50);
    v.lead = truncate(v.r1) * grid_width + c1;
    const real c2 = term(std::sin(wave_arg(n, 21)), 59, 60);
    v.r2 = term(std::cos(wave_arg(n, 24)), 49, 50);
    v.offset = truncate(v.r2) * grid_width + c2 - truncate(v.lead);
    return v;
}

movement_record movement(std::uint32_t count) {
    const movement_reals v = movement_values(count);
    return {truncate(v.lead), truncate(v.offset)};
}

}  // namespace tables
