// The modules beside their peers, run as a user runs them: Python's hz codec, the system's
// iconv(1) on the 8-bit text (transliterating in locales whose rules take more than one
// character too), and simpfold and tradfold, whose bytes the encoders write.
#include "iconv/tests/feed.h"
#include "iconv/tests/on_path.h"
#include "iconv/tests/texts.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using iconvtest::charset;
using iconvtest::cut_by_a_chunk;
using iconvtest::lines_of;
using iconvtest::on_path;
using iconvtest::shown;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& input) {
    RunOptions options;
    options.input = input;
    return run_program(program, args, options);
}

RunResult iconv1(const std::vector<std::string>& args, const std::string& input) {
    return run(on_path("iconv"), args, input);
}

std::string python_hz(const std::string& direction, const std::string& input, int& status) {
    std::string python = on_path("python3");
    std::string code = direction == "decode"
                           ? "import sys; sys.stdout.buffer.write("
                             "sys.stdin.buffer.read().decode('hz').encode('utf-8'))"
                           : "import sys; sys.stdout.buffer.write("
                             "sys.stdin.buffer.read().decode('utf-8').encode('hz'))";
    RunResult r = run(python, {"-c", code}, input);
    status = r.status;
    return r.out;
}

// GB2312 text in lines short enough for Python's codec and the fold programs alike.
std::string gb_text(std::uint64_t seed) {
    return iconvtest::random_text(charset::gb2312, seed, 20000, 200) + "\n";
}

TEST(Peers, PythonsHzCodecReadsWhatTheModuleWritesAndTheOtherWayRound) {
    if (on_path("python3").empty())
        GTEST_SKIP() << "python3 is not on the PATH";
    for (std::uint64_t seed = 11; seed <= 13; ++seed) {
        std::string utf8 = iconvtest::to_utf8(charset::gb2312, gb_text(seed));
        int status = 0;
        RunResult ours = iconv1({"-f", "UTF-8", "-t", "HZ-GB-2312"}, utf8);
        ASSERT_EQ(ours.status, 0) << ours.err;
        EXPECT_TRUE(python_hz("decode", ours.out, status) == utf8) << "Python decodes ours";
        EXPECT_EQ(status, 0);
        std::string theirs = python_hz("encode", utf8, status);
        ASSERT_EQ(status, 0);
        RunResult decoded = iconv1({"-f", "HZ", "-t", "UTF-8"}, theirs);
        EXPECT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_TRUE(decoded.out == utf8) << "the module decodes Python's";
    }
    // HZ that Python's encoder never writes, all of it valid RFC 1843: both decode it alike.
    const std::string valid = "a~\nb~{VP~}~~~{~}c~{0!0!\n";
    int status = 0;
    std::string python = python_hz("decode", valid.substr(0, valid.size() - 1), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(iconv1({"-f", "HZ", "-t", "UTF-8"}, valid.substr(0, valid.size() - 1)).out, python);
}

// What the fold program writes for the 8-bit text, read through the module, beside iconv's own
// reading of the text; `folded` gets what the program wrote.
void fold_then_module(const char* program, const char* eight_bit, const char* module,
                      const std::string& text, std::string& folded) {
    RunResult by_program = run(program, {}, text);
    ASSERT_EQ(by_program.status, 0);
    RunResult want = iconv1({"-f", eight_bit, "-t", "UTF-8"}, text);
    RunResult got = iconv1({"-f", module, "-t", "UTF-8"}, by_program.out);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_TRUE(got.out == want.out);
    folded = by_program.out;
}

TEST(Peers, SimpfoldThenTheModuleGivesWhatIconvGivesFromGb2312) {
    for (std::uint64_t seed = 21; seed <= 22; ++seed) {
        std::string folded;
        ASSERT_NO_FATAL_FAILURE(
            fold_then_module("simpfold", "GB2312", "HZ-GB-2312", gb_text(seed), folded));
    }
}

TEST(Peers, TradfoldThenTheModuleGivesWhatIconvGivesFromBig5) {
    for (std::uint64_t seed = 31; seed <= 32; ++seed) {
        std::string big5 = iconvtest::random_text(charset::big5, seed, 20000, 200) + "\n";
        std::string folded;
        ASSERT_NO_FATAL_FAILURE(
            fold_then_module("tradfold", "BIG5", "KIROS-BIG5-7BIT", big5, folded));
        RunResult eight_bit = iconv1({"-f", "TRADFOLD", "-t", "BIG5"}, folded);
        EXPECT_TRUE(eight_bit.out == big5);
    }
}

// The encoders' bytes beside the fold programs', line by line, on texts with lines of every
// length up to 1000 bytes (several chunks), NULs, tildes, carriage returns and a last line
// without a line end: the same bytes on every line that the programs do not cut inside a
// character.
void compare_with_fold_program(charset set, const char* program, const char* module,
                               const char* eight_bit) {
    for (std::uint64_t seed = 41; seed <= 43; ++seed) {
        std::string text = iconvtest::random_text(set, seed, 60000, 1000);
        RunResult folded = run(program, {}, text);
        ASSERT_EQ(folded.status, 0);
        RunResult ours = iconv1({"-f", eight_bit, "-t", module}, text);
        ASSERT_EQ(ours.status, 0) << ours.err;
        std::vector<std::string> in = lines_of(text), theirs = lines_of(folded.out),
                                 mine = lines_of(ours.out);
        ASSERT_EQ(theirs.size(), in.size());
        ASSERT_EQ(mine.size(), in.size());
        std::size_t cut = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (cut_by_a_chunk(set, in[i])) {
                ++cut;
                continue;
            }
            EXPECT_EQ(shown(mine[i]), shown(theirs[i])) << "line " << i + 1;
        }
        EXPECT_LT(cut, in.size() / 4) << "most lines are compared";
        // Where the program cuts a character, what the module wrote still decodes to the text.
        EXPECT_TRUE(iconv1({"-f", module, "-t", eight_bit}, ours.out).out == text);
    }
}

