// Running the built yuxplasm-inspect on the built generator's file.
#include "inspector.h"

outcome run_inspector(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    return run_program(YUXPLASM_INSPECT_BIN, dir, args);
}

const generated_file& generator_output() { return generated_once(YUXPLASM_BIN); }
