// `cmake --install` of the build into a scratch prefix: the modules and their gconv-modules
// file land in PREFIX/lib/ARCH/gconv, where GCONV_PATH finds them; so does the gconv-modules.d
// file that a system install (prefix /usr) gets instead of a gconv-modules of its own.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using testsupport::run_program;
using testsupport::RunOptions;

TEST(Install, PutsTheModulesAndTheirConfigurationUnderThePrefix) {
    testsupport::TempDir dir;
    std::string prefix = dir.file("prefix");
    auto installed = run_program(KIROS_CMAKE, {"--install", KIROS_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(installed.status, 0) << installed.err;
    std::string gconv = prefix + "/" + KIROS_GCONV_DIR;
    for (const char* file : {"HZ-GB-2312.so", "KIROS-BIG5-7BIT.so", "gconv-modules",
                             "gconv-modules.d/kiros-tools.conf"})
        EXPECT_TRUE(std::filesystem::is_regular_file(gconv + "/" + file)) << file;
    RunOptions options;
    options.input = "KIROS ~{VPND~} ~~\n";
    options.env["GCONV_PATH"] = gconv;
    auto r = run_program("/usr/bin/iconv", {"-f", "HZ-GB-2312", "-t", "UTF-8"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "KIROS 中文 ~\n");
    std::filesystem::remove(gconv + "/gconv-modules");
    options.input = "中文淼";
    r = run_program("/usr/bin/iconv", {"-f", "UTF-8", "-t", "TRADFOLD"}, options);
    EXPECT_EQ(r.out, "~>&d'G~<=.~}") << "through gconv-modules.d alone: " << r.err;
}

} // namespace
