// A program that converts through glibc reading and writing HZ: vim (Debian's vim-nox), whose
// `++enc` goes through iconv(3) for a charset it does not know itself. Skipped without vim.
#include "iconv/tests/on_path.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::read_file;
using testsupport::write_file;

TEST(Vim, EditsAnHzFileThroughTheModule) {
    std::string vim = iconvtest::on_path("vim");
    if (vim.empty())
        GTEST_SKIP() << "vim is not installed (Debian's vim-nox has it)";
    testsupport::TempDir dir;
    const std::string hz = "KIROS ~{VPND~} ~~ 5\nline two ~{0!~}\n";
    write_file(dir.file("in.hz"), hz);
    testsupport::RunOptions options = testsupport::in_folder(dir.path());
    options.env["GCONV_PATH"] = KIROS_GCONV_BUILD_DIR;
    options.env["HOME"] = dir.path();
    auto r = testsupport::run_program(vim,
                                      {"-u", "NONE", "-i", "NONE", "-N", "-es", "--cmd",
                                       "set encoding=utf-8", "-c", "e ++enc=hz-gb-2312 in.hz", "-c",
                                       "w! ++enc=utf-8 out.txt", "-c", "$put ='追加 ~'", "-c",
                                       "w! ++enc=hz-gb-2312 back.hz", "-c", "qa!"},
                                      options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("out.txt")), "KIROS 中文 ~ 5\nline two 啊\n")
        << "vim read the HZ file through the module";
    EXPECT_EQ(read_file(dir.file("back.hz")), hz + "~{W7<S~} ~~\n")
        << "and wrote it back, a line added, as HZ";
}

} // namespace
