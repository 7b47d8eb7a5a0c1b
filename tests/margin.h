// How far the tables' values lie from the whole numbers they are truncated at.
#pragma once

#include <cmath>

#include "tables/real.h"

// A value that lies at least this far from every whole number truncates the same way in
// double or any wider arithmetic, with any sine and cosine accurate to a few units in the
// last place of a double: those errors stay below 1e-11 for values up to 32000.
constexpr tables::real safe_margin = 1e-9L;

inline tables::real distance_to_whole(tables::real value) {
    return std::fabs(value - std::round(value));
}
