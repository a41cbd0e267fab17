// dict/port/tests/: the tests of lexport's modules.
// Fitting entries into a format: which keys and values a format holds, the format chosen,
// and, at each of the limits, that the most preferred entries are kept and that what is kept
// compiles: the compiler itself is the judge of every size.
#include "dict/port/fit.h"

#include "dict/compile.h"
#include "dict/dump/source_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace lexport {
namespace {

Candidate cand(std::string key, std::string codes, double weight = 0, std::uint32_t order = 0) {
    const bool phrase = codes.size() > 2;
    return {std::move(key), std::move(codes), phrase, weight, order};
}

// The source of the kept candidates; empty when the compiler refuses it.
std::string compiled_error(const std::vector<Candidate>& cands, const Fit& fit) {
    char header[64];
    std::snprintf(header, sizeof header, "format_options = %d\nENTRY_BEGIN:\n", fit.format);
    std::string source = header;
    for (std::size_t i = 0; i < cands.size(); i++)
        if (fit.verdicts[i] == Verdict::kept)
            source += lexdump::key_field(cands[i].key) + " = " + cands[i].codes + "\n";
    const lex::Compiled c = lex::compile_source(source);
    return c.written ? c.failure.message : "no file: " + c.err + c.out;
}

// The letters a, b, ... z, aa, ab, ... as keys: `n` of them, `len` letters at least.
std::string key_number(std::size_t i, std::size_t len) {
    std::string k;
    for (std::size_t d = 0; d < len; d++, i /= 26)
        k.insert(k.begin(), static_cast<char>('a' + i % 26));
    return k;
}

TEST(Fit, KeysEachFormatHolds) {
    const std::string long_key(39, 'a');
    struct Case {
        std::string key;
        bool plain;
        bool two_letter;
    };
    const Case cases[] = {
        {"a", true, true},
        {"ab", true, true},
        {"abX9", true, true},
        {"Ab", true, false},
        {"a1", true, false},
        {"1", true, false},
        {"", false, false},
        {"/a", false, false},
        {"ab/c", true, true},
        {"a/b", true, false},
        {"a b", false, false},
        {"a\tb", false, false},
        {"\xE4\xB8\xAD", false, false},
        {long_key, true, true},
        {long_key + "a", false, false},
        {std::string(19, 'a') + "|" + std::string(19, 'a'), false, false}, // 40 bytes escaped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_fits(c.key, 0), c.plain) << c.key;
        EXPECT_EQ(key_fits(c.key, 1), c.two_letter) << c.key;
        EXPECT_EQ(key_fits(c.key, 2), c.plain) << c.key;
        EXPECT_EQ(key_fits(c.key, 3), c.two_letter) << c.key;
    }
}

TEST(Fit, ValuesEachFormatHolds) {
    const std::vector<Candidate> cands = {
        cand("a", "\xD6\xD0"),               // every format
        cand("b", "\xA4\x40"),               // a byte below 0x80: not in the seven-bit formats
        cand("c", std::string(494, '\xB0')), // 247 codes: the most a plain value holds
        cand("d", std::string(496, '\xB0')), // 248: too long for one entry
    };
    const Verdict k = Verdict::kept;
    const std::vector<Verdict> plain = {k, k, k, Verdict::space};
    const std::vector<Verdict> seven = {k, Verdict::charset, k, k};
    EXPECT_EQ(fit_format(cands, 0).verdicts, plain);
    EXPECT_EQ(fit_format(cands, 1).verdicts, plain);
    EXPECT_EQ(fit_format(cands, 2).verdicts, seven);
    EXPECT_EQ(fit_format(cands, 3).verdicts, seven);
    // The compressed form has no count byte to limit it.
    EXPECT_EQ(fit_format(cands, 4).verdicts, (std::vector<Verdict>{k, k, k, k}));
}

TEST(Fit, PreferenceOrder) {
    // Single characters first, then by weight, then the shorter code, then table order.
    std::vector<Candidate> c = {cand("abc", "\xB0\xA1\xB0\xA2", 9, 0),
                                cand("abc", "\xB0\xA1", 1, 1), cand("ab", "\xB0\xA1", 1, 2),
                                cand("a", "\xB0\xA1", 5, 3), cand("b", "\xB0\xA1", 1, 4)};
    std::vector<Preference> sorted;
    for (const Candidate& x : c)
        sorted.push_back(preference_of(x));
    std::ranges::sort(sorted, preferred);
    std::vector<std::uint32_t> order;
    for (const Preference& x : sorted)
        order.push_back(x.order);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 4, 2, 1, 0}));
}

