// The run driver: one pass from the banner to the farewell.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

namespace app {

// Exit status of a run whose data file could not be opened or written, or was refused.
constexpr int failure_status = 255;

// Writes the movement, palette and random sections to fp with their progress, then closes
// it; false when any write or the close failed, for then the file is incomplete. The random
// section is seeded from the second seed_time, or without one from the clock, read when the
// section begins.
bool write_sections(std::FILE* fp, std::optional<std::int64_t> seed_time);

// Writes the data file into the current directory with progress on standard output, and
// returns the exit status: 0 when the file is complete, failure_status when it is not or
// when SOURCE_DATE_EPOCH is malformed or standard output or standard error is the data file
// itself (then the file is not touched).
int run();

}  // namespace app
