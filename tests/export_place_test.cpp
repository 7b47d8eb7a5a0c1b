// Finding where an export's name lands, in-process, on POSIX systems: links followed as
// text, dangling links, trailing slashes, names too long for the system, and the system's
// own links in /proc/self/fd.
#include "platform/export_place.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"

namespace fs = std::filesystem;

namespace {

// What find_target must say of a name: the error, or what is there and who it is. The
// identity expected is that of the existing file same_as (relative to the test's folder),
// or, for a file yet to be made, its folder's and its name.
struct expected_target {
    std::string path;  // relative to the test's folder, or absolute when it starts with '/'
    int error = 0;
    bool exists = false;
    bool folder_named = false;
    bool regular = false;
    std::string folder = "";  // relative to the test's folder (or absolute), ending in '/'
    std::string name = "";
    std::string same_as = "";
};

std::string describe(const platform::target& t) {
    return "exists " + std::to_string(t.exists) + ", folder_named " +
           std::to_string(t.folder_named) + ", regular " + std::to_string(t.regular) +
           ", folder \"" + t.folder + "\", name \"" + t.name + "\"";
}

// The identity a target must have: stat's device and inode of the existing file, or of the
// folder a new one would be made in with the new file's name.
void expect_identity(const platform::target& t, const fs::path& same_as, bool exists,
                     const std::string& label) {
    struct stat info {};
    const fs::path looked_at = exists ? same_as : same_as.parent_path();
    ASSERT_EQ(stat(looked_at.c_str(), &info), 0) << label << ": " << looked_at;
    EXPECT_TRUE(t.identity.file.known) << label;
    EXPECT_EQ(t.identity.file.volume, static_cast<std::uint64_t>(info.st_dev)) << label;
    EXPECT_EQ(t.identity.file.index, static_cast<std::uint64_t>(info.st_ino)) << label;
    EXPECT_EQ(t.identity.name, exists ? "" : same_as.filename().string()) << label;
}

void check(const fs::path& dir, const expected_target& c) {
    const std::string base = dir.string() + "/";
    const std::string path = c.path[0] == '/' ? c.path : base + c.path;
    platform::target found;
    const int error = platform::find_target(path, found);
    EXPECT_EQ(error, c.error) << c.path << ": " << std::strerror(error);
    if (c.error != 0 || error != 0) return;
    EXPECT_EQ(found.path, path) << c.path;
    EXPECT_EQ(found.exists, c.exists) << c.path << ": " << describe(found);
    EXPECT_EQ(found.folder_named, c.folder_named) << c.path << ": " << describe(found);
    EXPECT_EQ(found.regular, c.regular) << c.path << ": " << describe(found);
    const std::string folder = c.folder[0] == '/' ? c.folder : base + c.folder;
    EXPECT_EQ(found.folder, folder) << c.path;
    EXPECT_EQ(found.name, c.name) << c.path;
    if (!c.same_as.empty()) expect_identity(found, dir / c.same_as, c.exists, c.path);
}

class export_place_test : public ::testing::Test {
   protected:
    void SetUp() override {
        write_text(dir / "file.txt", "old");
        fs::create_directory(dir / "sub");
        fs::create_symlink("file.txt", dir / "link.txt");
        fs::create_symlink(dir / "file.txt", dir / "absolute_link.txt");
        fs::create_symlink("link.txt", dir / "link_to_link.txt");
        fs::create_symlink("new.png", dir / "dangling.png");
        fs::create_symlink("dangling.png", dir / "chain.png");
        fs::create_symlink("../new.png", dir / "sub" / "up.png");
        fs::create_symlink("sub", dir / "sub_link");
        fs::create_symlink("missing/new.png", dir / "into_missing.png");
        fs::create_symlink("loop", dir / "loop");
    }

    temp_folder folder;
    const fs::path& dir = folder.path();
};

TEST_F(export_place_test, names_links_and_slashes_land_where_the_system_would_write) {
    const expected_target cases[] = {
        // path, error; then exists, folder_named, regular, folder, name and the file it is
        {"file.txt", 0, true, false, true, "", "file.txt", "file.txt"},
        {"new.png", 0, false, false, false, "", "new.png", "new.png"},
        // Links, relative and absolute, through another link: the file they reach.
        {"link.txt", 0, true, false, true, "", "file.txt", "file.txt"},
        {"absolute_link.txt", 0, true, false, true, "", "file.txt", "file.txt"},
        {"link_to_link.txt", 0, true, false, true, "", "file.txt", "file.txt"},
        {"sub_link/../file.txt", 0, true, false, true, "sub_link/../", "file.txt", "file.txt"},
        // Dangling links: the file they would make, through links and up from a folder.
        {"dangling.png", 0, false, false, false, "", "new.png", "new.png"},
        {"chain.png", 0, false, false, false, "", "new.png", "new.png"},
        {"sub/up.png", 0, false, false, false, "sub/../", "new.png", "new.png"},
        {"sub_link/new.gpl", 0, false, false, false, "sub_link/", "new.gpl", "sub/new.gpl"},
        {"into_missing.png", ENOENT},
        // A trailing slash names a folder, existing or not, and no file.
        {"sub/", 0, true, true, false, "", "sub", "sub"},
        {"sub", 0, true, true, false, "", "sub", "sub"},
        {"sub_link/", 0, true, true, false, "", "sub", "sub"},
        {"new/", 0, false, true, false, "", "new", "new"},
        {"file.txt/", ENOTDIR},
        {"file.txt/out.png", ENOTDIR},
        {"missing/out.png", ENOENT},
        // Links that go round, and a name longer than a file system takes.
        {"loop", ELOOP},
        {"loop/out.png", ELOOP},
        {std::string(NAME_MAX + 1, 'n'), ENAMETOOLONG},
    };
    for (const expected_target& c : cases) check(dir, c);
}

// Folders nested deeper than PATH_MAX characters, made and removed one level at a time
// through descriptors, as no single name reaches the deepest of them.
class deep_folders {
   public:
    deep_folders(const fs::path& top, int levels) : top_(top) {
        int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int k = 0; k < levels && fd >= 0; ++k) {
            fds_.push_back(fd);
            if (mkdirat(fd, level_name.c_str(), 0700) != 0) break;
            fd = openat(fd, level_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            path_ += "/" + level_name;
        }
        if (fd >= 0) fds_.push_back(fd);
    }
    ~deep_folders() {
        for (std::size_t k = fds_.size(); k-- > 0;) {
            if (k + 1 < fds_.size()) unlinkat(fds_[k], level_name.c_str(), AT_REMOVEDIR);
            close(fds_[k]);
        }
    }
    deep_folders(const deep_folders&) = delete;
    deep_folders& operator=(const deep_folders&) = delete;
    // The deepest folder's name from the top's, and the descriptor on it.
    std::string path() const { return top_.string() + path_; }
    int deepest() const { return fds_.empty() ? -1 : fds_.back(); }

