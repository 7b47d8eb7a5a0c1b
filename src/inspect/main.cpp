// yuxplasm-inspect: checks a plasma data file, finds its random seed, and exports its tables.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "datafile/loader.h"
#include "inspect/check.h"
#include "inspect/command_line.h"
#include "inspect/format.h"
#include "inspect/quote.h"
#include "inspect/report.h"
#include "platform/console.h"
#include "platform/export_place.h"
#include "platform/file_identity.h"
#include "platform/file_io.h"
#include "platform/text.h"

namespace {

const char program[] = "yuxplasm-inspect";

constexpr int status_valid = 0;
constexpr int status_invalid = 1;
constexpr int status_trouble = 2;

// A line of the program's on standard error, names in it shown as their characters on a
// console too.
void complain(const std::string& line) { platform::write_utf8(stderr, line.data(), line.size()); }

// One line on standard error: what was wrong, and how the program is used.
int usage_error(const std::string& why) {
    complain(std::string(program) + ": " + why + " (" + inspect::usage() + ")\n");
    return status_trouble;
}

int file_error(const std::string& path, const char* what, const std::string& hint = "") {
    complain(std::string(program) + ": " + inspect::quoted(path) + ": " + what + hint + "\n");
    return status_trouble;
}

// Writes text to standard output and makes sure it got there: a report lost to a full disk
// or a closed output must not end with the status of a delivered one.
bool print(const std::string& text) {
    errno = 0;
    if (platform::write_utf8(stdout, text.data(), text.size()) && std::fflush(stdout) == 0)
        return true;
    std::fprintf(stderr, "%s: write error: %s\n", program, platform::error_text(errno));
    return false;
}

int load_error(const std::string& path, int error) {
    if (error == EISDIR) return file_error(path, "is a folder, not a data file");
    return file_error(path, platform::error_text(error),
                      error == ENOENT ? " (run yuxplasm to make one, or name another file)" : "");
}

// Finds each export's target once and refuses, before anything is printed, a name that
// leads nowhere, two exports to one file, an export over the data file, and a report that
// would go into the data file: the exit status of the refusal, or none when the run may go
// ahead.
std::optional<int> find_targets(const inspect::command& c, std::vector<platform::target>& targets) {
    for (const inspect::export_request& e : c.exports) {
        if (e.path.empty()) return usage_error("an export needs an output file name");
        platform::target t;
        if (const int error = platform::find_target(e.path, t))
            return usage_error(inspect::quoted(e.path) + ": " + platform::error_text(error));
        for (const platform::target& earlier : targets)
            if (platform::same_file(earlier, t))
                return usage_error(inspect::quoted(earlier.path) + " and " +
                                   inspect::quoted(e.path) +
                                   " are the same file; give each export its own");
        targets.push_back(t);
    }
    if (platform::feeds_file(stdout, c.file.c_str()))
        return file_error(c.file,
                          "is where standard output goes; nothing was read or written: "
                          "send the report to another file");
    // A data file that cannot be found is left for its loading to report.
    platform::target data;
    if (platform::find_target(c.file, data) != 0 || !data.exists) return std::nullopt;
    for (const platform::target& t : targets)
        if (platform::same_file(data, t))
            return file_error(t.path, "is the data file itself; choose another output name");
    return std::nullopt;
}

// Writes the requested exports, each to the target found for it: the exit status of a
// failure, or none when all were written.
std::optional<int> write_exports(const inspect::command& c,
                                 const std::vector<platform::target>& targets,
                                 const datafile::loaded_file& file) {
    std::optional<int> status;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const inspect::export_writer write = c.exports[k].write;
        const auto fill = [write, &file](std::FILE* out) { return write(file.bytes.data(), out); };
        if (const int error = platform::put_in_place(targets[k], fill))
            status =
                file_error(targets[k].path, "cannot be written: ", platform::error_text(error));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    platform::report_file_size_limit_as_write_error();
    platform::show_utf8_on_console();
    const inspect::command c = inspect::parse(platform::utf8_arguments(argc, argv));
    if (c.action == inspect::command::usage_error) return usage_error(c.error);
    if (c.action == inspect::command::help)
        return print(inspect::help()) ? status_valid : status_trouble;
    if (c.action == inspect::command::version)
        return print(std::string(program) + " " + YUXPLASM_VERSION + "\n") ? status_valid
                                                                           : status_trouble;

    std::vector<platform::target> targets;
    if (const std::optional<int> refused = find_targets(c, targets)) return *refused;

    datafile::loaded_file file;
    if (const int error = datafile::load(c.file, file)) return load_error(c.file, error);

    const inspect::findings found = inspect::check(file.bytes.data(), file.bytes.size());
    if (!print(inspect::report(c.file, file.size, found, file.modified))) return status_trouble;

    if (!c.exports.empty()) {
        if (!found.size_ok) {
            complain(inspect::format(
                "%s: nothing exported: %s does not hold the %zu bytes of a data file\n", program,
                inspect::quoted(c.file).c_str(), datafile::file_size));
            return status_invalid;
        }
        if (const std::optional<int> failed = write_exports(c, targets, file)) return *failed;
    }
    return inspect::is_valid(found) ? status_valid : status_invalid;
}
