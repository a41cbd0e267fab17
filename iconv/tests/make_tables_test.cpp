// The tool that writes the charset tables at build time, run as the build runs it: the file it
// writes takes the place of the old one whole (the old one's mode kept, nothing else left in the
// folder), and a file it cannot create or write is a message and status 1, whatever the name
// leads to (here a link to a full device, which stays a link).
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <system_error>

namespace {

using testsupport::run_program;
using testsupport::RunResult;

namespace fs = std::filesystem;

TEST(MakeTables, WritesTheTablesWholeInPlaceOfTheOldFile) {
    testsupport::TempDir dir;
    const std::string tables = dir.file("tables.cpp");
    testsupport::write_file(tables, "old\n");
    fs::permissions(tables, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    RunResult r = run_program(KIROS_MAKE_TABLES, {tables});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string text = testsupport::read_file(tables);
    EXPECT_EQ(text.rfind("// Made by make_tables from the system's iconv; do not edit.\n", 0), 0u);
    // 128 * 128 places of GB2312's pairs, 94 leads of 157 trails of Big5.
    EXPECT_NE(text.find("const std::uint8_t gb2312_pairs[16384] = {"), std::string::npos);
    EXPECT_NE(text.find("const std::uint8_t big5_chars[14758] = {"), std::string::npos);
    EXPECT_TRUE(text.ends_with("} // namespace iconvmod\n"));
    EXPECT_EQ(fs::status(tables).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(testsupport::files_in(dir.path()), std::set<std::string>{"tables.cpp"});
}

TEST(MakeTables, AFileItCannotCreateOrWriteIsAMessageAndStatusOne) {
    testsupport::TempDir dir;
    const std::string missing = dir.file("missing/tables.cpp");
    RunResult r = run_program(KIROS_MAKE_TABLES, {missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "make_tables: cannot create " + missing + ": No such file or directory\n");

    const std::string full = dir.file("full.cpp");
    fs::create_symlink("/dev/full", full);
    r = run_program(KIROS_MAKE_TABLES, {full});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "make_tables: cannot write " + full + ": No space left on device\n");
    EXPECT_TRUE(fs::is_symlink(full)) << "the name is not replaced by a file";
    EXPECT_EQ(testsupport::files_in(dir.path()), std::set<std::string>{"full.cpp"});

    r = run_program(KIROS_MAKE_TABLES, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "usage: make_tables OUTPUT.cpp\n");
}

} // namespace
