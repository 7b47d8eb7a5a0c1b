// The run driver: one pass from the banner to the farewell.
#pragma once

#include <cstdio>

namespace app {

// Exit status of a run whose data file could not be opened or written, or was refused.
constexpr int failure_status = 255;

// Writes the movement, palette and random sections to fp with their progress, then closes
// it; false when any write or the close failed, for then the file is incomplete.
bool write_sections(std::FILE* fp);

// Writes the data file into the current directory with progress on standard output, and
// returns the exit status: 0 when the file is complete, failure_status when it is not or
// when SOURCE_DATE_EPOCH is malformed or standard output is the data file itself (then
// the file is not touched).
int run();

}  // namespace app
