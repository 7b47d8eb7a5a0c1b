// libFuzzer target: any bytes, checked and reported on as a data file would be.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "inspect/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const inspect::findings found = inspect::check(data, size);
    const std::string text = inspect::report("fuzz.dat", size, found, std::time_t{1765000000});
    // The verdict at the end of the report must agree with the findings.
    const std::string verdict = "\nvalid data file\n";
    const bool says_valid =
        text.size() >= verdict.size() &&
        text.compare(text.size() - verdict.size(), verdict.size(), verdict) == 0;
    if (says_valid != inspect::is_valid(found)) std::abort();
    return 0;
}
