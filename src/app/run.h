// The run driver: one pass from the banner to the farewell.
#pragma once

namespace app {

// Exit status of a run whose data file could not be opened or written, or was refused.
constexpr int failure_status = 255;

// Writes the data file into the current directory with progress on standard output, and
// returns the exit status: 0 when the file is complete, failure_status when it is not or
// when SOURCE_DATE_EPOCH is malformed or standard output or standard error is the data file
// itself (then the file is not touched).
int run();

}  // namespace app
