// `cmake --install` of the build into a scratch prefix: the modules and their gconv-modules
// file land in PREFIX/lib/ARCH/gconv, where GCONV_PATH finds them; so does the gconv-modules.d
// file that a system install (prefix /usr) gets instead of a gconv-modules of its own. And the
// modules as a system install has them, through the gconv cache that iconvconfig makes, which
// glibc reads instead of the configuration when GCONV_PATH is not set.
#include "iconv/tests/on_path.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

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

// The system's gconv folder as the Debian package leaves it (the system's own modules, ours
// and their gconv-modules.d file, a cache remade by iconvconfig as the package's postinst does),
// built in a scratch folder and mounted over the system's folder in a mount namespace of its
// own, which no other process sees; the system's folder and cache are never written.
TEST(Install, ConvertsThroughTheGconvCacheAsAnInstalledSystemDoes) {
    const std::string system_gconv = std::string("/usr/") + KIROS_GCONV_DIR;
    if (geteuid() != 0 || iconvtest::on_path("unshare").empty() ||
        iconvtest::on_path("iconvconfig").empty() || !std::filesystem::is_directory(system_gconv))
        GTEST_SKIP() << "needs root, unshare, iconvconfig and " << system_gconv;
    testsupport::TempDir dir;
    RunOptions destdir;
    destdir.env["DESTDIR"] = dir.file("root");
    auto installed =
        run_program(KIROS_CMAKE, {"--install", KIROS_BUILD_DIR, "--prefix", "/usr"}, destdir);
    ASSERT_EQ(installed.status, 0) << installed.err;
    const std::string gconv = dir.file("gconv");
    std::filesystem::copy(system_gconv, gconv, std::filesystem::copy_options::recursive);
    std::filesystem::copy(dir.file("root") + system_gconv, gconv,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(gconv + "/gconv-modules.cache");
    testsupport::write_file(gconv + "/kiros-scratch", "");

    // Each case: FROM TO, its input in a file, what iconv wrote and said and its status in
    // files of the scratch folder.
    struct conversion {
        const char* from;
        const char* to;
        std::string in;
        std::string out;
        int status;
        std::string said = "";
    };
    const conversion cases[] = {
        {"HZ-GB-2312", "UTF-8", "KIROS ~{VPND~} ~~\n", "KIROS 中文 ~\n", 0},
        {"UTF-8", "HZ", "KIROS 中文 ~\n", "KIROS ~{VPND~} ~~\n", 0},
        {"UTF-8", "KIROS-BIG5-7BIT", "中文淼", "~>&d'G~<=.~}", 0},
        {"TRADFOLD", "UTF-8", "~>&d'G~<=.~}", "中文淼", 0},
        {"HZ", "GB2312", "~{VPND~}", "\xD6\xD0\xCE\xC4", 0},
        {"GB2312", "HZ", "\xD6\xD0\xCE\xC4", "~{VPND~}", 0},
        {"HZ", "GBK", "a~{VPND~}", "a\xD6\xD0\xCE\xC4", 0},
        {"BIG5-HKSCS", "TRADFOLD", "\xA4\xA4\xA4\xE5", "~>&d'G~}", 0},
        {"UTF-8", "HZ//TRANSLIT", "a€中", "aEUR~{VP~}", 0},
        {"HZ", "UTF-8", "abc~{VP~}~x", "abc中", 1, "illegal input sequence at position 9"},
    };
    std::string script = "set -e; mount --bind \"$1\" \"$2\"; test -e \"$2/kiros-scratch\"; "
                         "iconvconfig; cd \"$3\"; n=0; while read -r from to; do "
                         "n=$((n + 1)); s=0; iconv -f \"$from\" -t \"$to\" in.$n >out.$n "
                         "2>said.$n || s=$?; echo $s >status.$n; done <cases";
    std::string list;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        list += std::string(cases[i].from) + " " + cases[i].to + "\n";
        testsupport::write_file(dir.file("in." + std::to_string(i + 1)), cases[i].in);
    }
    testsupport::write_file(dir.file("cases"), list);
    RunOptions options;
    options.unset_env = {"GCONV_PATH"};
    auto r = run_program(iconvtest::on_path("unshare"),
                         {"--mount", "--propagation", "private", "sh", "-c", script, "sh", gconv,
                          system_gconv, dir.path()},
                         options);
    if (r.status != 0 && r.err.find("Operation not permitted") != std::string::npos)
        GTEST_SKIP() << "no mount namespace here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const conversion& c = cases[i];
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        std::string n = std::to_string(i + 1);
        EXPECT_EQ(testsupport::read_file(dir.file("out." + n)), c.out);
        EXPECT_EQ(testsupport::read_file(dir.file("status." + n)), std::to_string(c.status) + "\n");
        std::string said = testsupport::read_file(dir.file("said." + n));
        if (c.said.empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

} // namespace
