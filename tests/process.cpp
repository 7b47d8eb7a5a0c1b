// The generator's data file for the tests, made by a real run, on every platform.
#include "process.h"

#include "datafile/layout.h"

generated_file::generated_file(const std::string& generator)
    : run(run_program(generator, folder.path())),
      bytes(file_bytes(folder.path() / datafile::name)) {}

const generated_file& generated_once(const std::string& generator) {
    static const generated_file made(generator);
    return made;
}
