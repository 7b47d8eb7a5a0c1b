// yuxplasm-inspect: checks a plasma data file, finds its random seed, and exports its tables.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "inspect/check.h"
#include "inspect/export.h"
#include "inspect/output.h"
#include "inspect/picture.h"

namespace {

const char program[] = "yuxplasm-inspect";

// The exports, one row each: the option, its output file, what it holds, and its writer.
const struct export_option {
    const char* name;
    const char* output;
    const char* holds;
    inspect::export_writer write;
} export_options[] = {
    {"--png", "OUT.png", "a picture of the palette, the points' paths and the random block",
     inspect::write_png},
    {"--gpl", "OUT.gpl", "the palette as a GIMP palette", inspect::write_gpl},
    {"--c-header", "OUT.h", "the three tables as C arrays", inspect::write_c_header},
    {"--asm", "OUT.inc", "the three tables as assembler data: decimal db and dw lines",
     inspect::write_asm},
    {"--js", "OUT.mjs", "the three tables as a JavaScript module of typed arrays",
     inspect::write_js},
};

constexpr int status_valid = 0;
constexpr int status_invalid = 1;
constexpr int status_trouble = 2;

std::string usage() {
    std::string text = "usage: yuxplasm-inspect";
    for (const export_option& e : export_options)
        text += std::string(" [") + e.name + " " + e.output + "]";
    return text + " [--] [FILE]";
}

std::string help() {
    std::string options;
    const auto line = [&options](const std::string& option, const char* what) {
        options += "  " + option + std::string(option.size() < 19 ? 19 - option.size() : 1, ' ') +
                   what + "\n";
    };
    for (const export_option& e : export_options)
        line(std::string(e.name) + " " + e.output, e.holds);
    line("--help", "this text");
    line("--version", "the version");
    line("--", "the end of the options: FILE may start with '-'");
    return usage() +
           "\n\n"
           "Checks a plasma data file written by yuxplasm (default: YUXSPLASM.DAT in the current\n"
           "folder): its size, its movement and palette tables, and its random block, whose seed\n"
           "and likely time of generation it reports. Optionally exports the tables:\n"
           "\n" +
           options +
           "\n"
           "Exit status: 0 for a valid data file, 1 for an invalid one, 2 for a usage error, a\n"
           "file that cannot be read, an export that cannot be written, or output that cannot\n"
           "be written.\n"
           "\n"
           "An assembler program takes the tables in as data (NASM here; MASM and TASM read the\n"
           "same lines after: include plasma.inc):\n"
           "\n"
           "  %include \"plasma.inc\"     ; yuxsplasm_movement: 10000 records, words lead, offset\n"
           "                            ; yuxsplasm_palette: 1024 entries, bytes red, green, blue\n"
           "                            ; yuxsplasm_random: 32768 words\n"
           "  mov ax, [yuxsplasm_movement + 4 * 7]   ; the lead of record 7\n"
           "\n"
           "A browser demo imports the module:\n"
           "\n"
           "  <script type=\"module\">\n"
           "    import { movement, palette, random } from \"./plasma.mjs\";\n"
           "    const lead = movement[2 * 7], offset = movement[2 * 7 + 1];  // record 7\n"
           "  </script>\n";
}

struct export_request {
    inspect::export_writer write;
    std::string path;
};

struct options {
    std::string file = datafile::name;
    std::vector<export_request> exports;
};

struct loaded_file {
    std::vector<unsigned char> bytes;    // at most one byte more than a data file holds
    std::optional<std::uintmax_t> size;  // none when it is larger and cannot be told
    std::optional<std::time_t> modified;
};

// One line on standard error: what was wrong, and how the program is used.
int usage_error(const std::string& why) {
    std::fprintf(stderr, "%s: %s (%s)\n", program, why.c_str(), usage().c_str());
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

// The export option an argument names, alone or as NAME=OUT; nullptr for none.
const export_option* export_named(const std::string& arg) {
    for (const export_option& e : export_options) {
        const std::string name = e.name;
        if (arg == name || arg.compare(0, name.size() + 1, name + "=") == 0) return &e;
    }
    return nullptr;
}

// Parses the arguments into opts; returns -1 to go on, or the status to exit with.
int parse(int argc, char** argv, options& opts) {
    bool file_given = false;
    bool options_ended = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (!options_ended) {
            if (arg == "--") {
                options_ended = true;
                continue;
            }
            if (arg == "--help") return print(help()) ? status_valid : status_trouble;
            if (arg == "--version") {
                const std::string version = std::string(program) + " " + YUXPLASM_VERSION + "\n";
                return print(version) ? status_valid : status_trouble;
            }
            if (const export_option* e = export_named(arg)) {
                const std::size_t name_size = std::strlen(e->name);
                if (arg.size() == name_size && k + 1 >= argc)
                    return usage_error(arg + " needs an output file");
                opts.exports.push_back(
                    {e->write, arg.size() == name_size ? argv[++k] : arg.substr(name_size + 1)});
                continue;
            }
            if (arg.size() > 1 && arg[0] == '-') return usage_error("unknown option " + arg);
        }
        if (file_given) return usage_error("only one data file at a time");
        opts.file = arg;
        file_given = true;
    }
    for (std::size_t k = 0; k < opts.exports.size(); ++k) {
        const std::string& path = opts.exports[k].path;
        if (path.empty()) return usage_error("an export needs an output file name");
        for (std::size_t j = 0; j < k; ++j)
            if (inspect::same_file(opts.exports[j].path, path))
                return usage_error(opts.exports[j].path + " and " + path +
                                   " are the same file; give each export its own");
    }
    return -1;
}

// Reads the file under a shared lock, so a run that is writing it finishes first. At most
// one byte more than a data file holds is read, so a huge file is not read whole.
int load(const std::string& path, loaded_file& file) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return file_error(
            path, std::strerror(errno),
            errno == ENOENT ? " (run yuxplasm to make one, or name another file)" : "");
    datafile::lock(fd, false);
    struct stat info {};
    // With a 32-bit st_size, fstat fails on files above 2 GiB, whose size the report names.
    static_assert(sizeof info.st_size >= 8, "file sizes need _FILE_OFFSET_BITS=64");
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = errno;
        close(fd);
        return S_ISDIR(info.st_mode) ? file_error(path, "is a folder, not a data file")
                                     : file_error(path, std::strerror(error));
    }
    std::FILE* in = fdopen(fd, "rb");
    if (!in) {
        close(fd);
        return file_error(path, std::strerror(errno));
    }
    file.bytes.resize(datafile::file_size + 1);
    const std::size_t got = std::fread(file.bytes.data(), 1, file.bytes.size(), in);
    const bool failed = std::ferror(in) != 0;
    const int read_errno = errno;
    std::fclose(in);
    if (failed) return file_error(path, std::strerror(read_errno));
    file.bytes.resize(got);

    // Up to a data file's size, what was read is the whole file. Beyond it, only the size of
    // a regular file is known, and only if the file has not grown since it was looked at.
    const bool regular = S_ISREG(info.st_mode);
    if (got <= datafile::file_size)
        file.size = got;
    else if (regular && static_cast<std::uintmax_t>(info.st_size) >= got)
        file.size = static_cast<std::uintmax_t>(info.st_size);
    if (regular) file.modified = info.st_mtime;
    return -1;
}

// Writes the requested exports; an export never replaces the file it comes from.
int write_exports(const options& opts, const loaded_file& file) {
    int status = -1;
    for (const export_request& e : opts.exports) {
        if (inspect::same_file(opts.file, e.path)) {
            status = file_error(e.path, "is the data file itself; choose another output name");
        } else if (const int error = inspect::put_in_place(e.path, e.write, file.bytes.data())) {
            status = file_error(e.path, "cannot be written: ", std::strerror(error));
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    options opts;
    if (const int status = parse(argc, argv, opts); status >= 0) return status;
    loaded_file file;
    if (const int status = load(opts.file, file); status >= 0) return status;

    const inspect::findings found = inspect::check(file.bytes.data(), file.bytes.size());
    if (!print(inspect::report(opts.file, file.size, found, file.modified))) return status_trouble;

    if (!opts.exports.empty()) {
        if (!found.size_ok) {
            std::fprintf(stderr,
                         "%s: nothing exported: %s does not hold the %zu bytes of a data file\n",
                         program, opts.file.c_str(), datafile::file_size);
            return status_invalid;
        }
        if (const int status = write_exports(opts, file); status >= 0) return status;
    }
    return inspect::is_valid(found) ? status_valid : status_invalid;
}
