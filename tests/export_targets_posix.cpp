// Export targets of POSIX systems: links, device nodes, the inspector's own output by its
// names in /dev and /proc, closed descriptors, and paths through a file, a loop of links or a
// name too long.
#include <gtest/gtest.h>
#include <unistd.h>

#include "export_targets.h"
#include "process_posix.h"

namespace fs = std::filesystem;

namespace {

// The device /dev/<name> for the rows that write to it, or "" with those rows named in
// left_out. Root makes a node of its own for them, and cannot lack one; anyone else writes
// to the system's node, and where it cannot, the rows are left out.
std::string device_for_rows(const fs::path& dir, const std::string& name, const std::string& rows,
                            std::string& left_out) {
    const std::string node = device_node(dir, name);
    if (!node.empty() && access(node.c_str(), W_OK) == 0) return node;
    if (geteuid() == 0)
        ADD_FAILURE() << "root could not make a device node of its own for " << rows << " in "
                      << dir << " (a file system mounted without devices?)";
    else
        left_out += (left_out.empty() ? "" : "; ") + rows + ": /dev/" + name + " cannot be written";
    return "";
}

}  // namespace

std::vector<std::vector<std::string>> platform_collisions(const fs::path& dir,
                                                          std::string& left_out) {
    fs::create_symlink("old.h", dir / "soft.h");
    fs::create_symlink("new.png", dir / "dangling.png");
    fs::create_symlink("dangling.png", dir / "chain.png");
    fs::create_symlink("sub", dir / "sub_link");
    fs::create_symlink("../up.png", dir / "sub" / "up_link.png");
    const std::string null = device_for_rows(dir, "null", "the null device's row", left_out);
    std::vector<std::vector<std::string>> rows = {
        {"--c-header", "soft.h", "--png", "old.h"},
        // A link that points nowhere yet lands on the file it would make, through any number
        // of links and folders.
        {"--png", "new.png", "--gpl", "dangling.png"},
        {"--gpl", "chain.png", "--png", "new.png"},
        {"--gpl", "sub/up_link.png", "--png", "up.png"},
        {"--gpl", "sub_link/d.gpl", "--png", "sub/d.gpl"},
        {"--gpl", "sub_link/../e.gpl", "--png", "e.gpl"},
        // The inspector's own output, by two of its names.
        {"--gpl", "/dev/stdout", "--png", "/proc/self/fd/1"},
        {"--gpl", "/dev/stderr", "--png", "/dev/fd/2"},
    };
    if (!null.empty()) rows.push_back({"--png", null, "--gpl", null});
    return rows;
}

std::vector<refused_target> platform_refusals(const fs::path& dir, const std::string& usage,
                                              std::string& left_out) {
    fs::create_symlink("loop.gpl", dir / "loop.gpl");
    std::vector<refused_target> targets = {
        {"plasma.dat/", ": Not a directory" + usage},
        {"plasma.dat/out", ": Not a directory" + usage},
        {"loop.gpl", ": Too many levels of symbolic links" + usage},
        {"loop.gpl/out", ": Too many levels of symbolic links" + usage},
        {std::string(256, 'n'), ": File name too long" + usage},
        // A descriptor the inspector was not given, as any other closed one: never one the
        // inspector opens for itself.
        {"/dev/fd/3", ": cannot be written: No such file or directory\n"},
        {"/dev/fd/9", ": cannot be written: No such file or directory\n"},
    };
    const std::string full = device_for_rows(dir, "full", "the full device's row", left_out);
    if (!full.empty()) targets.push_back({full, ": cannot be written: No space left on device\n"});
    return targets;
}