TEST(Peers, TheHzEncoderWritesWhatSimpfoldWrites) {
    compare_with_fold_program(charset::gb2312, "simpfold", "HZ-GB-2312", "GB2312");
}

TEST(Peers, TheBig5FormEncoderWritesWhatTradfoldWrites) {
    compare_with_fold_program(charset::big5, "tradfold", "KIROS-BIG5-7BIT", "BIG5");
}

TEST(Peers, ACharacterThatAChunkWouldCutStartsTheNextChunk) {
    // "a" and 130 times 啊 (B0 A1): the 127th character's first byte is the 254th of the line.
    std::string line = "a";
    for (int i = 0; i < 130; ++i)
        line += "\xB0\xA1";
    line += "\n";
    std::string run126, run4;
    for (int i = 0; i < 126; ++i)
        run126 += "0!";
    for (int i = 0; i < 4; ++i)
        run4 += "0!";
    // simpfold closes the run before it too, but then copies its two bytes apart (no HZ).
    RunResult program = run("simpfold", {}, line);
    EXPECT_EQ(shown(program.out), shown("a~{" + run126 + "~}\xB0~{!0!0!0~}\xA1\n"));
    RunResult ours = iconv1({"-f", "GB2312", "-t", "HZ"}, line);
    EXPECT_EQ(shown(ours.out), shown("a~{" + run126 + "~}~{" + run4 + "~}\n"));
    // Which the module reads back and simpfold's bytes it refuses, at the first 8-bit byte.
    EXPECT_TRUE(iconv1({"-f", "HZ", "-t", "GB2312"}, ours.out).out == line);
    RunResult refused = iconv1({"-f", "HZ", "-t", "GB2312"}, program.out);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("illegal input sequence at position 257"), std::string::npos)
        << refused.err;
}

