// yuxplasm-inspect: checks a plasma data file, finds its random seed, and exports its tables.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "inspect/check.h"
#include "inspect/export.h"

namespace {

const char program[] = "yuxplasm-inspect";
const char usage[] =
    "usage: yuxplasm-inspect [--png OUT.png] [--gpl OUT.gpl] [--c-header OUT.h] "
    "[--asm OUT.inc] [--js OUT.mjs] [FILE]";
const char help[] =
    "\n"
    "Checks a plasma data file written by yuxplasm (default: YUXSPLASM.DAT in the current\n"
    "folder): its size, its movement and palette tables, and its random block, whose seed\n"
    "and likely time of generation it reports. Optionally exports the tables:\n"
    "\n"
    "  --png OUT.png      a picture of the palette, the points' paths and the random block\n"
    "  --gpl OUT.gpl      the palette as a GIMP palette\n"
    "  --c-header OUT.h   the three tables as C arrays\n"
    "  --asm OUT.inc      the three tables as assembler data: decimal db and dw lines\n"
    "  --js OUT.mjs       the three tables as a JavaScript module of typed arrays\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "\n"
    "Exit status: 0 for a valid data file, 1 for an invalid one, 2 for a usage error, a\n"
    "file that cannot be read, or an export that cannot be written.\n"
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

constexpr int status_valid = 0;
constexpr int status_invalid = 1;
constexpr int status_trouble = 2;

struct export_request {
    bool (*write)(const unsigned char*, const std::string&);
    std::string path;
};

struct options {
    std::string file = datafile::name;
    std::vector<export_request> exports;
};

struct loaded_file {
    std::vector<unsigned char> bytes;  // at most one byte more than a data file holds
    std::uintmax_t size = 0;           // the size on disk
    std::optional<std::time_t> modified;
};

// One line on standard error: what was wrong, and how the program is used.
int usage_error(const std::string& why) {
    std::fprintf(stderr, "%s: %s (%s)\n", program, why.c_str(), usage);
    return status_trouble;
}

int file_error(const std::string& path, const char* what, const char* hint = "") {
    std::fprintf(stderr, "%s: %s: %s%s\n", program, path.c_str(), what, hint);
    return status_trouble;
}

// Writes one export that goes to an open stream into a file of its own.
template <bool (*write)(const unsigned char*, std::FILE*)>
bool write_file(const unsigned char* data, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = write(data, out);
    return datafile::close_written(out) && written;
}

// Parses the arguments into opts; returns -1 to go on, or the status to exit with.
int parse(int argc, char** argv, options& opts) {
    const struct {
        const char* name;
        bool (*write)(const unsigned char*, const std::string&);
    } export_options[] = {{"--png", inspect::write_png},
                          {"--gpl", inspect::write_gpl},
                          {"--c-header", inspect::write_c_header},
                          {"--asm", write_file<inspect::write_asm>},
                          {"--js", write_file<inspect::write_js>}};
    bool file_given = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--help") {
            std::printf("%s\n%s", usage, help);
            return status_valid;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", program, YUXPLASM_VERSION);
            return status_valid;
        }
        bool matched = false;
        for (const auto& e : export_options) {
            const std::string name = e.name;
            if (arg == name) {
                if (k + 1 >= argc) return usage_error(name + " needs an output file");
                opts.exports.push_back({e.write, argv[++k]});
                matched = true;
            } else if (arg.compare(0, name.size() + 1, name + "=") == 0) {
                opts.exports.push_back({e.write, arg.substr(name.size() + 1)});
                matched = true;
            }
        }
        if (matched) continue;
        if (arg.size() > 1 && arg[0] == '-') return usage_error("unknown option " + arg);
        if (file_given) return usage_error("only one data file at a time");
        opts.file = arg;
        file_given = true;
    }
    for (const export_request& e : opts.exports)
        if (e.path.empty()) return usage_error("an export needs an output file name");
    return -1;
}

// Reads at most one byte more than a data file holds, so a huge file is not read whole.
int load(const std::string& path, loaded_file& file) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return file_error(
            path, std::strerror(errno),
            errno == ENOENT ? " (run yuxplasm to make one, or name another file)" : "");
    if (S_ISDIR(info.st_mode)) return file_error(path, "is a folder, not a data file");
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return file_error(path, std::strerror(errno));
    file.bytes.resize(datafile::file_size + 1);
    const std::size_t got = std::fread(file.bytes.data(), 1, file.bytes.size(), in);
    const bool failed = std::ferror(in) != 0;
    const int read_errno = errno;
    std::fclose(in);
    if (failed) return file_error(path, std::strerror(read_errno));
    file.bytes.resize(got);
    file.size = S_ISREG(info.st_mode) ? static_cast<std::uintmax_t>(info.st_size) : got;
    if (S_ISREG(info.st_mode)) file.modified = info.st_mtime;
    return -1;
}

// Writes the requested exports; an export never replaces the file it comes from.
int write_exports(const options& opts, const loaded_file& file) {
    int status = -1;
    for (const export_request& e : opts.exports) {
        std::error_code ignored;
        if (std::filesystem::equivalent(opts.file, e.path, ignored)) {
            status = file_error(e.path, "is the data file itself; choose another output name");
        } else if (!e.write(file.bytes.data(), e.path)) {
            const int write_errno = errno;
            status = file_error(e.path, "cannot be written: ", std::strerror(write_errno));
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
    std::fputs(inspect::report(opts.file, file.size, found, file.modified).c_str(), stdout);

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
