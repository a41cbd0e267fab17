// The screen as a picture: .hex font lines read, glyphs drawn into the cells in the attribute's
// colours, and the PNG written through libpng and read back through it.
#include "kiros/hex_font.h"
#include "kiros/picture.h"
#include "kiros/png_file.h"

#include "tests/support/png_pixels.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kiros {
namespace {

using testsupport::TempDir;

// Checks the path from font file to PNG one stage at a time: a font line, a whole font, a drawn
// screen, then the written file. Each test builds its own input in memory or in a scratch folder,
// so they share no state and can run in any order. The drawing test makes its glyphs and screen by
// hand, and the PNG test its pixels, so a failure points at one stage.
TEST(HexFont, ReadsGlyphLinesAndNothingElse) {
    // 64 digits make 16 rows of four, so the 8000 after the first four zeros is row 1.
    const std::string wide = "597D:" + std::string(4, '0') + "8000" + std::string(56, '0');
    auto narrow = parse_hex_line("0041:0000000018242442427E424242420000");
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->first, U'A');
    EXPECT_EQ(narrow->second.width, 8);
    // An 8 pixel row sits in the high byte: the fifth pair of digits, 18, becomes 0x1800. Bit 15
    // is thus the leftmost pixel at either width.
    EXPECT_EQ(narrow->second.rows[4], 0x1800);
    EXPECT_EQ(narrow->second.rows[9], 0x7E00);
    auto big = parse_hex_line(wide);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->first, U'好');
    EXPECT_EQ(big->second.width, 16);
    EXPECT_EQ(big->second.rows[1], 0x8000);
    // This is also the highest code point taken; 110000 below is one too many.
    EXPECT_TRUE(parse_hex_line("10ffff:ffffffffffffffffffffffffffffffff")) << "lower case";
    for (std::string bad :
         {"", "0041", "0041:", ":0000000018242442427E424242420000",
          "110000:0000000018242442427E424242420000", "0000041:0000000018242442427E424242420000",
          "0041:0000000018242442427E42424242000",   // 31 digits
          "0041:0000000018242442427E4242424200000", // 33
          "0041:0000000018242442427E42424242000G", "0041:0000000018242442427E424242420000 ",
          "00 41:0000000018242442427E424242420000", "0041;0000000018242442427E4242"})
        EXPECT_FALSE(parse_hex_line(bad)) << bad;
}

