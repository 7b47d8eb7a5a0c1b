// yuxplasm-inspect: checks a plasma data file, finds its random seed, and exports its tables.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datafile/loader.h"
#include "datafile/layout.h"
#include "inspect/check.h"
#include "inspect/command_line.h"
#include "inspect/report.h"
#include "platform/export_place.h"
#include "platform/file_identity.h"

namespace {

const char program[] = "yuxplasm-inspect";

constexpr int status_valid = 0;
constexpr int status_invalid = 1;
constexpr int status_trouble = 2;

// One line on standard error: what was wrong, and how the program is used.
int usage_error(const std::string& why) {
    std::fprintf(stderr, "%s: %s (%s)\n", program, why.c_str(), inspect::usage().c_str());
    return status_trouble;
}

int file_error(const std::string& path, const char* what, const char* hint = "") {
    std::fprintf(stderr, "%s: %s: %s%s\n", program, path.c_str(), what, hint);
    return status_trouble;
}

// Writes text to standard output and makes sure it got there: a report lost to a full disk
// or a closed output must not end with the status of a delivered one.
bool print(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return true;
    std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    return false;
}

int load_error(const std::string& path, int error) {
    if (error == EISDIR) return file_error(path, "is a folder, not a data file");
    return file_error(path, std::strerror(error),
                      error == ENOENT ? " (run yuxplasm to make one, or name another file)" : "");
}

// The name of an export written before whose file path now names, or nullptr. Names that
// differ only in what the file system ignores (letter case, on some) are one file only once
// the first is made.
const std::string* written_as(const std::vector<std::string>& written, const std::string& path) {
    for (const std::string& earlier : written)
        if (platform::same_file(earlier, path)) return &earlier;
    return nullptr;
}

// Writes the requested exports; an export never replaces the file it comes from, nor the file
// of an export before it.
int write_exports(const inspect::command& c, const datafile::loaded_file& file) {
    int status = -1;
    std::vector<std::string> written;
    for (const inspect::export_request& e : c.exports) {
        const auto write = [&e, &file](std::FILE* out) { return e.write(file.bytes.data(), out); };
        if (platform::same_file(c.file, e.path)) {
            status = file_error(e.path, "is the data file itself; choose another output name");
        } else if (const std::string* earlier = written_as(written, e.path)) {
            status = file_error(e.path, "is the file just exported as ",
                                (*earlier + "; give each export its own").c_str());
        } else if (const int error = platform::put_in_place(e.path, write)) {
            status = file_error(e.path, "cannot be written: ", std::strerror(error));
        } else {
            written.push_back(e.path);
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const inspect::command c = inspect::parse(argc, argv);
    if (c.action == inspect::command::usage_error) return usage_error(c.error);
    if (c.action == inspect::command::help)
        return print(inspect::help()) ? status_valid : status_trouble;
    if (c.action == inspect::command::version)
        return print(std::string(program) + " " + YUXPLASM_VERSION + "\n") ? status_valid
                                                                             : status_trouble;

    datafile::loaded_file file;
    if (const int error = datafile::load(c.file, file)) return load_error(c.file, error);

    const inspect::findings found = inspect::check(file.bytes.data(), file.bytes.size());
    if (!print(inspect::report(c.file, file.size, found, file.modified))) return status_trouble;

    if (!c.exports.empty()) {
        if (!found.size_ok) {
            std::fprintf(stderr,
                         "%s: nothing exported: %s does not hold the %zu bytes of a data file\n",
                         program, c.file.c_str(), datafile::file_size);
            return status_invalid;
        }
        if (const int status = write_exports(c, file); status >= 0) return status;
    }
    return inspect::is_valid(found) ? status_valid : status_invalid;
}
