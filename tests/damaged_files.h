// Data files damaged in chosen ways, each with what the inspector's report must say of it:
// the inspector's tests check them, and the fuzzer's starting corpus is made of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct damaged_file {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;  // done to a valid file's bytes
    const char* damaged;  // the sections it changes (m: movement, p: palette, r: random); none for
                          // a wrong size
    std::vector<std::string> report;  // parts the report must hold
};

// Every damaged file, in a fixed order; each damage gives the same bytes every time.
const std::vector<damaged_file>& damaged_files();
