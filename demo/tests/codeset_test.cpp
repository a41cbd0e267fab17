// The demo's screen as `kiros` writes it in the terminal's own character set: each locale's
// codeset by the bytes written, and --utf8 over any of them. The GB and Big5 locales are built
// with localedef into the test's folder (LOCPATH), so the machine needs none installed.
#include "demo/tests/demo_screen.h"
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::bin_path;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;

using demo_test::demo_rows;

const std::string utf8_screen = demo_test::demo_screen();
const std::string ascii_edge = "+" + std::string(18, '-') + "+";

// One session with the demo drawn in it; the locales are built when a case first needs them.
class Codesets : public testing::Test {
  protected:
    static void TearDownTestSuite() {
        delete locales_;
        locales_ = nullptr;
    }

    // Builds the locale NAME (e.g. zh_CN.GBK) from its source and charmap; false when it cannot.
    static bool build_locale(const std::string& source, const std::string& charmap,
                             const std::string& name) {
        if (locales_ == nullptr)
            locales_ = new TempDir;
        auto r = run_program("/bin/sh", {"-c", "localedef -i " + source + " -f " + charmap + " " +
                                                   locales_->file(name) + " 2>&1"});
        return r.status == 0;
    }

    void SetUp() override {
        if (locales_ == nullptr)
            locales_ = new TempDir;
        auto r = run_program("kiros", {"run", bin_path("screendemo")}, options("C.UTF-8"));
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out, utf8_screen);
    }

    RunOptions options(const std::string& locale) const {
        RunOptions o =
            testsupport::session_options(tmp_, {{"LOCPATH", locales_->path()}, {"LC_ALL", locale}});
        o.unset_env.insert(o.unset_env.end(), {"LANG", "LC_CTYPE"});
        return o;
    }

    std::string shown(const std::string& locale, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"show", "--plain"});
        auto r = run_program("kiros", args, options(locale));
        EXPECT_EQ(r.status, 0) << locale << ": " << r.err;
        EXPECT_EQ(r.err, "") << locale;
        return r.out;
    }

    static TempDir* locales_;
    TempDir tmp_;
};

TempDir* Codesets::locales_ = nullptr;

TEST_F(Codesets, Utf8AsBefore) {
    EXPECT_EQ(shown("C.UTF-8"), utf8_screen);
}

TEST_F(Codesets, TheCLocaleGetsAscii) {
    const std::string ascii = demo_rows(ascii_edge, "|" + std::string(18, '?') + "|", ascii_edge,
                                        "hello??????how are you");
    EXPECT_EQ(shown("C"), ascii);
    EXPECT_EQ(shown("POSIX"), ascii);
    // A locale that is not there is the C locale.
    EXPECT_EQ(shown("xx_XX.NOWHERE"), ascii);
    EXPECT_EQ(shown("C", {"--utf8"}), utf8_screen);
}

TEST_F(Codesets, AGbTerminalGetsTheGb2312Bytes) {
    if (!build_locale("zh_CN", "GBK", "zh_CN.GBK"))
        GTEST_SKIP() << "localedef cannot build zh_CN.GBK here";
    // The demo's seven-bit codes with bit 7 set again are its GB2312 bytes.
    std::string gb;
    for (char c : std::string(":C:CQ'O0#,LlLlOrIO"))
        gb += static_cast<char>(c | 0x80);
    EXPECT_EQ(shown("zh_CN.GBK"), demo_rows(ascii_edge, "|" + gb + "|", ascii_edge,
                                            "hello\xB2\xE2\xCA\xD4\xD3\xC3how are you"));
    EXPECT_EQ(shown("zh_CN.GBK", {"--utf8"}), utf8_screen);
}

TEST_F(Codesets, ABig5TerminalGetsBig5AndQuestionMarksForWhatItLacks) {
    if (!build_locale("zh_TW", "BIG5", "zh_TW.BIG5"))
        GTEST_SKIP() << "localedef cannot build zh_TW.BIG5 here";
    // 学, 习, 测 and 试 are simplified forms that Big5 does not have.
    EXPECT_EQ(shown("zh_TW.BIG5"),
              demo_rows(ascii_edge,
                        "|\xA6\x6E\xA6\x6E????\xA1\x41\xA4\xD1\xA4\xD1\xA6\x56\xA4\x57|",
                        ascii_edge, "hello????\xA5\xCEhow are you"));
}

TEST_F(Codesets, RunShowsTheScreenInTheLocalesCodesetToo) {
    auto r = run_program("kiros", {"run", bin_path("screendemo")}, options("C"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, demo_rows(ascii_edge, "|" + std::string(18, '?') + "|", ascii_edge,
                               "hello??????how are you"));
    auto utf8 = run_program("kiros", {"run", "--utf8", bin_path("screendemo")}, options("C"));
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(utf8.out, utf8_screen);
}

} // namespace
