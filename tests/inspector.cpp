// Running the built yuxplasm-inspect on the built generator's file.
#include "inspector.h"

// The inspector's path is fixed by the build, so every caller runs the same binary and passes only
// its folder and arguments.
outcome run_inspector(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    return run_program(YUXPLASM_INSPECT_BIN, dir, args);
}

bool run_inspector_unprivileged(const std::filesystem::path& dir,
                                const std::vector<std::string>& args, outcome& result) {
    std::string program = YUXPLASM_INSPECT_BIN;
    std::vector<std::string> unprivileged_args = args;
    // drop_root may rewrite program and args into a setpriv run; when it returns false nothing is
    // run and result is left as it was.
    if (!drop_root(program, unprivileged_args)) return false;
    result = run_program(program, dir, unprivileged_args);
    return true;
}

const generated_file& generator_output() { return generated_once(YUXPLASM_BIN); }

std::string usage_text(const std::filesystem::path& dir) {
    const std::string help = run_inspector(dir, {"--help"}).out;
    // When find gives npos, substr keeps the whole help text; otherwise only the first line,
    // without its newline.
    return help.substr(0, help.find('\n'));
}
