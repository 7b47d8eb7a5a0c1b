// The inspector's command line: its options, its usage and help texts, and their parsing.
#pragma once

#include <string>
#include <vector>

#include "datafile/layout.h"
#include "inspect/exports.h"

namespace inspect {

// One export asked for: its writer and the file it goes to.
struct export_request {
    export_writer write;
    std::string path;
};

// What the command line asks for.
struct command {
    enum { check_file, help, version, usage_error } action = check_file;
    std::string file = datafile::name;
    std::vector<export_request> exports;
    std::string error;  // for usage_error: what was wrong
};

// Reads the arguments, in UTF-8; the first is the program's name.
command parse(const std::vector<std::string>& args);

// The one-line usage text, without a line feed.
std::string usage();

// The text of --help.
std::string help();

}  // namespace inspect
