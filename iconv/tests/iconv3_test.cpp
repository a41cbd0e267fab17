// iconv(3) through the built modules as programs use it: text fed in pieces of every size and
// into small output buffers gives what one call gives; iconv(cd, NULL, ...) ends a run or
// forgets it; chains through glibc's own modules (GBK, GB18030, BIG5-HKSCS, UTF-8) both ways;
// errors found by a later step of a chain are reported at the byte of the module's input they
// come from.
#include "iconv/tests/feed.h"
#include "iconv/tests/texts.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>
#include <initializer_list>
#include <random>
#include <string>

namespace {

using iconvtest::charset;
using iconvtest::converted;
using iconvtest::feeding;
using iconvtest::shown;
using iconvtest::through_iconv;

// The HZ and seven-bit Big5 forms of a text, as the system converts them one-shot.
std::string encoded(const char* name, const std::string& utf8) {
    converted e = through_iconv(name, "UTF-8", utf8);
    EXPECT_EQ(e.error, 0) << name;
    return e.out;
}

struct form {
    const char* name;
    charset set;
    const char* eight_bit;
};
const form forms[] = {{"HZ-GB-2312", charset::gb2312, "GB2312"},
                      {"KIROS-BIG5-7BIT", charset::big5, "BIG5"}};

TEST(Iconv3, AnySplitGivesWhatOneCallGives) {
    std::mt19937_64 random(23);
    for (const form& f : forms) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            std::string text = iconvtest::random_text(f.set, seed, 6000);
            std::string utf8 = iconvtest::to_utf8(f.set, text);
            std::string folded = encoded(f.name, utf8);
            converted whole_back = through_iconv("UTF-8", f.name, folded);
            ASSERT_EQ(whole_back.error, 0);
            ASSERT_EQ(whole_back.out, utf8) << f.name << ": decoding the encoding gives the text";
            // From the 8-bit form directly (BIG5 has codes that go to the same character in
            // Unicode, so this one may differ from the encoding of the UTF-8 text).
            std::string direct = through_iconv(f.name, f.eight_bit, text).out;
            ASSERT_EQ(through_iconv(f.eight_bit, f.name, direct).out, text);
            for (std::size_t piece : {1, 2, 3, 5, 7, 64, 253, 254, 255, 1000}) {
                feeding how{piece, 8 + random() % 40};
                SCOPED_TRACE(std::string(f.name) + ", pieces of " + std::to_string(piece) +
                             ", output buffer " + std::to_string(how.room));
                converted in_pieces = through_iconv(f.name, "UTF-8", utf8, how);
                EXPECT_EQ(in_pieces.error, 0);
                EXPECT_TRUE(in_pieces.out == folded) << "encoding";
                in_pieces = through_iconv("UTF-8", f.name, folded, how);
                EXPECT_EQ(in_pieces.error, 0);
                EXPECT_TRUE(in_pieces.out == utf8) << "decoding";
                in_pieces = through_iconv(f.name, f.eight_bit, text, how);
                EXPECT_TRUE(in_pieces.out == direct) << "encoding from the 8-bit form directly";
                in_pieces = through_iconv(f.eight_bit, f.name, direct, how);
                EXPECT_TRUE(in_pieces.out == text) << "decoding to the 8-bit form directly";
            }
        }
    }
}