// Transliteration as glibc's own for its charsets, in locales whose tables have rules for two
// characters at once (Ukrainian "зг", Amharic ሕ before a vowel; glibc's lookup makes what it
// makes of them, and so does the module, which hands the system the same input): iconv(1) to
// the module beside iconv(1) to the 8-bit charset and the fold program. The locales are made
// from the system's locale sources into a scratch folder.
TEST(Peers, TransliterationInLocalesWithRulesOfSeveralCharacters) {
    const std::string localedef = on_path("localedef");
    const char* sources = "/usr/share/i18n/locales";
    if (localedef.empty() || access((std::string(sources) + "/uk_UA").c_str(), R_OK) != 0 ||
        access((std::string(sources) + "/am_ET").c_str(), R_OK) != 0)
        GTEST_SKIP() << "localedef or the locale sources (Debian package locales) are missing";
    testsupport::TempDir dir;
    for (const char* name : {"uk_UA", "am_ET"}) {
        RunResult made =
            run(localedef, {"-i", name, "-f", "UTF-8", dir.file(std::string(name) + ".utf8")}, "");
        ASSERT_EQ(made.status, 0) << made.err;
    }
    auto in_locale = [&](const char* locale, const std::vector<std::string>& args,
                         const std::string& input) {
        RunOptions options;
        options.input = input;
        options.env = {{"LOCPATH", dir.path()}, {"LC_ALL", locale}};
        return run_program(on_path("iconv"), args, options);
    };
    const std::string text = "зг з ж Зг жа щ\nሕአ ሕ አ ሀ ሕኡ ሕa\n中зг文ሕአ€\naж\n";
    struct module {
        const char* name;
        const char* eight_bit;
        const char* fold;
    };
    for (const module m : {module{"HZ-GB-2312", "GB2312", "simpfold"},
                           module{"KIROS-BIG5-7BIT", "BIG5", "tradfold"}}) {
        for (const char* locale : {"uk_UA.UTF-8", "am_ET.UTF-8", "C"}) {
            SCOPED_TRACE(std::string(m.name) + " in " + locale);
            RunResult ours =
                in_locale(locale, {"-f", "UTF-8", "-t", std::string(m.name) + "//TRANSLIT"}, text);
            EXPECT_EQ(ours.status, 0) << ours.err;
            RunResult eight_bit = in_locale(
                locale, {"-f", "UTF-8", "-t", std::string(m.eight_bit) + "//TRANSLIT"}, text);
            EXPECT_EQ(eight_bit.status, 0) << eight_bit.err;
            RunResult theirs = run(m.fold, {}, eight_bit.out);
            EXPECT_EQ(shown(ours.out), shown(theirs.out));
        }
    }
    // The locales were in force: BIG5 lacks щ and г, which Ukrainian spells sch and h, the
    // C locale shh and g.
    RunResult uk = in_locale("uk_UA.UTF-8", {"-f", "UTF-8", "-t", "TRADFOLD//TRANSLIT"}, "щг");
    RunResult c = in_locale("C", {"-f", "UTF-8", "-t", "TRADFOLD//TRANSLIT"}, "щг");
    EXPECT_EQ(uk.out, "schh");
    EXPECT_EQ(c.out, "shhg");
}

TEST(Peers, IconvNamesTheModulesAndThePlaceOfAnError) {
    RunResult listing = iconv1({"-l"}, "");
    for (const char* name : {"HZ-GB-2312//", "HZ//", "HZ-GB2312//", "KIROS-BIG5-7BIT//",
                             "KIROS-BIG5-7//", "TRADFOLD//"})
        EXPECT_NE(listing.out.find(name), std::string::npos) << name;
    RunResult bad = iconv1({"-f", "HZ-GB-2312", "-t", "UTF-8"}, "abc~{VP~}~x");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "abc中");
    EXPECT_NE(bad.err.find("illegal input sequence at position 9"), std::string::npos) << bad.err;
    RunResult skipped = iconv1({"-c", "-f", "HZ-GB-2312", "-t", "UTF-8"}, "abc~{VP~}~x\x80y");
    EXPECT_EQ(skipped.out, "abc中xy");
    RunResult cut = iconv1({"-f", "HZ", "-t", "UTF-8"}, "abc~{VP~}~{V");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("incomplete character or shift sequence at end of buffer"),
              std::string::npos)
        << cut.err;
    RunResult open_run = iconv1({"-f", "UTF-8", "-t", "HZ"}, "a中");
    EXPECT_EQ(open_run.out, "a~{VP~}") << "the run is closed at the end";
}

} // namespace
