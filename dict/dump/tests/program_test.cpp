// lexdump run as a user runs it, next to lexforge: listings, sources that compile back into
// the same file, and one error line with status 1 for everything else.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::write_file;

// Runs the two programs as separate processes and checks their exit status, output and error text.
// lexforge compiles a source into a dictionary, lexdump prints it as a listing or as a source, and
// the round-trip tests compile that source again and compare the two dictionaries byte for byte.
// The programs and the tests share files through one temporary folder, in which the programs run.
// The two differ in status: a good lexforge run ends with 1, a good lexdump run with 0.
const std::string kSample = std::string(KIROS_SAMPLES_DIR) + "/dict/phrases.src";

class LexdumpRun : public ::testing::Test {
  protected:
    // Both programs start in the test's folder, so a bare name such as "phrases.dic" means the
    // same file to them as dir.file("phrases.dic") does to the test.
    testsupport::RunOptions here() const { return testsupport::in_folder(dir.path()); }
    // lexforge SOURCE NAME: the file it wrote.
    std::string compile(const std::string& source_path, const std::string& name) {
        // The source may be an absolute path such as kSample or a name in the folder. Status 1 is
        // the good end of a lexforge run and must not be changed to 0 to match lexdump.
        auto r = run_program("lexforge", {source_path, name}, here());
        EXPECT_EQ(r.status, 1) << r.err;
        return read_file(dir.file(name));
    }
    testsupport::RunResult dump(const std::vector<std::string>& args) {
        return run_program("lexdump", args, here());
    }
    // The one line of a failed run.
    void expect_error(const testsupport::RunResult& r, const std::string& line) {
        // The expected line may be cut short, as only the start of the message is compared with
        // it. The last check wants the first line end to be the final character, so a second line
        // fails. On empty error text that check alone would pass, since both sides come to npos,
        // and it is the comparison of the start that fails.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, line.size()), line) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
    // gtest makes a new fixture object for each test, so files written by one test are not in the
    // folder of another.
    testsupport::TempDir dir;
};

TEST_F(LexdumpRun, Usage) {
    // In order: no name, an option without a name, an unknown option, and too many names. None of
    // these files exists, so the usage line also shows that the arguments are judged before any
    // file is opened.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--source"}, {"--list", "a.dic"}, {"a", "b", "c"}}) {
        auto r = dump(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Syntax is: lexdump [--source] dictfile\n");
        EXPECT_EQ(r.out, "");
    }
}

// `--` ends the options, so that a dictionary's name may begin with "--"; options may come
// before or after the name.
TEST_F(LexdumpRun, OptionsEndAtADoubleDash) {
    // A dictionary whose name is the option itself. The copies made below hold the same bytes
    // under a name with a single dash, which is no option, and under a plain name.
    compile(kSample, "--source");
    std::filesystem::copy_file(dir.file("--source"), dir.file("-x.dic"));
    std::filesystem::copy_file(dir.file("--source"), dir.file("p.dic"));
    // The outputs for the plain name are the standard for the cases below. They can be compared
    // across the three names because neither output holds the file's name.
    const auto listing = dump({"p.dic"});
    const auto source = dump({"--source", "p.dic"});
    ASSERT_EQ(listing.status, 0);
    ASSERT_EQ(source.status, 0);
    struct Case {
        std::vector<std::string> args;
        const std::string* out; // nullptr for the usage line, status 1
    };
    // After the first "--" each argument is a name. So a second "--" counts as a name and makes
    // two with p.dic, and so does a "--source" that comes after it. Giving the option twice is
    // refused as well.
    const Case cases[] = {
        {{"--", "--source"}, &listing.out},
        {{"--source", "--", "--source"}, &source.out},
        {{"--", "-x.dic"}, &listing.out},
        {{"-x.dic"}, &listing.out},
        {{"p.dic", "--source"}, &source.out},
        {{"--source", "--", "p.dic"}, &source.out},
        {{"--"}, nullptr},
        {{"--", "--", "p.dic"}, nullptr},
        {{"--", "p.dic", "--source"}, nullptr},
        {{"--source", "--source", "p.dic"}, nullptr},
        {{"--source"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto r = dump(c.args);
        if (c.out == nullptr) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Syntax is: lexdump [--source] dictfile\n");
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, *c.out);
        }
    }
}

TEST_F(LexdumpRun, FilesThatCannotBeRead) {
    expect_error(dump({"none.dic"}), "ERROR: Could not open dictionary file: none.dic\n");
    // A folder exists and so gets past the message for a missing file; its error is the one for
    // reading.
    std::filesystem::create_directory(dir.file("folder.dic"));
    expect_error(dump({"folder.dic"}), "ERROR: Could not read dictionary file: folder.dic\n");
    // One byte over the limit. The limit is 80 bytes of headers, 15000 index slots of 2 bytes and
    // 65520 bytes of data: 80 + 30000 + 65520 = 95600. The content is no dictionary either, yet
    // the size is what gets reported.
    write_file(dir.file("big.dic"), std::string(95601, 'K'));
    expect_error(dump({"big.dic"}),
                 "ERROR: big.dic: larger than the 95600 bytes of the largest dictionary file\n");
}

TEST_F(LexdumpRun, SampleListing) {
    compile(kSample, "phrases.dic");
    auto r = dump({"phrases.dic"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string head = "file:            plain layout, format 04, 17 entries, data area "
                             "151 bytes\n"
                             "dictionary_name: \"SAMPLE  \"\n"
                             "code_type:       1\n"
                             "access_char:     3B \";\"\n"
                             "sort_flag:       0\n"
                             "bit_flags:       13 default_flag cue_flag last_choice\n"
                             "format_options:  04\n"
                             "notice:          \"(C) 2026 Kiros Authors.\"\n"
                             "\n";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // Entry order; the sample's escaped keys; last choices; the LB_List entry's codes and a
    // shared value, each marked.
    EXPECT_NE(r.out.find("\na\t = \xB0\xA1\xB0\xA2\xB0\xA3\xB0\xA4\xB0\xA5\xB0\xA6\xB0\xA7\t[1]\n"
                         "bd\t = \xA3\xAC \xA1\xA3 \xA1\xA2 \xA3\xBB \xA3\xBA \xA3\xBF \xA3\xA1"
                         "\t(list)\t[1]\n"
                         "bj\t = \xB1\xB1\xBE\xA9\t[1]\n"
                         "bjing\t = \xB1\xB1\xBE\xA9\t(reference)\t[1]\n"
                         "c/d\t = \xB4\xCA\xB5\xE4\t[1]\n"),
              std::string::npos)
        << r.out;
    // A key may occur more than once. Each entry keeps its own line and its own last choice.
    EXPECT_NE(r.out.find("\nsh\t = \xC9\xCF\xBA\xA3\t[2]\nsh\t = \xC9\xCF\xCE\xE7\t[1]\n"),
              std::string::npos);
    // Eight header lines and the blank one, then a line for each of the 17 entries, so nothing
    // else is printed.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 9 + 17);
}

TEST_F(LexdumpRun, SampleRoundTrip) {
    std::string first = compile(kSample, "phrases.dic");
    auto r = dump({"--source", "phrases.dic"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The sample's alternatives, escapes, LB_List line and last choices come back.
    for (const char* line :
         {"zg|zhg = \xD6\xD0\xB9\xFA\n", "c\\/d = \xB4\xCA\xB5\xE4\n", "k\\|v = \xBC\xFC\xD6\xB5\n",
          "sh = \xC9\xCF\xBA\xA3 2\n", "xx = \xD1\xA7\xCF\xB0 3\n",
          "bd * \xA3\xAC\xA1\xA3\xA1\xA2\xA3\xBB"
          "\xA3\xBA\xA3\xBF\xA3\xA1\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    write_file(dir.file("phrases2.src"), r.out);
    // Equal bytes, not just equal entries: header, index order and shared values must all survive
    // the trip.
    EXPECT_EQ(compile("phrases2.src", "phrases2.dic"), first);
    auto again = dump({"--source", "phrases2.dic"});
    EXPECT_EQ(again.out, r.out);
}

// Sources of every plain format number through both programs.
TEST_F(LexdumpRun, GeneratedSourcesRoundTrip) {
    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937 rng(11);
    // Even numbers only, because bit 0 selects the two-letter layout. Last choices are on for 0,
    // 4, 8 and 12 and off for the others.
    for (int format = 0; format < 16; format += 2) {
        std::string source = "format_options = " + std::to_string(format) +
                             "\nlast_choice = " + std::to_string(format % 4 == 0) +
                             "\nENTRY_BEGIN:\n";
        for (int i = 0; i < 60; i++) {
            std::string key;
            for (int k = 0, n = 1 + static_cast<int>(rng() % 4); k < n; k++)
                key += static_cast<char>('a' + rng() % 26);
            // A key ab becomes "ab|abx", two keys that share one value.
            if (rng() % 5 == 0)
                key += "|" + key + "x";
            // A high byte is only possible in a key when the format has bit 3, the eight-bit keys.
            // It goes at the end of the string, so of two alternatives only the second gets it.
            if (format & 8 && rng() % 4 == 0)
                key += "\xB0";
            std::string value;
            for (int c = 0, n = 1 + static_cast<int>(rng() % 6); c < n; c++) {
                // The first byte is one of three, and one time in three the second is A1 plus the
                // position. That makes neighbouring codes such as B0 A1, B0 A2 likely enough for
                // runs, which the compressed form stores as a count and a first code.
                value += static_cast<char>(0xB0 + rng() % 3);
                value += static_cast<char>(0xA1 + (rng() % 3 == 0 ? c : rng() % 90));
            }
            source += key + (rng() % 9 == 0 ? " * " : " = ") + value + " " +
                      std::to_string(rng() % 5) + "\n";
        }
        SCOPED_TRACE(source);
        write_file(dir.file("g.src"), source);
        std::string first = compile("g.src", "g.dic");
        auto r = dump({"--source", "g.dic"});
        ASSERT_EQ(r.status, 0) << r.err;
        write_file(dir.file("g2.src"), r.out);
        // The dictionaries are compared and not the sources, since the generated lines are in
        // random order and the dumped ones need not be.
        EXPECT_EQ(compile("g2.src", "g2.dic"), first) << r.out;
    }
}

// The README's Wubi 86 recipe over Debian's rime-data-wubi, when it is installed: the
// dictionary it builds comes back as the recipe's own entry lines (sorted by code, so in
// stream order already), and compiles into the same file.
TEST_F(LexdumpRun, RealWubiTableRoundTrip) {
    const char* table = "/usr/share/rime-data/wubi86.dict.yaml";
    if (!std::filesystem::exists(table))
        GTEST_SKIP() << table << " is not installed (Debian package rime-data-wubi)";
    std::istringstream readme(read_file(std::string(KIROS_SOURCE_DIR) + "/README.md"));
    std::string line;
    std::string script;
    bool marked = false;
    bool in_block = false;
    // The opening fence is the first one after the marker, and the next bare fence ends the loop
    // before it is added to the script.
    while (std::getline(readme, line) && !(in_block && line == "```")) {
        if (in_block)
            script += line + "\n";
        marked = marked || line == "<!-- recipe: wubi86 -->";
        // This comes after the append above, so the opening fence itself stays out of the script.
        // The test is for a line that starts with the fence, so one with a language name after it
        // also counts.
        in_block = in_block || (marked && line.rfind("```", 0) == 0);
    }
    ASSERT_NE(script, "") << "no recipe in the README";
    write_file(dir.file("recipe.sh"), script);
    testsupport::RunOptions options = here();
    // The folder of the built programs goes first, so the recipe runs these and not installed ones
    // of the same name.
    options.env["PATH"] = std::string(KIROS_BIN_DIR) + ":" + std::getenv("PATH");
    // bash ends with the status of the script's last command, and 1 is how a good lexforge run
    // ends.
    ASSERT_EQ(run_program("/bin/bash", {"recipe.sh"}, options).status, 1);

    auto r = dump({"--source", "wubi86.dic"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto entry_lines = [](const std::string& source) {
        // Drops the header settings, which the two sources may write differently, and keeps the
        // text from the marker on. Without the marker, find gives npos and substr throws.
        return source.substr(source.find("\nENTRY_BEGIN:\n"));
    };
    EXPECT_EQ(entry_lines(r.out), entry_lines(read_file(dir.file("wubi86.src"))));
    write_file(dir.file("back.src"), r.out);
    EXPECT_EQ(compile("back.src", "back.dic"), read_file(dir.file("wubi86.dic")));
}

TEST_F(LexdumpRun, DamagedFileGetsOneLine) {
    std::string file = compile(kSample, "phrases.dic");
    // The full file is 48 + 32 bytes of headers, 17 index slots of 2 bytes and 151 bytes of data,
    // 265 in all, so the cut at 100 falls inside the index.
    write_file(dir.file("cut.dic"), file.substr(0, 100));
    expect_error(dump({"cut.dic"}), "ERROR: cut.dic: damaged or not a dictionary file: "
                                    "truncated: 100 bytes of the 265 its header gives\n");
    expect_error(dump({"--source", "cut.dic"}), "ERROR: cut.dic: damaged or not a dictionary "
                                                "file: truncated: 100 bytes");
    // The source text itself in place of a dictionary: it fails on its first bytes, before any
    // size in it is used.
    write_file(dir.file("text.dic"), read_file(kSample));
    expect_error(dump({"text.dic"}),
                 "ERROR: text.dic: damaged or not a dictionary file: not a KIROS dictionary");
}

TEST_F(LexdumpRun, WhatNoSourceCanExpressGetsOneLine) {
    std::string file = compile(kSample, "phrases.dic");
    // Byte 14 of the dictionary header, which starts at 48. No source keyword sets it, so a source
    // would lose it, and --source refuses the file instead of writing one that compiles into
    // something else.
    file[48 + 14] = 1; // bit_flag2
    write_file(dir.file("odd.dic"), file);
    expect_error(dump({"--source", "odd.dic"}),
                 "ERROR: odd.dic: no source can express it: bit_flag2 is 01; the compiler "
                 "always writes 00\n");
    // The listing still shows it.
    auto r = dump({"odd.dic"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("bit_flag2:       01\n"), std::string::npos);
}

} // namespace