TEST(Fit, AtEachLimitTheMostPreferredAreKeptAndCompile) {
    struct Case {
        const char* what;
        int format;
        std::size_t count; // candidates
        std::size_t key_len;
        std::size_t codes; // per value
        std::size_t kept;  // what the limit leaves
    };
    const Case cases[] = {
        // 16000 entries of 1 + 3 bytes: the 15000 entries bind first.
        {"entries, format 00", 0, 16000, 1, 1, 15000},
        {"entries, format 01", 1, 16000, 1, 1, 15000},
        // Records of 4 + 21 bytes: 65520 / 25 = 2620 fit the data area.
        {"data area, format 00", 0, 3000, 4, 10, 2620},
        // Compressed, as the compiler's encoder chooses: F9, a group of ten codes, FF.
        {"data area, format 04", 4, 3000, 4, 10, 65520 / (4 + 23)},
        // Two letters: the store's 2 + 21 bytes an entry bind before the stream's 1 + 21.
        {"data area, format 01", 1, 3000, 2, 10, 65520 / 23},
        // One letter: the stream takes what the store takes, and its two end bytes and one
        // for each of the 26 cells: (64000 - 28) / 22.
        {"two-letter stream", 1, 3000, 1, 10, 2907},
        {"two-letter stream, seven-bit values", 3, 4000, 1, 10, (64000 - 28) / 21},
    };
    for (const Case& c : cases) {
        std::vector<Candidate> cands;
        for (std::size_t i = 0; i < c.count; i++) {
            std::string codes;
            for (std::size_t k = 0; k < c.codes; k++)
                codes += std::string{'\xB0', static_cast<char>(0xA1 + (i + 3 * k) % 90)};
            // Weights fall, so the first ones are the most preferred.
            cands.push_back(cand(key_number(i, c.key_len), codes, static_cast<double>(c.count - i),
                                 static_cast<std::uint32_t>(i)));
        }
        const Fit fit = fit_format(cands, c.format);
        EXPECT_EQ(fit.kept, c.kept) << c.what;
        for (std::size_t i = 0; i < cands.size(); i++)
            ASSERT_EQ(fit.verdicts[i], i < c.kept ? Verdict::kept : Verdict::space)
                << c.what << " " << i;
        EXPECT_EQ(compiled_error(cands, fit), "") << c.what;
    }
}

TEST(Fit, FormatChosen) {
    // Keys of letters: 01. A key 01 cannot hold: 00.
    std::vector<Candidate> letters = {cand("a", "\xB0\xA1"), cand("ab", "\xB0\xA1")};
    EXPECT_EQ(fit_best(letters).format, 1);
    letters.push_back(cand("A1", "\xB0\xA1"));
    EXPECT_EQ(fit_best(letters).format, 0);

    // One-letter keys with long values: 00's data area holds them all, 01's smaller stream
    // does not.
    std::vector<Candidate> wide;
    // 135 records of 482 bytes: 65070 bytes of data area, but 64000 of stream hold 132.
    for (std::size_t i = 0; i < 135; i++)
        wide.push_back(cand(key_number(i % 26, 1), std::string(2 * 240, '\xB0')));
    const Fit f = fit_best(wide);
    EXPECT_EQ(f.format, 0);
    EXPECT_EQ(f.kept, 135u);
    EXPECT_EQ(fit_format(wide, 1).kept, 132u);
}

} // namespace
} // namespace lexport
