// Tables of valid and invalid sequences in both directions of both modules: what each converts
// to, where an invalid or cut sequence stops the conversion, and what is left with the invalid
// units skipped (iconv -c, //IGNORE). Every case runs through the system's iconv(3) with the
// built modules and through the module's step in this process, in one piece and a byte at a
// time.
#include "iconv/tests/feed.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

using iconvtest::converted;
using iconvtest::feeding;
using iconvtest::shown;

struct sequence {
    std::string in;
    std::string out;     // converted, up to the error
    int error;           // 0, EILSEQ or EINVAL
    std::size_t at;      // the error's position
    std::string skipped; // all of it converted with invalid units skipped
};

struct direction {
    const char* name;
    const iconvmod::conversion& conv;
    const char* from; // the names for iconv_open
    const char* to;
    // A decoder's way straight to glibc's internal form, held to the 8-bit one followed by the
    // system's own conversion of that.
    const iconvmod::conversion* to_internal = nullptr;
};

const direction hz_decode{"HZ to GB2312", iconvmod::hz_to_euc_cn, "HZ-GB-2312", "GB2312",
                          &iconvmod::hz_to_internal};
const direction hz_encode{"GB2312 to HZ", iconvmod::euc_cn_to_hz, "GB2312", "HZ"};
const direction form_decode{"form to BIG5", iconvmod::big5_form_to_big5, "KIROS-BIG5-7BIT", "BIG5",
                            &iconvmod::big5_form_to_internal};
const direction form_encode{"BIG5 to form", iconvmod::big5_to_big5_form, "BIG5", "TRADFOLD"};

void check(const direction& d, const sequence& s) {
    SCOPED_TRACE(std::string(d.name) + ": " + shown(s.in));
    converted want{s.out, s.error, s.error == 0 ? 0 : s.at};
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(piece == 0 ? "in one piece" : "a byte at a time");
        feeding how{piece};
        converted got = iconvtest::through_iconv(d.to, d.from, s.in, how);
        got.irreversible = 0;
        EXPECT_EQ(shown(got.out), shown(want.out)) << "through iconv(3)";
        EXPECT_EQ(got.error, want.error) << "through iconv(3)";
        EXPECT_EQ(got.at, want.at) << "through iconv(3)";
        got = iconvtest::through_step(d.conv, s.in, how);
        EXPECT_EQ(shown(got.out), shown(want.out)) << "in process";
        EXPECT_EQ(got.error, want.error) << "in process";
        EXPECT_EQ(got.at, want.at) << "in process";

        if (d.to_internal != nullptr) {
            converted wide = iconvtest::through_step(*d.to_internal, s.in, how);
            EXPECT_EQ(shown(wide.out), shown(iconvtest::through_iconv("WCHAR_T", d.to, s.out).out))
                << "in process, to the internal form";
            EXPECT_EQ(wide.error, want.error) << "in process, to the internal form";
            EXPECT_EQ(wide.at, want.at) << "in process, to the internal form";
            wide = iconvtest::through_step(*d.to_internal, s.in, {piece, 4096, true}, true);
            EXPECT_EQ(shown(wide.out),
                      shown(iconvtest::through_iconv("WCHAR_T", d.to, s.skipped).out))
                << "in process, to the internal form, skipping";
        }

        // Skipping: an incomplete end still stops it; everything else is converted.
        how.go_on = true;
        converted skip =
            iconvtest::through_iconv(std::string(d.to) + "//IGNORE", d.from, s.in, how);
        EXPECT_EQ(shown(skip.out), shown(s.skipped)) << "through iconv(3), //IGNORE";
        EXPECT_EQ(skip.error, s.error == EINVAL ? EINVAL : 0);
        EXPECT_EQ(skip.eilseq_seen > 0, s.error == EILSEQ)
            << "an invalid unit skipped still ends the call with EILSEQ";
        skip = iconvtest::through_step(d.conv, s.in, how, true);
        EXPECT_EQ(shown(skip.out), shown(s.skipped)) << "in process, skipping";
        EXPECT_EQ(skip.error, s.error == EINVAL ? EINVAL : 0);
    }
}