TEST(HexFont, LoadsTheWantedGlyphsAndRefusesWhatIsNoFont) {
    TempDir tmp;
    // A line too long for a glyph is passed over whole, even where its tail looks like one.
    const std::string a = "0041:0000000018242442427E424242420000";
    testsupport::write_file(tmp.file("font.hex"), "# comment\n" + std::string(300, 'x') + a + "\n" +
                                                      a + "\r\n" +
                                                      "0042:0000007C4242427C424242427C000000\n");
    std::string error;
    // B is in the file but not wanted, and C is wanted but not in the file: neither is an error,
    // and only A is kept. The line ending in CR LF must load too.
    auto font = load_hex_font(tmp.file("font.hex"), {U'A', U'C'}, error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->glyphs.size(), 1u);
    EXPECT_EQ(font->glyphs.at(U'A').rows[9], 0x7E00);

    // The overlong line stands alone here, so a loader that took its tail for a glyph would accept
    // the file.
    testsupport::write_file(tmp.file("long.hex"), std::string(300, 'x') + a);
    testsupport::write_file(tmp.file("text.hex"), "not a font\n");
    // Opening a FIFO for reading would wait for a writer: it is refused at once.
    ASSERT_EQ(mkfifo(tmp.file("fifo.hex").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* message;
    } bad[] = {
        {tmp.file("missing.hex"), "cannot open the font"},
        {tmp.path(), "is not a regular file"},
        {tmp.file("fifo.hex"), "is not a regular file"},
        {tmp.file("text.hex"), "is not a .hex font"},
        {tmp.file("long.hex"), "is not a .hex font"},
    };
    for (const auto& b : bad) {
        // Cleared so that a message left by the file before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(load_hex_font(b.path, {U'A'}, error)) << b.path;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

// Pixels lie row after row, one colour number from 0 to 15 each.
std::uint8_t pixel(const Picture& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y * picture_width + x)];
}

// All rows are alike, so the tests below need only tell columns apart.
FontGlyph glyph(int width, std::uint16_t row_bits) {
    FontGlyph g;
    g.width = width;
    g.rows.fill(row_bits);
    return g;
}

TEST(Picture, DrawsEachGlyphInItsCellsInTheAttributesColours) {
    HexFont font;
    font.glyphs[U'A'] = glyph(8, 0xFF00);             // a full cell
    // 0x3000 sets columns 2 and 3; halving the width puts both in pixel 1.
    font.glyphs[U'B'] = glyph(16, 0x3000);            // 16 wide: squeezed, pixel 1
    font.glyphs[U'好'] = glyph(16, 0x8001);           // first and last column
    // Eight pixels centred in sixteen start at 4, so column 0 shows at x = 4.
    font.glyphs[U'・'] = glyph(8, 0x8000);            // 8 wide in two cells: centred
    font.glyphs[replacement_char] = glyph(8, 0x0100); // pixel 7
    // Blank cells are looked up in the font too; without a space they would be drawn as missing
    // characters.
    font.glyphs[U' '] = glyph(8, 0);
    State s;
    s.chinese = true;
    // The low four bits are the foreground and the next three the background: 0x4E is 14 on 4,
    // 0x1F is 15 on 1.
    put_single(s.screen, 0, 0, 0x4E, 'A');
    put_single(s.screen, 0, 1, 0x1F, 'B');
    put_double(s.screen, 1, 2, 0x4E, 0xBA, 0xC3); // 好
    put_double(s.screen, 2, 0, 0x07, 0xA1, 0xA4); // ・ (GB2312 A1A4, U+30FB)
    // 0xCE is 0x4E with the blink bit set, so the colours expected are the same 14 on 4.
    put_double(s.screen, 3, 0, 0xCE, 0xFF, 0xFF); // no character: U+FFFD in each cell
    put_single(s.screen, 4, 0, 0x4E, 'Z');        // not in the font: U+FFFD
    Charmap cm;
    Picture p = draw_screen(cm, s, font);
    ASSERT_EQ(p.pixels.size(), 640u * 400u);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixel(p, x, y), 14) << x << "," << y; // yellow
        for (int x = 8; x < 16; ++x)
            ASSERT_EQ(pixel(p, x, y), x == 9 ? 15 : 1) << x << "," << y; // white on blue
        // One loop checks two characters: screen row 1 from x = 16, and screen row 2 from x = 0.
        for (int x = 16; x < 32; ++x) {
            ASSERT_EQ(pixel(p, x, 16 + y), x == 16 || x == 31 ? 14 : 4) << x; // on red
            ASSERT_EQ(pixel(p, x - 16, 32 + y), x - 16 == 4 ? 7 : 0) << x;    // centred
        }
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixel(p, x, 48 + y), x % 8 == 7 ? 14 : 4) << x << ": blink drawn steady";
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixel(p, x, 64 + y), x == 7 ? 14 : 4) << x;
    }
    // Everything else is blank: black.
    for (int x : {0, 7, 320, 639})
        for (int y : {80, 200, 399})
            EXPECT_EQ(pixel(p, x, y), 0) << x << "," << y;

    // Without U+FFFD either, a missing character is a hollow box.
    font.glyphs.erase(replacement_char);
    Picture boxed = draw_screen(cm, s, font);
    // The Z cell starts at y = 64: two points on the outline have the foreground, one inside it
    // the background.
    EXPECT_EQ(pixel(boxed, 1, 64 + 2), 14);
    EXPECT_EQ(pixel(boxed, 3, 64 + 7), 4);
    EXPECT_EQ(pixel(boxed, 6, 64 + 7), 14);
}

TEST(Picture, ScreenCharsAreWhatTheFontMustHave) {
    State s;
    s.chinese = true;
    put_single(s.screen, 0, 0, 0x07, 0xBA);
    put_double(s.screen, 0, 1, 0x07, 0xBA, 0xC3);
    Charmap cm;
    // Byte BA is a box line when put alone and half of 好 when put as a pair. The space comes from
    // the blank cells, and U+FFFD is asked for though no cell here needs it.
    EXPECT_EQ(screen_chars(cm, s), (std::set<char32_t>{U' ', U'║', U'好', replacement_char}));
}

TEST(Png, WritesThePictureInThePcColours) {
    TempDir tmp;
    Picture p;
    // 7 and 16 share no factor, so any 16 pixels in a row use all 16 colours: 0, 7, 14, 5 and so
    // on.
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = static_cast<std::uint8_t>(i * 7 % 16);
    std::FILE* f = std::fopen(tmp.file("p.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string error;
    ASSERT_TRUE(write_png(f, p, error)) << error;
    // The file must be closed before it is read back, since stdio may still hold its last bytes.
    ASSERT_EQ(std::fclose(f), 0);

    const std::optional<testsupport::PngPixels> png = testsupport::read_png(tmp.file("p.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 640u);
    EXPECT_EQ(png->height, 400u);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const Rgb& c = pc_palette[p.pixels[i]];
        ASSERT_EQ(png->rgb[3 * i], c.r) << i;
        ASSERT_EQ(png->rgb[3 * i + 1], c.g) << i;
        ASSERT_EQ(png->rgb[3 * i + 2], c.b) << i;
    }

    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Small output can sit in the stdio buffer, so the error may show only at the flush; either
    // call failing will do.
    EXPECT_FALSE(write_png(full, p, error) && std::fflush(full) == 0) << "a full disk is seen";
    std::fclose(full);
}

} // namespace
} // namespace kiros
