// The scratch folder of a test goes with everything in it, and with nothing outside it.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Read-only files and folders inside are removed; a file a link inside points to keeps its
// mode, and its place.
TEST(TempDir, GoesWholeAndLeavesWhatItsLinksPointToAlone) {
    testsupport::TempDir outside;
    testsupport::write_file(outside.file("target"), "kept");
    chmod(outside.file("target").c_str(), 0400);
    std::string path;
    {
        testsupport::TempDir dir;
        path = dir.path();
        std::filesystem::create_directories(dir.file("locked/deeper"));
        testsupport::write_file(dir.file("locked/deeper/file"), "x");
        chmod(dir.file("locked/deeper/file").c_str(), 0);
        chmod(dir.file("locked/deeper").c_str(), 0500);
        chmod(dir.file("locked").c_str(), 0);
        std::filesystem::create_symlink(outside.file("target"), dir.file("link"));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(mode_of(outside.file("target")), 0400u);
    EXPECT_EQ(testsupport::read_file(outside.file("target")), "kept");
}

} // namespace
