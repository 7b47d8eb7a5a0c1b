// The real arithmetic the tables are computed in.
#pragma once

namespace tables {

// Products and sums are carried in this type up to each truncation. On x86 it is the
// 64-bit-mantissa extended format the tables were designed with; elsewhere it is at least
// a double, and the tests show that no value of a table lies close enough to a whole
// number for the difference to change a single byte.
using real = long double;

// The argument of a wave: the counter divided in extended precision, then rounded to
// double, since sin and cos are taken in double precision.
inline double wave_arg(real counter, int divisor) { return static_cast<double>(counter / divisor); }

}  // namespace tables
