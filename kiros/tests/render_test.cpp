// The renderer: GB2312 pairs and code page 437 cells as UTF-8 or in another character set,
// rows trimmed, ANSI colours.
#include "kiros/render.h"

#include "tests/support/text_lines.h"

#include <gtest/gtest.h>
#include <vector>

namespace kiros {
namespace {

using testsupport::lines_of;

// Each byte becomes its own put_single cell, in columns counted up from `col`, so even bytes of
// 0x80 and above are never joined into a pair. The row does not change, so the caller has to
// choose text that fits in it. The casts keep a byte such as 0xC9 from turning negative where char
// is signed.
void put_string(State& s, int row, int col, std::uint8_t attr, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        put_single(s.screen, row, col + static_cast<int>(i), attr,
                   static_cast<std::uint8_t>(bytes[i]));
}

TEST(Render, PlainTextHasEveryRowTrimmed) {
    State s;
    s.chinese = true;
    put_string(s, 0, 3, 0x4E, "\xC9\xCD\xBB");
    put_double(s.screen, 1, 4, 0x4E, 0xBA, 0xC3);
    put_double(s.screen, 1, 6, 0x4E, 0xA3, 0xAC);
    // 0xBA is also the first byte of the pair drawn at column 4, but here it is a single cell and
    // must come out as ║ even in Chinese mode. The two blanks after it are to be trimmed.
    put_string(s, 1, 8, 0x4E, " \xBA  ");
    put_string(s, 24, 0, 0x07, "end");
    std::string text = render(s, RenderMode::plain);
    std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "   ╔═╗");
    EXPECT_EQ(lines[1], "    好， ║");
    for (int row = 2; row < 24; ++row)
        EXPECT_EQ(lines[static_cast<std::size_t>(row)], "");
    EXPECT_EQ(lines[24], "end");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST(Render, SingleBytesAreCodePage437) {
    State s;
    // The length of 10 is needed because the text starts with a zero byte, which would otherwise
    // end it at once. The closing bar keeps the 0xFF cell, a no-break space, away from the row's
    // end, where trimming is at work.
    put_string(s, 0, 0, 0x07, std::string("\x00\x01\x1F\x7F\x80\xB0\xE1\xFE\xFF|", 10));
    EXPECT_EQ(lines_of(render(s, RenderMode::plain))[0], " ☺▼⌂Ç░ß■\u00A0|");
}

TEST(Render, OutsideChineseModePairsShowTheirBytes) {
    State s;
    put_double(s.screen, 0, 0, 0x07, 0xB2, 0xE2);
    EXPECT_EQ(lines_of(render(s, RenderMode::plain))[0], "▓Γ");
    // Only the flag changes between the two renders: the same two cells give ▓Γ and then 测, so the
    // mode counts when rendering, not when drawing.
    s.chinese = true;
    EXPECT_EQ(lines_of(render(s, RenderMode::plain))[0], "测");
}

TEST(Render, AnInvalidCodeKeepsItsTwoColumns) {
    State s;
    s.chinese = true;
    put_double(s.screen, 0, 0, 0x07, 0xFF, 0xFF);
    put_double(s.screen, 0, 2, 0x07, 0xA0, 0xA1);
    put_single(s.screen, 0, 4, 0x07, 'x');
    EXPECT_EQ(lines_of(render(s, RenderMode::plain))[0], "\uFFFD\uFFFD\uFFFD\uFFFDx");
}

TEST(Render, AnsiColoursFollowTheAttribute) {
    State s;
    put_string(s, 0, 1, 0x4E, "ab");
    put_string(s, 0, 3, 0x1F, "c");
    put_string(s, 0, 4, 0x40, "  "); // coloured blanks still show on a terminal
    // In F0h the low digit 0 is black text (30), and the high digit F is background 7 (47) with
    // the top bit giving blink (5).
    put_string(s, 1, 0, 0xF0, "d");
    put_string(s, 2, 0, 0x07, "e  ");
    std::vector<std::string> lines = lines_of(render(s, RenderMode::ansi));
    ASSERT_EQ(lines.size(), 25u);
    // 4Eh: yellow (bright brown) on red; 1Fh: bright white on blue.
    EXPECT_EQ(lines[0], "\x1b[0;37;40m \x1b[0;93;41mab\x1b[0;97;44mc\x1b[0;30;41m  \x1b[0m");
    EXPECT_EQ(lines[1], "\x1b[0;30;47;5md\x1b[0m");
    EXPECT_EQ(lines[2], "\x1b[0;37;40me\x1b[0m");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines_of(render(s, RenderMode::plain))[0], " abc");
}

// A row of box-drawing characters, a Latin letter, a PC glyph, three GB2312 characters (好 and ，
// in Big5 too, 学 not) and a pair that is no character at all.
State mixed_row() {
    State s;
    s.chinese = true;
    put_string(s, 0, 0, 0x07, "x\xC9\xCD\xBA\xB3\xC4\xC5\x82\x01");
    put_double(s.screen, 0, 9, 0x07, 0xBA, 0xC3);  // 好
    put_double(s.screen, 0, 11, 0x07, 0xD1, 0xA7); // 学
    put_double(s.screen, 0, 13, 0x07, 0xA3, 0xAC); // ，
    put_double(s.screen, 0, 15, 0x07, 0xFF, 0xFF); // none
    put_string(s, 0, 17, 0x07, "y");
    return s;
}

TEST(Render, EachCodesetGetsItsOwnBytesOneByteAColumn) {
    const std::string boxes = "x+-||-+";
    const std::string gb = boxes + "??\xBA\xC3\xD1\xA7\xA3\xAC??y";
    const struct {
        const char* codeset;
        std::string row;
    } cases[] = {
        {"UTF-8", "x╔═║│─┼é☺好学，\uFFFD\uFFFDy"},
        {"utf8", "x╔═║│─┼é☺好学，\uFFFD\uFFFDy"},
        {"GB18030", gb},
        {"GBK", gb},
        {"GB2312", gb},
        {"BIG5", boxes + "??\xA6\x6E??\xA1\x41??y"},
        {"ANSI_X3.4-1968", boxes + "??????????y"},
        {"ISO-8859-1", boxes + "\xE9?????????y"},
        {"NO-SUCH-CODESET", boxes + "??????????y"},
    };
    for (const auto& c : cases) {
        std::string text = render(mixed_row(), RenderMode::plain, c.codeset);
        EXPECT_EQ(lines_of(text)[0], c.row) << c.codeset;
        // From the first newline on there are 25 of them: the end of row 0 and the 24 empty rows
        // below it.
        EXPECT_EQ(text.substr(text.find('\n')), std::string(25, '\n')) << c.codeset;
    }
}

TEST(Render, OutsideChineseModeEveryCellIsOneColumnInAnyCodeset) {
    // The first pair now gives |+, the second +?, and the last four bytes ? each, so the row is
    // still 18 columns wide.
    State s = mixed_row();
    s.chinese = false;
    // The pairs' bytes are code page 437 characters: ║├, ╤º, ú¼ and two no-break spaces.
    EXPECT_EQ(lines_of(render(s, RenderMode::plain, "ANSI_X3.4-1968"))[0], "x+-||-+??|++?????y");
}

TEST(Render, AnsiEscapesStayAroundTheOtherCodesetsBytes) {
    State s;
    s.chinese = true;
    put_double(s.screen, 0, 0, 0x4E, 0xBA, 0xC3);
    EXPECT_EQ(lines_of(render(s, RenderMode::ansi, "GBK"))[0], "\x1b[0;93;41m\xBA\xC3\x1b[0m");
}

} // namespace
} // namespace kiros
