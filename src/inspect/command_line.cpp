// The inspector's command line: the export options, --help, --version, '--' and one FILE.
#include "inspect/command_line.h"

#include <cstring>

#include "datafile/layout.h"
#include "inspect/exports.h"
#include "inspect/quote.h"

namespace inspect {

namespace {

// The export option an argument names, alone or as NAME=OUT; nullptr for none.
const export_kind* export_named(const std::string& arg) {
    // An argument names an export when it is the option exactly or begins with the option followed
    // by '='. Comparing name.size() + 1 characters against "name=" lets "--png=a.png" match
    // "--png" while "--pngx" matches nothing.
    for (const export_kind& e : export_kinds) {
        const std::string name = e.option;
        if (arg == name || arg.compare(0, name.size() + 1, name + "=") == 0) return &e;
    }
    // No export matched, so parse goes on to test for an unknown option or a file name.
    return nullptr;
}

// Builds a usage_error command that carries only the message. The file and exports keep their
// defaults, and nothing reads them for this action.
command refused(const std::string& why) {
    command c;
    c.action = command::usage_error;
    c.error = why;
    return c;
}

}  // namespace

// args[0] is the program's name and is skipped. After "--", every argument, even one starting with
// '-', is taken as the file. --help and --version return at once, so arguments after them are
// never looked at. An error met before them is still reported first.
command parse(const std::vector<std::string>& args) {
    command c;
    bool file_given = false;
    bool options_ended = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (!options_ended) {
            if (arg == "--") {
                options_ended = true;
                continue;
            }
            if (arg == "--help" || arg == "--version") {
                c.action = arg == "--help" ? command::help : command::version;
                return c;
            }
            if (const export_kind* e = export_named(arg)) {
                const std::size_t name_size = std::strlen(e->option);
                // A bare option takes the next argument as its output. Given as the last argument,
                // for example "--png" alone, it is refused. The "NAME=" form takes the rest of the
                // argument, which may be empty.
                if (arg.size() == name_size && k + 1 >= args.size())
                    return refused(arg + " needs an output file");
                c.exports.push_back(
                    {e->write, arg.size() == name_size ? args[++k] : arg.substr(name_size + 1)});
                continue;
            }
            // The size check lets a lone "-" through as a file name rather than an unknown option.
            if (arg.size() > 1 && arg[0] == '-') return refused("unknown option " + quoted(arg));
        }
        // A second file name is refused even after "--".
        if (file_given) return refused("only one data file at a time");
        c.file = arg;
        file_given = true;
    }
    return c;
}

std::string usage() {
    std::string text = "usage: yuxplasm-inspect";
    for (const export_kind& e : export_kinds)
        text += std::string(" [") + e.option + " OUT." + extension(e) + "]";
    return text + " [--] [FILE]";
}

std::string help() {
    std::string options;
    // Pads each option to 21 columns so the descriptions line up. "--help" (6 characters) gets 15
    // spaces, and an option of 21 or more characters still gets one space.
    const auto line = [&options](const std::string& option, const char* what) {
        options += "  " + option + std::string(option.size() < 21 ? 21 - option.size() : 1, ' ') +
                   what + "\n";
    };
    for (const export_kind& e : export_kinds)
        line(std::string(e.option) + " OUT." + extension(e), e.holds);
    line("--help", "this text");
    line("--version", "the version");
    line("--", "the end of the options: FILE may start with '-'");
    return usage() +
           "\n\n"
           "Checks a plasma data file written by yuxplasm (default: " +
           datafile::name +
           " in the current\n"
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

}  // namespace inspect
