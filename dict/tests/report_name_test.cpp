// lexforge's report line "Actual size of file NAME: N." gives the size of the file it has just
// written, whatever bytes the output's name holds and however deep its folder lies, never the
// size of another file that the name, read as DOS path text, would reach.
#include "tests/support/deep_dir.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::run_program;
using testsupport::write_file;

const std::string kSource = "ENTRY_BEGIN:\nb = \xB0\xA1\na|ab = \xC0\xC1\xB0\xA2\n";

std::string size_line(const std::string& name, uintmax_t size) {
    return "Actual size of file " + name + ": " + std::to_string(size) + ".\n";
}

TEST(ReportName, AwkwardOutputNamesGiveTheFileWritten) {
    testsupport::TempDir dir;
    write_file(dir.file("in.src"), kSource);
    // What the names would reach as DOS path text.
    fs::create_directories(dir.file("back"));
    fs::create_directories(dir.file("sub dir"));
    fs::create_directories(dir.file("deep/inner"));
    write_file(dir.file("back/slash.dic"), std::string(1234, 'd'));
    write_file(dir.file("drive.dic"), std::string(77, 'd'));
    write_file(dir.file("x1.dic"), std::string(78, 'd'));
    write_file(dir.file("a1.dic"), std::string(79, 'd'));
    write_file(dir.file("out.dic"), std::string(80, 'd'));
    fs::create_directory_symlink("deep/inner", dir.file("hop"));
    for (const std::string& name : std::vector<std::string>{
             "back\\slash.dic", "c:drive.dic", "x?.dic", "a*.dic", "with blanks.dic",
             "gr\xC3\xB6\xC3\x9F"
             "e.dic",
             ".out.dic", "sub dir/name.dic", "a.b.c.dic", "LongName.dictionary",
             "semi;colon+plus=.dic", "OUT.DIC~", "hop/../out.dic", dir.file("c:abs?.dic")}) {
        const testsupport::RunResult r =
            run_program("lexforge", {"in.src", name}, testsupport::in_folder(dir.path()));
        EXPECT_EQ(r.status, 1) << name;
        const fs::path written = name.front() == '/' ? fs::path(name) : fs::path(dir.path()) / name;
        ASSERT_TRUE(fs::exists(written)) << name;
        const uintmax_t size = fs::file_size(written);
        EXPECT_GT(size, 80u) << name;
        EXPECT_NE(r.out.find(size_line(name, size)), std::string::npos) << name << "\n" << r.out;
    }
    EXPECT_EQ(fs::file_size(dir.file("back/slash.dic")), 1234u); // the decoys are untouched
    EXPECT_EQ(fs::file_size(dir.file("out.dic")), 80u);
}

TEST(ReportName, WorkingFolderDeeperThanTheHostPathLimit) {
    testsupport::TempDir dir;
    write_file(dir.file("in.src"), kSource);
    const testsupport::DeepDir deep(dir.path(), 5000);
    const std::string before = fs::current_path().string();
    deep.enter(); // the program starts here: no path text can name this folder
    testsupport::RunOptions options;
    options.no_stdin = true;
    const testsupport::RunResult r =
        run_program("lexforge", {dir.file("in.src"), "out.dic"}, options);
    fs::current_path(before);
    EXPECT_EQ(r.status, 1);
    const long long size = deep.file_size("out.dic");
    ASSERT_GT(size, 0);
    EXPECT_NE(r.out.find(size_line("out.dic", static_cast<uintmax_t>(size))), std::string::npos)
        << r.out;
}

} // namespace
