// The encoders from glibc's internal form with a transliteration given, in this process: what
// they hand to it (the input from the character on, to the end), how they write what it gives
// (whole or not at all, in the run the text is in), and what they do when it has nothing or
// needs more input; and the system's transliteration itself (transliterate.h) on characters
// whose substitutes the C locale fixes, empty ones included.
#include "iconv/conversion.h"
#include "iconv/tests/texts.h"
#include "iconv/transliterate.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using iconvmod::progress;
using iconvmod::stop;
using iconvmod::substitution;
using iconvtest::ucs4;

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A transliteration that gives what it is told to, and notes what it was given.
struct fake {
    substitution give;
    std::string text;               // what `give.text` points into
    std::vector<std::size_t> given; // the sizes of the input it was handed
};

substitution fake_substitute(void* context, std::span<const std::uint8_t> rest) {
    auto& f = *static_cast<fake*>(context);
    f.given.push_back(rest.size());
    substitution s = f.give;
    s.text = bytes_of(f.text);
    return s;
}

struct run_result {
    std::string out;
    progress p;
};

run_result encode(const iconvmod::conversion& conv, fake& f, const std::string& in,
                  std::size_t room = 64, bool skip = false, iconvmod::state_word state = 0) {
    iconvmod::transliteration translit{&f, fake_substitute};
    iconvmod::options how{skip, &translit};
    std::vector<std::uint8_t> out(room);
    progress p = conv.convert(state, bytes_of(in), out, how);
    return {std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(p.written)), p};
}

TEST(Substitution, IsHandedTheInputFromTheCharacterToTheEnd) {
    fake f{{4, {}, 1, stop::input_used}, "EUR", {}};
    run_result r = encode(iconvmod::internal_to_hz, f, ucs4(U"a€bc"));
    EXPECT_EQ(r.out, "aEURbc");
    EXPECT_EQ(r.p.why, stop::input_used);
    EXPECT_EQ(r.p.read, 16u);
    EXPECT_EQ(r.p.substituted, 1u);
    EXPECT_EQ(r.p.skipped, 0u);
    EXPECT_EQ(f.given, std::vector<std::size_t>{12}) << "€, b and c";
}

TEST(Substitution, IsWrittenInTheRunAsEightBitTextWouldBe) {
    // The substitute is GB2312 text: 啊 (B0 A1) and an ASCII letter, after 中 in a run.
    fake f{{4, {}, 1, stop::input_used}, "\xB0\xA1x", {}};
    run_result r = encode(iconvmod::internal_to_hz, f, ucs4(U"中們文"));
    EXPECT_EQ(r.out, "~{VP0!~}x~{ND");
    EXPECT_EQ(r.p.read, 12u);
    // The same for the seven-bit Big5 form: 淼 (D9 E7) is in plane 2.
    f.text = "\xD9\xE7";
    r = encode(iconvmod::internal_to_big5_form, f, ucs4(U"中é文"));
    EXPECT_EQ(r.out, "~>&d~<=.~>'G");
}

TEST(Substitution, TakesAsManyCharactersAsTheSystemTook) {
    fake f{{8, {}, 2, stop::input_used}, "?", {}};
    run_result r = encode(iconvmod::internal_to_hz, f, ucs4(U"x€€y"));
    EXPECT_EQ(r.out, "x?y");
    EXPECT_EQ(r.p.read, 16u);
    EXPECT_EQ(r.p.substituted, 2u);
    EXPECT_EQ(f.given.size(), 1u);
}

TEST(Substitution, ThatDoesNotFitIsNotTakenAtAll) {
    fake f{{4, {}, 1, stop::input_used}, "EUR", {}};
    // "~}" and EUR need five bytes after ~{VP.
    run_result r = encode(iconvmod::internal_to_hz, f, ucs4(U"中€"), 8);
    EXPECT_EQ(r.p.why, stop::output_full);
    EXPECT_EQ(r.p.read, 4u);
    EXPECT_EQ(r.out, "~{VP");
    EXPECT_EQ(r.p.substituted, 0u);
    r = encode(iconvmod::internal_to_hz, f, ucs4(U"中€"), 9);
    EXPECT_EQ(r.p.why, stop::input_used);
    EXPECT_EQ(r.out, "~{VP~}EUR");
}

TEST(Substitution, NoneIsAnInvalidCharacterOrOneSkipped) {
    fake f{{}, "", {}};
    run_result r = encode(iconvmod::internal_to_hz, f, ucs4(U"a們b"));
    EXPECT_EQ(r.p.why, stop::invalid);
    EXPECT_EQ(r.p.read, 4u);
    EXPECT_EQ(r.out, "a");
    r = encode(iconvmod::internal_to_hz, f, ucs4(U"a們b"), 64, true);
    EXPECT_EQ(r.p.why, stop::input_used);
    EXPECT_EQ(r.out, "ab");
    EXPECT_EQ(r.p.skipped, 1u);
    EXPECT_EQ(r.p.substituted, 0u);
}

TEST(Substitution, ThatNeedsMoreInputStopsAsIncomplete) {
    fake f{{0, {}, 0, stop::incomplete}, "", {}};
    run_result r = encode(iconvmod::internal_to_big5_form, f, ucs4(U"ab\u0E01"));
    EXPECT_EQ(r.p.why, stop::incomplete);
    EXPECT_EQ(r.p.read, 8u);
    EXPECT_EQ(r.out, "ab");
}

TEST(Substitution, IsNotAskedForCharactersTheCharsetHasOrGivesNothingFor) {
    fake f{{}, "", {}};
    run_result r = encode(iconvmod::internal_to_hz, f, ucs4(U"a中\U000E0001~"));
    EXPECT_EQ(r.out, "a~{VP~}~~");
    EXPECT_TRUE(f.given.empty());
}

TEST(SystemTransliteration, GivesTheSubstitutesOfTheCLocale) {
    iconvmod::system_transliteration gb("EUC-CN//TRANSLIT");
    const std::string euro = ucs4(U"€a");
    substitution s = iconvmod::substitute(gb, bytes_of(euro));
    EXPECT_EQ(s.why, stop::input_used);
    EXPECT_EQ(s.read, 4u);
    EXPECT_EQ(std::string(s.text.begin(), s.text.end()), "EUR");
    EXPECT_EQ(s.replaced, 1u);
    // Word joiners have an empty substitute: they are taken with what comes after them.
    const std::string joined = ucs4(U"\u2060\u2061a\u2060");
    s = iconvmod::substitute(gb, bytes_of(joined));
    EXPECT_EQ(s.why, stop::input_used);
    EXPECT_EQ(s.read, 12u);
    EXPECT_EQ(std::string(s.text.begin(), s.text.end()), "a");
    EXPECT_EQ(s.replaced, 2u);
    // A partial character at the end is not handed on.
    const std::string cut = ucs4(U"😀") + "\x01";
    s = iconvmod::substitute(gb, bytes_of(cut));
    EXPECT_EQ(s.read, 4u);
    EXPECT_EQ(std::string(s.text.begin(), s.text.end()), "?");
}

TEST(SystemTransliteration, ThatCannotBeOpenedHasNoSubstitute) {
    iconvmod::system_transliteration none("KIROS-NO-SUCH-CHARSET//TRANSLIT");
    const std::string euro = ucs4(U"€");
    substitution s = iconvmod::substitute(none, bytes_of(euro));
    EXPECT_EQ(s.why, stop::invalid);
    EXPECT_EQ(s.read, 0u);
}

} // namespace