TEST(HzDecoding, ValidSequences) {
    const sequence cases[] = {
        {"", "", 0, 0, ""},
        {"abc\n", "abc\n", 0, 0, "abc\n"},
        {"\x01\x7f\t\r\n", "\x01\x7f\t\r\n", 0, 0, "\x01\x7f\t\r\n"},
        {std::string("a\0b", 3), std::string("a\0b", 3), 0, 0, std::string("a\0b", 3)},
        {"~~", "~", 0, 0, "~"},
        {"~~{", "~{", 0, 0, "~{"},
        {"~{0!~}", "\xB0\xA1", 0, 0, "\xB0\xA1"},
        {"~{VPND~}\n", "\xD6\xD0\xCE\xC4\n", 0, 0, "\xD6\xD0\xCE\xC4\n"},
        {"a~{0!0\"~}b",
         "a\xB0\xA1\xB0\xA2"
         "b",
         0, 0,
         "a\xB0\xA1\xB0\xA2"
         "b"},
        {"a~\nb", "ab", 0, 0, "ab"},
        {"~\n~\n", "", 0, 0, ""},
        {"~{~}", "", 0, 0, ""},
        {"~{0!~}~{0!~}", "\xB0\xA1\xB0\xA1", 0, 0, "\xB0\xA1\xB0\xA1"},
        // A run left open at the end of the text is no error (Python's hz codec agrees).
        {"~{0!", "\xB0\xA1", 0, 0, "\xB0\xA1"},
        // A tilde as the second byte of a pair: 0xF7 0xFE.
        {"~{w~~}", "\xF7\xFE", 0, 0, "\xF7\xFE"},
        // The corners of GB2312: 0xA1A1 and the last character of row 87.
        {"~{!!w~~}", "\xA1\xA1\xF7\xFE", 0, 0, "\xA1\xA1\xF7\xFE"},
    };
    for (const auto& s : cases)
        check(hz_decode, s);
}

TEST(HzDecoding, InvalidSequencesStopAtTheirFirstByte) {
    const sequence cases[] = {
        // Escapes that RFC 1843 does not have, outside a run.
        {"~}", "", EILSEQ, 0, "}"},
        {"a~xb", "a", EILSEQ, 1, "axb"},
        {"a~ b", "a", EILSEQ, 1, "a b"},
        {"ab~\r\n", "ab", EILSEQ, 2, "ab\r\n"},
        // Bytes with bit 7 set, outside and inside a run.
        {"a\x80"
         "b",
         "a", EILSEQ, 1, "ab"},
        {"a\xB0\xA1"
         "b",
         "a", EILSEQ, 1, "ab"},
        {"~{\xB0\xA1~}b", "", EILSEQ, 2, "b"},
        // In a run: only "~}" ends it; a line feed, a blank or a control byte is no pair.
        {"~{0!\n", "\xB0\xA1", EILSEQ, 4, "\xB0\xA1"},
        {"~{0!\n~}x", "\xB0\xA1", EILSEQ, 4, "\xB0\xA1x"},
        {"~{0!~\n0!~}", "\xB0\xA1", EILSEQ, 4, "\xB0\xA1\xB0\xA1"},
        {"~{ 0!~}", "", EILSEQ, 2, "\xB0\xA1"},
        {"~{0 ~}", "", EILSEQ, 2, ""},
        {"~{0\n~}", "", EILSEQ, 2, ""},
        {"~{\x7f"
         "0!~}",
         "", EILSEQ, 2, "\xB0\xA1"},
        {"~{~{0!~}", "", EILSEQ, 2, "\xB0\xA1"},
        {"~{~~~}", "", EILSEQ, 2, ""},
        // Pairs that are no GB2312 character: row 10 and the end of row 55 are empty.
        {"~{*!0!~}", "", EILSEQ, 2, "\xB0\xA1"},
        {"~{0!Wz~}", "\xB0\xA1", EILSEQ, 4, "\xB0\xA1"},
        // "~}" outside a run.
        {"~{0!~}~}", "\xB0\xA1", EILSEQ, 6, "\xB0\xA1}"},
    };
    for (const auto& s : cases)
        check(hz_decode, s);
}

TEST(HzDecoding, CutSequencesAreIncomplete) {
    const sequence cases[] = {
        {"~", "", EINVAL, 0, ""},
        {"ab~", "ab", EINVAL, 2, "ab"},
        {"~{", "", 0, 0, ""},
        {"~{0", "", EINVAL, 2, ""},
        {"~{0!~", "\xB0\xA1", EINVAL, 4, "\xB0\xA1"},
        {"~{~", "", EINVAL, 2, ""},
    };
    for (const auto& s : cases)
        check(hz_decode, s);
}

TEST(HzEncoding, AsSimpfoldWritesIt) {
    const sequence cases[] = {
        {"abc\n", "abc\n", 0, 0, "abc\n"},
        {"~", "~~", 0, 0, "~~"},
        {"\xB0\xA1", "~{0!~}", 0, 0, "~{0!~}"},
        {"\xB0\xA1\xB0\xA2\n", "~{0!0\"~}\n", 0, 0, "~{0!0\"~}\n"},
        {"a\xB0\xA1"
         "b\xB0\xA1",
         "a~{0!~}b~{0!~}", 0, 0, "a~{0!~}b~{0!~}"},
        {"A~B\xB0\xA1~\n", "A~~B~{0!~}~~\n", 0, 0, "A~~B~{0!~}~~\n"},
        {"\xF7\xFE", "~{w~~}", 0, 0, "~{w~~}"},
        {std::string("\xB0\xA1\0", 3), std::string("~{0!~}\0", 7), 0, 0,
         std::string("~{0!~}\0", 7)},
    };
    for (const auto& s : cases)
        check(hz_encode, s);
}

