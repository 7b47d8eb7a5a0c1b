// The progress display: one ten-step bar per phase, drawn in place on the console.
#pragma once

#include <cstdint>

namespace app {

// A phase's bar: its header, and the counter values that print a mark.
struct progress_bar {
    const char* header;
    std::uint32_t modulus;
    std::uint32_t residue;
};

extern const progress_bar movement_bar;
extern const progress_bar palette_bar;
extern const progress_bar random_bar;

// Whether the item with this counter value prints a mark, before it is computed.
bool mark_due(const progress_bar& bar, std::uint32_t counter);

// Prints the phase header: its title and an empty bar with the cursor back at its start.
void show_header(const progress_bar& bar);

// Prints a mark over the bar when one is due.
void show_progress(const progress_bar& bar, std::uint32_t counter);

}  // namespace app
