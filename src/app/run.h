// The run driver: one pass from the banner to the farewell.
#pragma once

namespace app {

// Exit status of a run whose data file could not be opened or written.
constexpr int failure_status = 255;

// Writes the data file into the current directory with progress on standard output, and
// returns the exit status: 0 when the file is complete, failure_status when it is not.
int run();

}  // namespace app