   private:
    const std::string level_name = std::string(200, 'd');
    fs::path top_;
    std::string path_;
    std::vector<int> fds_;
};

TEST_F(export_place_test, a_folder_deeper_than_path_max_is_refused_by_name) {
    const deep_folders deep(dir, PATH_MAX / 200 + 2);
    ASSERT_GT(deep.path().size(), static_cast<std::size_t>(PATH_MAX));
    ASSERT_GE(deep.deepest(), 0);
    ASSERT_EQ(mkdirat(deep.deepest(), "last", 0700), 0) << std::strerror(errno);
    check(dir, {deep.path() + "/last/out.png", ENAMETOOLONG});
    check(dir, {deep.path() + "/out.png", ENAMETOOLONG});
    unlinkat(deep.deepest(), "last", AT_REMOVEDIR);
}

// The system's own links: /proc/self/fd/N reaches the file, pipe or deleted file behind a
// descriptor, though its text does not always name a file. Only a file that the text
// names is a regular file that can be replaced beside it.
TEST_F(export_place_test, proc_self_fd_reaches_what_the_descriptor_holds) {
    if (access("/proc/self/fd", F_OK) != 0) GTEST_SKIP() << "this system has no /proc/self/fd";
    const int file = open((dir / "file.txt").c_str(), O_RDONLY | O_CLOEXEC);
    write_text(dir / "gone.txt", "gone");
    const int gone = open((dir / "gone.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(unlink((dir / "gone.txt").c_str()), 0);
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    ASSERT_GE(file, 0);
    ASSERT_GE(gone, 0);
    struct stat pipe_info {};
    ASSERT_EQ(fstat(pipe_ends[1], &pipe_info), 0);
    const auto fd = [](int n) { return "/proc/self/fd/" + std::to_string(n); };
    const std::string base = dir.string() + "/";
    const expected_target cases[] = {
        {fd(file), 0, true, false, true, base, "file.txt", "file.txt"},
        {fd(gone), 0, true, false, false, base, "gone.txt (deleted)"},
        {fd(pipe_ends[1]), 0, true, false, false, "/proc/self/fd/",
         "pipe:[" + std::to_string(pipe_info.st_ino) + "]"},
    };
    for (const expected_target& c : cases) check(dir, c);

    // The deleted file and the pipe are themselves, whatever their links' text says: the
    // device and inode fstat gives their descriptors.
    for (const int held : {gone, pipe_ends[1]}) {
        platform::target found;
        ASSERT_EQ(platform::find_target(fd(held), found), 0) << fd(held);
        struct stat info {};
        ASSERT_EQ(fstat(held, &info), 0);
        EXPECT_TRUE(found.identity.file.known) << fd(held);
        EXPECT_EQ(found.identity.file.volume, static_cast<std::uint64_t>(info.st_dev)) << fd(held);
        EXPECT_EQ(found.identity.file.index, static_cast<std::uint64_t>(info.st_ino)) << fd(held);
        EXPECT_EQ(found.identity.name, "") << fd(held);
    }
    for (const int open_fd : {file, gone, pipe_ends[0], pipe_ends[1]}) close(open_fd);
}

// Two names of one file are one target, and a file and the place of a new one are not.
TEST_F(export_place_test, targets_are_the_same_file_exactly_when_they_land_together) {
    const struct {
        const char* a;
        const char* b;
        bool same;
        // clang-format off
    } cases[] = {
        {"file.txt", "link.txt", true},
        {"file.txt", "sub/../file.txt", true},
        {"dangling.png", "new.png", true},
        {"chain.png", "sub/up.png", true},
        {"sub_link/x.gpl", "sub/x.gpl", true},
        {"file.txt", "new.png", false},
        {"new.png", "sub/new.png", false},
        {"dangling.png", "file.txt", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        platform::target a, b;
        ASSERT_EQ(platform::find_target((dir / c.a).string(), a), 0) << c.a;
        ASSERT_EQ(platform::find_target((dir / c.b).string(), b), 0) << c.b;
        EXPECT_EQ(platform::same_file(a, b), c.same) << c.a << " and " << c.b;
    }
}

}  // namespace
