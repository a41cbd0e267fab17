// dict/port/tests/: the tests of lexport's modules.
// Text to double-byte codes and back: whole texts only, two bytes a character.
#include "dict/port/charset.h"

#include <gtest/gtest.h>

namespace lexport {
namespace {

TEST(Charset, DoubleByteCodesOrNothing) {
    Recoder gb(Charset::gb2312, true);
    Recoder big5(Charset::big5, true);
    struct Case {
        const char* text;
        std::optional<std::string> gb2312;
        std::optional<std::string> big5;
    };
    const Case cases[] = {
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4", "\xA4\xA4\xA4\xE5"}, // zhong wen
        {"\xE4\xB8\x80", "\xD2\xBB", "\xA4\x40"},         // yi: a Big5 trail byte below 0x80
        {"\xE5\x9C\x8B", std::nullopt, "\xB0\xEA"},       // guo, traditional: not in GB2312
        {"\xE5\x9B\xBD", "\xB9\xFA", std::nullopt},       // guo, simplified: not in Big5
        {"T\xE6\x81\xA4", std::nullopt, std::nullopt},    // an ASCII letter is one byte
        {"\xF0\xA6\xAC\x80", std::nullopt, std::nullopt}, // outside both
    };
    for (const Case& c : cases) {
        EXPECT_EQ(double_byte_codes(gb, c.text), c.gb2312) << c.text;
        EXPECT_EQ(double_byte_codes(big5, c.text), c.big5) << c.text;
    }
}

TEST(Charset, BackToUtf8) {
    Recoder gb(Charset::gb2312, false);
    EXPECT_EQ(gb.convert("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(gb.convert("\xD6"), std::nullopt) << "half a code";
    EXPECT_EQ(gb.convert("\xD6\xD0"), "\xE4\xB8\xAD") << "after a failure, from the start";
    Recoder big5(Charset::big5, false);
    EXPECT_EQ(big5.convert("\xA4\x40"), "\xE4\xB8\x80");
    // A text longer than the first guess of the output's size.
    std::string many;
    for (int i = 0; i < 3000; i++)
        many += "\xA4\x40";
    EXPECT_EQ(big5.convert(many)->size(), 9000u);
    EXPECT_EQ(code_type_of(Charset::gb2312), 1);
    EXPECT_EQ(code_type_of(Charset::big5), 2);
}

} // namespace
} // namespace lexport