TEST(Iconv3, AResetWithoutOutputForgetsTheRunAndOneWithOutputEndsIt) {
    iconv_t cd = iconv_open("HZ-GB-2312", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    auto convert = [&](std::string in) {
        char out[64];
        char* at = out;
        std::size_t room = sizeof out;
        char* from = in.data();
        std::size_t left = in.size();
        EXPECT_NE(iconv(cd, &from, &left, &at, &room), static_cast<std::size_t>(-1));
        return std::string(out, at);
    };
    auto end = [&](bool with_output) {
        char out[64];
        char* at = out;
        std::size_t room = sizeof out;
        if (with_output)
            EXPECT_EQ(iconv(cd, nullptr, nullptr, &at, &room), 0u);
        else
            EXPECT_EQ(iconv(cd, nullptr, nullptr, nullptr, nullptr), 0u);
        return std::string(out, at);
    };
    EXPECT_EQ(convert("中"), "~{VP");
    EXPECT_EQ(convert("文"), "ND") << "the run stays open across calls";
    EXPECT_EQ(end(true), "~}");
    EXPECT_EQ(end(true), "") << "a second flush has nothing to end";
    EXPECT_EQ(convert("中"), "~{VP");
    EXPECT_EQ(end(false), "");
    EXPECT_EQ(convert("a"), "a") << "after iconv(cd, NULL, NULL, NULL, NULL) no run is open";
    iconv_close(cd);

    cd = iconv_open("UTF-8", "HZ");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    EXPECT_EQ(convert("~{VP"), "中");
    EXPECT_EQ(end(false), "");
    EXPECT_EQ(convert("VP"), "VP") << "the decoder is back outside any run";
    iconv_close(cd);
}

TEST(Iconv3, ChainsThroughGlibcsOwnModules) {
    // A text of the 8-bit charset and the module's form of it, converted to and from other
    // charsets through the module (opened by one of its names each way) as glibc's own
    // conversion of the 8-bit text converts it.
    struct chain {
        const char* eight_bit;
        const std::string& text;
        const std::string& form;
        const char* form_said; // in messages
        const char* from_form;
        feeding from_how;
        const char* to_form;
        feeding to_how;
        std::initializer_list<const char*> others;
    };
    for (std::uint64_t seed = 4; seed <= 5; ++seed) {
        // Ended by a line feed: glibc's own GB2312 to GBK takes no character of two bytes at the
        // very end of its input.
        std::string gb = iconvtest::random_text(charset::gb2312, seed, 4000) + "\n";
        std::string hz = encoded("HZ-GB-2312", iconvtest::to_utf8(charset::gb2312, gb));
        static const auto in_hkscs = iconvtest::characters_also_in(charset::big5, "BIG5-HKSCS");
        std::string big5 = iconvtest::random_text(in_hkscs, seed, 4000);
        std::string form = encoded("KIROS-BIG5-7BIT", iconvtest::to_utf8(charset::big5, big5));
        const chain chains[] = {
            {"GB2312",
             gb,
             hz,
             "HZ",
             "HZ",
             {7, 32},
             "HZ-GB2312",
             {5, 16},
             {"GBK", "GB18030", "UTF-8", "UTF-16LE", "EUC-CN"}},
            {"BIG5",
             big5,
             form,
             "the seven-bit form",
             "TRADFOLD",
             {3, 32},
             "KIROS-BIG5-7",
             {9, 16},
             {"BIG5-HKSCS", "UTF-8", "UTF-16BE"}},
        };
        for (const chain& c : chains) {
            for (const char* other : c.others) {
                SCOPED_TRACE(other);
                converted want = through_iconv(other, c.eight_bit, c.text);
                ASSERT_EQ(want.error, 0);
                converted from_form = through_iconv(other, c.from_form, c.form, c.from_how);
                EXPECT_EQ(from_form.error, 0);
                EXPECT_TRUE(from_form.out == want.out) << c.form_said << " to " << other;
                converted to_form = through_iconv(c.to_form, other, want.out, c.to_how);
                EXPECT_EQ(to_form.error, 0);
                EXPECT_TRUE(to_form.out == c.form) << other << " to " << c.form_said;
            }
        }
    }
}

TEST(Iconv3, ACharacterALaterStepCannotHoldIsReportedAtItsByte) {
    // 中 is the pair at 4; ISO-8859-1 has no such character.
    const std::string hz = "ab~{VP~}cd";
    for (std::size_t piece : {0, 1, 4}) {
        SCOPED_TRACE(piece);
        converted c = through_iconv("ISO-8859-1", "HZ-GB-2312", hz, {piece, 16});
        EXPECT_EQ(c.error, EILSEQ);
        EXPECT_EQ(c.at, 4u);
        EXPECT_EQ(c.out, "ab");
        c = through_iconv("ISO-8859-1//TRANSLIT", "HZ-GB-2312", hz, {piece, 16});
        EXPECT_EQ(c.error, 0);
        EXPECT_EQ(c.out, "ab?cd");
        c = through_iconv("ISO-8859-1//IGNORE", "HZ-GB-2312", hz, {piece, 16, true});
        EXPECT_EQ(c.error, 0);
        EXPECT_GT(c.eilseq_seen, 0) << "skipping still ends the call with EILSEQ";
        EXPECT_EQ(c.out, "abcd");
    }
    // The other way, € is at 1 of the UTF-8 text, and GB2312 has no €.
    converted c = through_iconv("HZ", "UTF-8", "a€中");
    EXPECT_EQ(c.error, EILSEQ);
    EXPECT_EQ(c.at, 1u);
    c = through_iconv("HZ//TRANSLIT", "UTF-8", "a€中");
    EXPECT_EQ(c.error, 0);
    EXPECT_EQ(c.out, "aEUR~{VP~}");
    c = through_iconv("KIROS-BIG5-7BIT//TRANSLIT", "UTF-8", "a€中");
    EXPECT_EQ(c.error, 0) << "BIG5 has €";
    EXPECT_EQ(shown(c.out), shown("a~>%b&d~}"));
}

TEST(Iconv3, InvalidInputDeepInALongTextIsReportedWhereItIs) {
    std::string gb = iconvtest::random_text(charset::gb2312, 9, 50000);
    std::string hz = encoded("HZ-GB-2312", iconvtest::to_utf8(charset::gb2312, gb));
    std::size_t bad = hz.size() / 2;
    while (hz[bad] != '\n')
        ++bad;
    std::string damaged = hz.substr(0, bad) + "\x80" + hz.substr(bad);
    converted want = through_iconv("UTF-8", "HZ", hz.substr(0, bad));
    for (std::size_t piece : {0, 1, 100}) {
        converted c = through_iconv("UTF-8", "HZ", damaged, {piece, 100});
        EXPECT_EQ(c.error, EILSEQ);
        EXPECT_EQ(c.at, bad);
        EXPECT_TRUE(c.out == want.out);
    }
}

} // namespace
