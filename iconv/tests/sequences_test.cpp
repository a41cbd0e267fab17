// Tables of valid and invalid sequences in both directions of both modules: what each converts
// to, where an invalid or cut sequence stops the conversion, and what is left with the invalid
// units skipped (iconv -c, //IGNORE). Every case runs through the system's iconv(3) with the
// built modules and through the module's step in this process, in one piece and a byte at a
// time. The encoders from glibc's internal form are given UCS-4 (WCHAR_T names it), so an
// error's place is four bytes a character; and their transliteration is held to fixed cases.
#include "iconv/tests/feed.h"
#include "iconv/tests/texts.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <locale.h>
#include <string>
#include <utility>

namespace {

using iconvtest::converted;
using iconvtest::feeding;
using iconvtest::shown;
using iconvtest::ucs4;

struct sequence {
    std::string in;
    std::string out;     // converted, up to the error
    int error;           // 0, EILSEQ or EINVAL
    std::size_t at;      // the error's position
    std::string skipped; // all of it converted with invalid units skipped
};

// A sequence that converts whole, so skipping gives the same.
sequence valid(std::string in, std::string out) {
    return {std::move(in), out, 0, 0, out};
}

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
const direction hz_from_unicode{"the internal form to HZ", iconvmod::internal_to_hz, "WCHAR_T",
                                "HZ"};
const direction form_from_unicode{"the internal form to the form", iconvmod::internal_to_big5_form,
                                  "WCHAR_T", "KIROS-BIG5-7BIT"};

void check(const direction& d, const sequence& s) {
    SCOPED_TRACE(std::string(d.name) + ": " + shown(s.in));
    converted want{s.out, s.error, s.error == 0 ? 0 : s.at};
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(piece == 0 ? "in one piece" : "a byte at a time");
        feeding how{piece};
        auto expect_stop = [&](const converted& got, const std::string& out, const char* way) {
            EXPECT_EQ(shown(got.out), shown(out)) << way;
            EXPECT_EQ(got.error, want.error) << way;
            EXPECT_EQ(got.at, want.at) << way;
        };
        expect_stop(iconvtest::through_iconv(d.to, d.from, s.in, how), want.out,
                    "through iconv(3)");
        expect_stop(iconvtest::through_step(d.conv, s.in, how), want.out, "in process");

        if (d.to_internal != nullptr) {
            expect_stop(iconvtest::through_step(*d.to_internal, s.in, how),
                        iconvtest::through_iconv("WCHAR_T", d.to, s.out).out,
                        "in process, to the internal form");
            converted wide =
                iconvtest::through_step(*d.to_internal, s.in, {piece, 4096, true}, true);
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
        valid("", ""),
        valid("abc\n", "abc\n"),
        valid("\x01\x7f\t\r\n", "\x01\x7f\t\r\n"),
        valid(std::string("a\0b", 3), std::string("a\0b", 3)),
        valid("~~", "~"),
        valid("~~{", "~{"),
        valid("~{0!~}", "\xB0\xA1"),
        valid("~{VPND~}\n", "\xD6\xD0\xCE\xC4\n"),
        valid("a~{0!0\"~}b", "a\xB0\xA1\xB0\xA2"
                             "b"),
        valid("a~\nb", "ab"),
        valid("~\n~\n", ""),
        valid("~{~}", ""),
        valid("~{0!~}~{0!~}", "\xB0\xA1\xB0\xA1"),
        // A run left open at the end of the text is no error (Python's hz codec agrees).
        valid("~{0!", "\xB0\xA1"),
        // A tilde as the second byte of a pair: 0xF7 0xFE.
        valid("~{w~~}", "\xF7\xFE"),
        // The corners of GB2312: 0xA1A1 and the last character of row 87.
        valid("~{!!w~~}", "\xA1\xA1\xF7\xFE"),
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
        valid("~{", ""),
        {"~{0", "", EINVAL, 2, ""},
        {"~{0!~", "\xB0\xA1", EINVAL, 4, "\xB0\xA1"},
        {"~{~", "", EINVAL, 2, ""},
    };
    for (const auto& s : cases)
        check(hz_decode, s);
}

TEST(HzEncoding, AsSimpfoldWritesIt) {
    const sequence cases[] = {
        valid("abc\n", "abc\n"),
        valid("~", "~~"),
        valid("\xB0\xA1", "~{0!~}"),
        valid("\xB0\xA1\xB0\xA2\n", "~{0!0\"~}\n"),
        valid("a\xB0\xA1"
              "b\xB0\xA1",
              "a~{0!~}b~{0!~}"),
        valid("A~B\xB0\xA1~\n", "A~~B~{0!~}~~\n"),
        valid("\xF7\xFE", "~{w~~}"),
        valid(std::string("\xB0\xA1\0", 3), std::string("~{0!~}\0", 7)),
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
        valid("abc\n", "abc\n"),
        valid("~~", "~"),
        // 中文 in plane 1, then 淼 (D9 E7) in plane 2, the plane changed by its escape alone.
        valid("~>&d'G~}", "\xA4\xA4\xA4\xE5"),
        valid("~>&d'G~<=.~}", "\xA4\xA4\xA4\xE5\xD9\xE7"),
        valid("~<=.~>&d~}x", "\xD9\xE7\xA4\xA4x"),
        // The corners: A1 40 and C9 40 are 21 21 of their planes; F9 FE, the last character
        // of the system's BIG5, is 72 6F of plane 2.
        valid("~>!!~}~<!!ro~}", "\xA1\x40\xC9\x40\xF9\xFE"),
        // BIG5 has a character of one byte above 0x7F, 0x80, which stands for itself.
        valid("a\x80"
              "b",
              "a\x80"
              "b"),
        valid("~>&d", "\xA4\xA4"),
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
        valid("\xA4\x40\xA4\xA1\xC9\x40\n", "~>&\"&a~<!!~}\n"),
        valid("A~B\xA4\x40~\n", "A~~B~>&\"~}~~\n"),
        valid("\xA1\x40\xF9\xFE", "~>!!~<ro~}"),
        valid("\x80", "\x80"),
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

TEST(HzEncodingFromUnicode, ValidCharacters) {
    const sequence cases[] = {
        valid(ucs4(U""), ""),
        valid(ucs4(U"abc\n"), "abc\n"),
        valid(ucs4(U"~"), "~~"),
        valid(ucs4(U"啊"), "~{0!~}"),
        valid(ucs4(U"中文\n"), "~{VPND~}\n"),
        valid(ucs4(U"a啊b啊"), "a~{0!~}b~{0!~}"),
        valid(ucs4(U"A~B啊~\n"), "A~~B~{0!~}~~\n"),
        valid(ucs4(std::u32string(U"啊\0", 2)), std::string("~{0!~}\0", 7)),
        // GB2312's own middle dot and dash (A1 A4, A1 AA), Latin and Greek letters of its rows.
        valid(ucs4(U"\u30FB\u2015é\u03B1"), "~{!$!*(&&A~}"),
        // Sixteen plain characters and more at a time, tildes and line feeds among them.
        valid(ucs4(U"0123456789abcdef~ghijklmnopqrstu\nvwxyz0123456789ABCDEF"),
              "0123456789abcdef~~ghijklmnopqrstu\nvwxyz0123456789ABCDEF"),
        // The tag characters give nothing, as the system's GB2312 gives nothing for them; a run
        // goes on across them.
        valid(ucs4(U"中\U000E0001\U000E0041文\U000E007F"), "~{VPND~}"),
    };
    for (const auto& s : cases)
        check(hz_from_unicode, s);
}

TEST(HzEncodingFromUnicode, CharactersGb2312Lacks) {
    const sequence cases[] = {
        {ucs4(U"a€b"), "a", EILSEQ, 4, "ab"},
        {ucs4(U"中€文"), "~{VP", EILSEQ, 4, "~{VPND~}"},
        // GBK's middle dot and dash are not those of GB2312.
        {ucs4(U"\u00B7"), "", EILSEQ, 0, ""},
        {ucs4(U"x\u2014"), "x", EILSEQ, 4, "x"},
        {ucs4(U"們們"), "", EILSEQ, 0, ""},
        {ucs4(U"\U0001F600x"), "", EILSEQ, 0, "x"},
        // Values that are no characters: a surrogate, past U+10FFFF, the sign bit set.
        {ucs4(std::u32string{U'a', 0xD800, U'b'}), "a", EILSEQ, 4, "ab"},
        {ucs4(std::u32string{0x110000, U'b'}), "", EILSEQ, 0, "b"},
        {ucs4(std::u32string{U'中', 0xFFFFFFFF, 0x80000000, U'文'}), "~{VP", EILSEQ, 4, "~{VPND~}"},
        // A character cut by the end of the input.
        {ucs4(U"ab") + "c\0\0", "ab", EINVAL, 8, "ab"},
        {ucs4(U"中") + "\x87", "~{VP", EINVAL, 4, "~{VP"},
    };
    for (const auto& s : cases)
        check(hz_from_unicode, s);
}

TEST(Big5FormEncodingFromUnicode, ValidCharacters) {
    const sequence cases[] = {
        valid(ucs4(U"abc\n"), "abc\n"),
        valid(ucs4(U"a~"), "a~~"),
        valid(ucs4(U"中文"), "~>&d'G~}"),
        valid(ucs4(U"中文淼"), "~>&d'G~<=.~}"),
        valid(ucs4(U"淼中x"), "~<=.~>&d~}x"),
        // BIG5 has €, and its one-byte character 0x80.
        valid(ucs4(U"€中"), "~>%b&d~}"),
        valid(ucs4(U"a\u0080b"), "a\x80"
                                 "b"),
        valid(ucs4(U"中\u0080"), "~>&d~}\x80"),
        valid(ucs4(U"中\U000E0001文"), "~>&d'G~}"),
    };
    for (const auto& s : cases)
        check(form_from_unicode, s);
}

TEST(Big5FormEncodingFromUnicode, CharactersBig5Lacks) {
    const sequence cases[] = {
        {ucs4(U"aéb"), "a", EILSEQ, 4, "ab"},
        {ucs4(U"中é文"), "~>&d", EILSEQ, 4, "~>&d'G~}"},
        {ucs4(U"\u0081"), "", EILSEQ, 0, ""},
        {ucs4(std::u32string{0xDFFF, U'中'}), "", EILSEQ, 0, "~>&d~}"},
        {ucs4(U"中") + "\x2D\x4E", "~>&d", EINVAL, 4, "~>&d"},
    };
    for (const auto& s : cases)
        check(form_from_unicode, s);
}

// What the system's conversion transliterates a character to, the module writes: fixed cases
// in the C locale and in C.UTF-8, whose tables differ, in one piece, a byte at a time and in
// pieces that cut characters, into a small output buffer; with the number of characters
// replaced (what iconv(3) gives back, from a call that converts all of it).
struct transliterated {
    std::u32string in;
    std::string out;
    std::size_t replaced;
};

void check_translit(const direction& d, const char* locale, const transliterated& t) {
    SCOPED_TRACE(std::string(d.name) + " in " + locale + ": " + shown(ucs4(t.in)));
    locale_t chosen = newlocale(LC_ALL_MASK, locale, nullptr);
    ASSERT_NE(chosen, nullptr) << locale;
    locale_t before = uselocale(chosen);
    const std::string to = std::string(d.to) + "//TRANSLIT";
    EXPECT_EQ(iconvtest::through_iconv(to, d.from, ucs4(t.in)).irreversible, t.replaced);
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{6}}) {
        converted got = iconvtest::through_iconv(to, d.from, ucs4(t.in), {piece, 8});
        EXPECT_EQ(shown(got.out), shown(t.out)) << "through iconv(3), pieces of " << piece;
        EXPECT_EQ(got.error, 0);
        got = iconvtest::through_step(d.conv, ucs4(t.in), {piece, 8}, false, true);
        EXPECT_EQ(shown(got.out), shown(t.out)) << "in process, pieces of " << piece;
        EXPECT_EQ(got.error, 0);
        EXPECT_EQ(got.irreversible, t.replaced);
    }
    uselocale(before);
    freelocale(chosen);
}

TEST(HzEncodingFromUnicode, TransliteratesAsTheSystemsGb2312) {
    const transliterated in_c[] = {
        {U"a€b", "aEURb", 1},
        {U"中€文", "~{VP~}EUR~{ND~}", 1},
        {U"中們文", "~{VP~}?~{ND~}", 1},
        {U"們們", "??", 2},
        {U"\U0001F600\u00B7", "??", 2},
        {std::u32string{0xD800, 0x110000}, "??", 2},
        {U"a\u33AFb", "arad/s^2b", 1},
    };
    for (const auto& t : in_c)
        check_translit(hz_from_unicode, "C", t);
    // C.UTF-8 takes µ and accented Greek to GB2312's Greek: in the run, as GB2312 text is.
    const transliterated in_c_utf8[] = {
        {U"中µ文", "~{VP&LND~}", 1},
        {U"\u0386\u0388", "~{&!&%~}", 2},
        {U"中€", "~{VP~}EUR", 1},
    };
    for (const auto& t : in_c_utf8)
        check_translit(hz_from_unicode, "C.UTF-8", t);
}

TEST(Big5FormEncodingFromUnicode, TransliteratesAsTheSystemsBig5) {
    const transliterated in_c[] = {
        {U"aéb", "a?b", 1},
        {U"中é文", "~>&d~}?~>'G~}", 1},
        {U"\u00BC", " 1/4 ", 1},
    };
    for (const auto& t : in_c)
        check_translit(form_from_unicode, "C", t);
    const transliterated in_c_utf8[] = {
        {U"aéb", "aeb", 1},
        {U"中µ", "~>&d$h~}", 1},
    };
    for (const auto& t : in_c_utf8)
        check_translit(form_from_unicode, "C.UTF-8", t);
}

} // namespace
