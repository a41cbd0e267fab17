// One file under other names, and two files that only look alike.
#include "host/same_file.h"

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;
using testsupport::write_file;

TEST(SameFile, EverySpellingOfOneFileIsThatFile) {
    TempDir dir;
    write_file(dir.file("a"), "a");
    // The same byte as in "a", so only the device and inode can tell the two files apart, not
    // their size or contents.
    write_file(dir.file("b"), "a");
    // The folder has to exist: the host looks up "sub" before it follows "..", so "sub/../a" would
    // otherwise name nothing.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(link(dir.file("a").c_str(), dir.file("hard").c_str()), 0);
    ASSERT_EQ(symlink("a", dir.file("soft").c_str()), 0);
    const int fd = open(dir.file("a").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct Case {
        std::string name;
        bool same;
    };
    const Case cases[] = {
        {dir.file("a"), true},        {dir.path() + "/./a", true}, {dir.file("sub/../a"), true},
        {dir.file("hard"), true},     {dir.file("soft"), true},    {dir.file("b"), false},
        {dir.file("missing"), false}, {dir.path(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::same_file(fd, c.name.c_str()), c.same) << c.name;
        EXPECT_EQ(host::same_file(dir.file("a").c_str(), c.name.c_str()), c.same) << c.name;
    }
    // Opening follows the symbolic link, so this second, separate open lands on the inode of "a".
    const int other = open(dir.file("soft").c_str(), O_RDONLY);
    EXPECT_TRUE(host::same_file(fd, other));
    EXPECT_TRUE(host::is_regular(fd));
    close(other);
    close(fd);
}

TEST(SameFile, NonRegularFilesAreNotRegular) {
    // A device that opens normally, so the false below comes from its type and not from a failed
    // open.
    const int fd = open("/dev/null", O_RDONLY);
    EXPECT_FALSE(host::is_regular(fd));
    close(fd);
    // No open descriptor is ever -1; a failed lookup has to count as not regular.
    EXPECT_FALSE(host::is_regular(-1));
}

} // namespace
