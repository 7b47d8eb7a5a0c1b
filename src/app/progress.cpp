// The progress display of the three phases.
#include "app/progress.h"

#include <cstdio>

namespace app {

// Each header ends in ten '=' and ten backspaces: the empty bar, and the cursor back at
// its start for the marks to overwrite. With tab stops every eight columns all three bars
// start at column 40.
//
// Each modulus spreads exactly ten marks over its phase, the first one item before the
// modulus and the last within the phase's final tenth: 1000 over 10000 movement records,
// 102 over 1024 palette entries (103 would give nine), 3276 over 32768 random values
// (3277 would give nine).
const progress_bar movement_bar = {
    "\n\tGenerating Movement Pointers \t==========\b\b\b\b\b\b\b\b\b\b", 1000, 999};
const progress_bar palette_bar = {"\n\tGenerating Color Palette \t==========\b\b\b\b\b\b\b\b\b\b",
                                  102, 101};
const progress_bar random_bar = {"\n\tAnd now, Random Values \t\t==========\b\b\b\b\b\b\b\b\b\b",
                                 3276, 3275};

bool mark_due(const progress_bar& bar, std::uint32_t counter) {
    return counter % bar.modulus == bar.residue;
}

void show_header(const progress_bar& bar) { std::fputs(bar.header, stdout); }

void show_progress(const progress_bar& bar, std::uint32_t counter) {
    if (mark_due(bar, counter)) std::putchar('>');
}

}  // namespace app
