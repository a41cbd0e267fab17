// `kiros show --png FILE` after screendemo, as a user runs it: the picture read back with libpng
// (its size, the red inside the box, the ink of 好 and ║, the black around), and the font's
// failures, which leave no file.
#include "tests/support/png_pixels.h"
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using testsupport::bin_path;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;

constexpr const char* unifont = "/usr/share/unifont/unifont.hex";

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb black{0, 0, 0}, red{0xAA, 0, 0}, yellow{0xFF, 0xFF, 0x55};

struct Image : testsupport::PngPixels {
    Rgb at(int x, int y) const {
        std::size_t i = 3 * (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x));
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // How many pixels of the cell at (row, col), `cells` wide, have colour c.
    int count(int row, int col, int cells, Rgb c) const {
        int n = 0;
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = col * 8; x < (col + cells) * 8; ++x)
                n += at(x, y) == c ? 1 : 0;
        return n;
    }
};

std::optional<Image> read_picture(const std::string& path) {
    std::optional<testsupport::PngPixels> png = testsupport::read_png(path);
    if (!png)
        return std::nullopt;
    return Image{std::move(*png)};
}

class Picture : public testing::Test {
  protected:
    void SetUp() override {
        auto r = run_program("kiros", {"run", bin_path("screendemo")}, options());
        ASSERT_EQ(r.status, 0) << r.err;
    }

    RunOptions options(std::map<std::string, std::string> env = {}) const {
        RunOptions o = testsupport::session_options(tmp_, std::move(env));
        if (o.env.count("KIROS_FONT") == 0)
            o.unset_env.push_back("KIROS_FONT");
        return o;
    }

    testsupport::RunResult show_png(const std::string& file,
                                    std::map<std::string, std::string> env = {}) {
        return run_program("kiros", {"show", "--png", file}, options(std::move(env)));
    }

    TempDir tmp_;
};

TEST_F(Picture, TheDemosScreenIn640By400Pixels) {
    if (access(unifont, R_OK) != 0)
        GTEST_SKIP() << "GNU Unifont is not installed (Debian package unifont)";
    auto r = show_png(tmp_.file("demo.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    std::optional<Image> png = read_picture(tmp_.file("demo.png"));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 640u);
    ASSERT_EQ(png->height, 400u);
    // Inside the box: red behind every character, yellow ink in 好 (row 5, columns 32-33) and
    // in the double line ║ that closes the box (column 31).
    EXPECT_GT(png->count(5, 32, 2, yellow), 20);
    EXPECT_GT(png->count(5, 32, 2, red), 100);
    EXPECT_EQ(png->count(5, 32, 2, yellow) + png->count(5, 32, 2, red), 16 * 16);
    EXPECT_GE(png->count(5, 31, 1, yellow), 2 * 16) << "two full-height lines";
    EXPECT_EQ(png->count(5, 31, 1, yellow) + png->count(5, 31, 1, red), 8 * 16);
    for (int col = 32; col < 50; ++col)
        EXPECT_GT(png->count(5, col, 1, red), 0) << col;
    // Outside it, empty cells are black.
    for (int row : {0, 3, 7, 8, 10, 24})
        EXPECT_EQ(png->count(row, 0, 80, black), 80 * 8 * 16) << row;
    EXPECT_EQ(png->count(5, 0, 31, black), 31 * 8 * 16);
    EXPECT_EQ(png->count(5, 51, 29, black), 29 * 8 * 16);
}

TEST_F(Picture, KirosFontNamesTheFont) {
    // A font that has nothing the demo needs but U+FFFD: a full block 16 wide, which fills a
    // double-byte character's two cells and, squeezed, a single cell.
    testsupport::write_file(tmp_.file("block.hex"), "FFFD:" + std::string(64, 'F') + "\n");
    auto r = show_png(tmp_.file("block.png"), {{"KIROS_FONT", tmp_.file("block.hex")}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::optional<Image> png = read_picture(tmp_.file("block.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->count(5, 31, 20, yellow), 20 * 8 * 16) << "the box's middle row all ink";
    EXPECT_EQ(png->count(0, 0, 80, Rgb{0xAA, 0xAA, 0xAA}), 80 * 8 * 16) << "grey blanks";
}

TEST_F(Picture, AFontThatCannotBeReadLeavesNoFile) {
    testsupport::write_file(tmp_.file("text.hex"), "no glyphs here\n");
    testsupport::write_file(tmp_.file("old.png"), "old bytes");
    for (const std::string& font : {tmp_.file("missing.hex"), tmp_.file("text.hex")}) {
        for (const std::string& out : {tmp_.file("new.png"), tmp_.file("old.png")}) {
            auto r = show_png(out, {{"KIROS_FONT", font}});
            EXPECT_EQ(r.status, 1) << font;
            EXPECT_EQ(r.err.rfind("kiros: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(font), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("unifont"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
        EXPECT_NE(access(tmp_.file("new.png").c_str(), F_OK), 0) << "no file is left";
        EXPECT_EQ(testsupport::read_file(tmp_.file("old.png")), "old bytes");
    }
}

TEST_F(Picture, NeverWritesOverItsOwnInputs) {
    auto where = run_program("/bin/sh", {"-c", "ls \"$KIROS_SESSION_DIR\"/session-*"}, options());
    std::string session = where.out.substr(0, where.out.find('\n'));
    std::string session_bytes = testsupport::read_file(session);
    testsupport::write_file(tmp_.file("font.hex"), "FFFD:" + std::string(32, '0') + "\n");
    ASSERT_EQ(symlink(session.c_str(), tmp_.file("link").c_str()), 0);
    // The folder's note of the last session, through which `kiros show` found the session.
    const std::string last = tmp_.file("sessions/last");
    const std::string last_bytes = testsupport::read_file(last);
    for (const std::string& out : {session, tmp_.file("link"), tmp_.file("font.hex"), last}) {
        auto r = show_png(out, {{"KIROS_FONT", tmp_.file("font.hex")}});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_EQ(r.err, "kiros: the picture cannot be written over its own input: " + out + "\n");
    }
    EXPECT_EQ(testsupport::read_file(session), session_bytes);
    EXPECT_EQ(testsupport::read_file(tmp_.file("font.hex")), "FFFD:" + std::string(32, '0') + "\n");
    EXPECT_EQ(testsupport::read_file(last), last_bytes);
    EXPECT_EQ(run_program("kiros", {"show", "--plain"}, options()).status, 0);
}

} // namespace
