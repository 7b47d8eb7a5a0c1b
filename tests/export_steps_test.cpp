// The steps of putting an export in its place, each taken alone in-process: each does the
// one thing its name says, and no name changes but the one it gives.
#include "platform/export_steps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "files.h"

namespace fs = std::filesystem;

namespace {

const char temporary[] = ".out.txt.abcdef";

// A case: whether the target exists, and whether the file is kept under the target's own
// name (which export_place.cpp asks for only of a new file made without a name).
struct steps_case {
    bool exists;
    bool kept_as_target;
};

std::string describe(const steps_case& c, bool named) {
    return std::string(c.exists ? "over out.txt" : "to a new out.txt") +
           (c.kept_as_target ? ", kept as the target" : ", kept as the temporary file") +
           (named ? ", made with a name" : ", made without a name");
}

// Takes the steps one by one, checking the folder's names and the target's text after each.
void take_steps(const steps_case& c) {
    temp_folder folder;
    const fs::path& dir = folder.path();
    if (c.exists) write_text(dir / "out.txt", "old");
    std::set<std::string> names = names_in(dir);
    const std::string old_text = c.exists ? "old" : "";
    const auto target_text = [&] { return c.exists ? text_of(dir / "out.txt") : std::string(); };

    platform::target t;
    ASSERT_EQ(platform::find_target((dir / "out.txt").string(), t), 0);
    bool named = false;
    const int fd = platform::create_temporary(t, temporary, named);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string what = describe(c, named);
    if (c.kept_as_target && named) {
        // A file made with a name is never asked for another.
        platform::close_descriptor(fd);
        platform::remove_temporary(t, temporary);
        EXPECT_EQ(names_in(dir), names) << what;
        GTEST_SKIP() << "this file system makes no file without a name";
    }
    if (named) names.insert(temporary);
    EXPECT_EQ(names_in(dir), names) << what << ", once created";

    std::FILE* out = platform::stream_of(fd, "wb");
    ASSERT_NE(out, nullptr) << std::strerror(errno);
    ASSERT_GE(std::fputs("new", out), 0);
    ASSERT_EQ(std::fflush(out), 0);
    EXPECT_TRUE(platform::sync_to_disk(out)) << what << ": " << std::strerror(errno);
    EXPECT_EQ(names_in(dir), names) << what << ", once on the disk";
    EXPECT_EQ(target_text(), old_text) << what << ", once on the disk";

    const std::string kept = c.kept_as_target ? "out.txt" : temporary;
    EXPECT_TRUE(platform::keep_temporary(out, t, kept)) << what << ": " << std::strerror(errno);
    names.insert(kept);
    EXPECT_EQ(names_in(dir), names) << what << ", once kept";
    EXPECT_EQ(target_text(), old_text) << what << ", once kept";
    EXPECT_EQ(platform::close_written(out), 0);
    if (!c.kept_as_target) {
        EXPECT_EQ(text_of(dir / temporary), "new") << what;
        EXPECT_EQ(platform::replace_with(t, temporary), 0) << what;
        names.erase(temporary);
        names.insert("out.txt");
    }
    EXPECT_EQ(names_in(dir), names) << what << ", once in place";
    EXPECT_EQ(text_of(dir / "out.txt"), "new") << what;
    // Nothing named for the run is left to remove: the target stays.
    platform::remove_temporary(t, temporary);
    EXPECT_EQ(names_in(dir), names) << what << ", once the temporary file is removed";
}

}  // namespace

TEST(export_steps_test, each_step_changes_only_the_name_it_gives) {
    const steps_case cases[] = {
        {false, false},
        {true, false},
        {false, true},
    };
    for (const steps_case& c : cases) take_steps(c);
}

// A temporary file removed before it is kept leaves the folder as it was.
TEST(export_steps_test, a_removed_temporary_file_leaves_nothing) {
    temp_folder folder;
    const fs::path& dir = folder.path();
    write_text(dir / "out.txt", "old");
    platform::target t;
    ASSERT_EQ(platform::find_target((dir / "out.txt").string(), t), 0);
    bool named = false;
    const int fd = platform::create_temporary(t, temporary, named);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    platform::close_descriptor(fd);
    platform::remove_temporary(t, temporary);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"out.txt"});
    EXPECT_EQ(text_of(dir / "out.txt"), "old");
}
