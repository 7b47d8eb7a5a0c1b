// The movement table: where the two points of the plasma stand at each step.
#pragma once

#include <cstdint>

#include "tables/real.h"

namespace tables {

// One step: the leading point's grid offset and the second point's offset from it.
struct movement_record {
    std::int16_t lead;
    std::int16_t offset;
};

// The grid the points move on: 320 cells wide; their rows stay within 1..99 of its 100.
constexpr int grid_width = 320;
constexpr int grid_rows = 100;

// A grid offset as its cell's row and column, rows counted from the top; a negative offset,
// which only a damaged record gives, lies on a row above the grid.
struct grid_cell {
    std::int32_t row;
    std::int32_t column;
};
constexpr grid_cell cell_of(std::int32_t grid_offset) {
    std::int32_t row = grid_offset / grid_width;
    std::int32_t column = grid_offset % grid_width;
    if (column < 0) {
        --row;
        column += grid_width;
    }
    return {row, column};
}

// The four values of one step just before each is truncated to a whole number.
struct movement_reals {
    real r1;      // leading row
    real lead;    // leading grid offset
    real r2;      // second row
    real offset;  // second grid offset minus lead
};

// The values of step count before their truncations.
movement_reals movement_values(std::uint32_t count);

// The movement record of step count.
movement_record movement(std::uint32_t count);

}  // namespace tables