TEST(HzEncoding, InvalidGb2312) {
    const sequence cases[] = {
        {"\x80", "", EILSEQ, 0, ""},
        {"a\xFF"
         "b",
         "a", EILSEQ, 1, "ab"},
        // A lead byte before a byte that is no trail goes alone; a pair that is no character,
        // whole (as the system's GB2312 skips them).
        {"a\xB0\x30", "a", EILSEQ, 1, "a0"},
        {"\xAA\xA1x", "", EILSEQ, 0, "x"},
        {"\xB0\xA1\xAA\xA1\xB0\xA1", "~{0!", EILSEQ, 2, "~{0!0!~}"},
        {"\xB0", "", EINVAL, 0, ""},
        {"\xB0\xA1\xB0", "~{0!", EINVAL, 2, "~{0!"},
    };
    for (const auto& s : cases)
        check(hz_encode, s);
}

TEST(Big5FormDecoding, ValidSequences) {
    const sequence cases[] = {
        {"abc\n", "abc\n", 0, 0, "abc\n"},
        {"~~", "~", 0, 0, "~"},
        // 中文 in plane 1, then 淼 (D9 E7) in plane 2, the plane changed by its escape alone.
        {"~>&d'G~}", "\xA4\xA4\xA4\xE5", 0, 0, "\xA4\xA4\xA4\xE5"},
        {"~>&d'G~<=.~}", "\xA4\xA4\xA4\xE5\xD9\xE7", 0, 0, "\xA4\xA4\xA4\xE5\xD9\xE7"},
        {"~<=.~>&d~}x", "\xD9\xE7\xA4\xA4x", 0, 0, "\xD9\xE7\xA4\xA4x"},
        // The corners: A1 40 and C9 40 are 21 21 of their planes; F9 FE, the last character
        // of the system's BIG5, is 72 6F of plane 2.
        {"~>!!~}~<!!ro~}", "\xA1\x40\xC9\x40\xF9\xFE", 0, 0, "\xA1\x40\xC9\x40\xF9\xFE"},
        // BIG5 has a character of one byte above 0x7F, 0x80, which stands for itself.
        {"a\x80"
         "b",
         "a\x80"
         "b",
         0, 0,
         "a\x80"
         "b"},
        {"~>&d", "\xA4\xA4", 0, 0, "\xA4\xA4"},
    };
    for (const auto& s : cases)
        check(form_decode, s);
}

TEST(Big5FormDecoding, InvalidSequencesStopAtTheirFirstByte) {
    const sequence cases[] = {
        {"~}", "", EILSEQ, 0, "}"},
        {"a~{b", "a", EILSEQ, 1, "a{b"},
        {"\xA4\xA4", "", EILSEQ, 0, ""},
        {"a\x81", "a", EILSEQ, 1, "a"},
        // In a run: the run's own escape, "~~", a line feed; a pair past the plane's end.
        {"~>~>&d~}", "", EILSEQ, 2, "\xA4\xA4"},
        {"~>&d~~~}", "\xA4\xA4", EILSEQ, 4, "\xA4\xA4"},
        {"~>&d\n~}", "\xA4\xA4", EILSEQ, 4, "\xA4\xA4"},
        {"~>dm&d~}", "", EILSEQ, 2, "\xA4\xA4"},
        {"~<|!~}", "", EILSEQ, 2, ""},
        // FE FE is no character of the system's BIG5: 7B 32 of plane 2.
        {"~<{2~}", "", EILSEQ, 2, ""},
    };
    for (const auto& s : cases)
        check(form_decode, s);
}

TEST(Big5FormDecoding, CutSequencesAreIncomplete) {
    const sequence cases[] = {
        {"~", "", EINVAL, 0, ""},
        {"~>&", "", EINVAL, 2, ""},
        {"~>&d~", "\xA4\xA4", EINVAL, 4, "\xA4\xA4"},
    };
    for (const auto& s : cases)
        check(form_decode, s);
}

TEST(Big5FormEncoding, AsTradfoldWritesIt) {
    const sequence cases[] = {
        {"\xA4\x40\xA4\xA1\xC9\x40\n", "~>&\"&a~<!!~}\n", 0, 0, "~>&\"&a~<!!~}\n"},
        {"A~B\xA4\x40~\n", "A~~B~>&\"~}~~\n", 0, 0, "A~~B~>&\"~}~~\n"},
        {"\xA1\x40\xF9\xFE", "~>!!~<ro~}", 0, 0, "~>!!~<ro~}"},
        {"\x80", "\x80", 0, 0, "\x80"},
    };
    for (const auto& s : cases)
        check(form_encode, s);
}

TEST(Big5FormEncoding, InvalidBig5) {
    const sequence cases[] = {
        {"\x81"
         "a",
         "", EILSEQ, 0, "a"},
        {"a\xA1\x30", "a", EILSEQ, 1, "a0"},
        {"\xA3\xFEx", "", EILSEQ, 0, "x"},
        {"\xFA\x40", "", EILSEQ, 0, "@"},
        {"\xA4", "", EINVAL, 0, ""},
    };
    for (const auto& s : cases)
        check(form_encode, s);
}

} // namespace
