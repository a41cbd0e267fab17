// The four converters run as a user runs them: command lines, files and standard streams,
// messages and exit statuses, and what they make of NULs, long lines and files of any size.
#include "convert/tests/program_model.h"
#include "convert/tests/random_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;
using testsupport::write_file;

using converttest::banner;
using converttest::converted;
using converttest::programs;

std::string golden(const std::string& name) {
    return read_file(std::string(CONVERT_TEST_DIR) + "/golden/" + name);
}

RunOptions with_input(const std::string& bytes) {
    RunOptions options;
    options.input = bytes;
    return options;
}

// "B0 A1 B0 A2 0A" and its HZ form, the input of most command-line tests.
const std::string gb_line = "\xB0\xA1\xB0\xA2\n";
const std::string hz_line = "~{0!0\"~}\n";

TEST(Programs, WriteTheirBannerOnEveryRun) {
    for (const char* program : programs) {
        auto r = run_program(program, {}, with_input(""));
        EXPECT_EQ(r.err, banner(program));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 0);
        r = run_program(program, {"/no/such/file"}, with_input(""));
        EXPECT_EQ(r.err.substr(0, banner(program).size()), banner(program));
    }
}

TEST(Programs, WithoutArgumentsFilterStandardInput) {
    auto r = run_program("simpfold", {}, with_input(gb_line));
    EXPECT_EQ(r.out, hz_line);
    EXPECT_EQ(r.status, 0);
    r = run_program("simpunfold", {}, with_input(hz_line));
    EXPECT_EQ(r.out, gb_line);
}

TEST(Programs, OneArgumentNamesTheInput) {
    TempDir dir;
    write_file(dir.file("in"), gb_line);
    auto r = run_program("simpfold", {dir.file("in")});
    EXPECT_EQ(r.out, hz_line);
    EXPECT_EQ(r.err, banner("simpfold"));
    EXPECT_EQ(r.status, 0);
}

TEST(Programs, TwoArgumentsNameTheInputAndTheOutput) {
    TempDir dir;
    write_file(dir.file("in"), gb_line);
    write_file(dir.file("out"), std::string(1000, 'x')); // an existing output is truncated
    auto r = run_program("simpfold", {dir.file("in"), dir.file("out")});
    EXPECT_EQ(read_file(dir.file("out")), hz_line);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Programs, FurtherArgumentsAreReportedOneByOneAndIgnored) {
    TempDir dir;
    write_file(dir.file("in"), gb_line);
    auto r = run_program("simpfold", {dir.file("in"), dir.file("out"), "third", "-v"});
    EXPECT_EQ(r.err, banner("simpfold") + "Unknow parameter third\nUnknow parameter -v\n");
    EXPECT_EQ(read_file(dir.file("out")), hz_line);
    EXPECT_EQ(r.status, 0);
}

TEST(Programs, AnInputThatCannotBeOpenedGivesWayToStandardInput) {
    TempDir dir;
    // Every argument is a file name, even one that looks like an option.
    auto r = run_program("simpfold", {"-h", dir.file("out")}, with_input(gb_line));
    EXPECT_EQ(r.err, banner("simpfold") + "Can't open input file -h\n");
    EXPECT_EQ(read_file(dir.file("out")), hz_line); // the second argument is still the output
    EXPECT_EQ(r.status, 1);
}

TEST(Programs, ADirectoryAsInputGivesWayToStandardInput) {
    TempDir dir;
    auto r = run_program("simpfold", {dir.path()}, with_input(gb_line));
    EXPECT_EQ(r.err, banner("simpfold") + "Can't open input file " + dir.path() + "\n");
    EXPECT_EQ(r.out, hz_line);
    EXPECT_EQ(r.status, 1);
}

TEST(Programs, AnOutputThatCannotBeOpenedGivesWayToStandardOutput) {
    TempDir dir;
    write_file(dir.file("in"), gb_line);
    for (const std::string& out : {dir.file("missing/out"), dir.path()}) {
        auto r = run_program("simpfold", {dir.file("in"), out});
        EXPECT_EQ(r.err, banner("simpfold") + "Can't open output file " + out + "\n");
        EXPECT_EQ(r.out, hz_line);
        EXPECT_EQ(r.status, 1);
    }
}

TEST(Programs, AnOutputThatIsTheInputIsRefusedAndTheInputKept) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    write_file(dir.file("in"), gb_line);
    std::filesystem::create_hard_link(dir.file("in"), dir.file("hard"));
    std::filesystem::create_symlink(dir.file("in"), dir.file("soft"));
    RunOptions in_dir;
    in_dir.cwd = dir.path();
    for (const std::string& out : {dir.file("in"), std::string("./in"), std::string("sub/../in"),
                                   dir.file("hard"), dir.file("soft")}) {
        auto r = run_program("simpfold", {"in", out}, in_dir);
        EXPECT_EQ(r.err, banner("simpfold") + "Can't open output file " + out + "\n");
        EXPECT_EQ(r.out, hz_line) << out;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(dir.file("in")), gb_line) << out;
    }
    // Standard input redirected from the file, after a first argument that does not open.
    RunOptions redirected;
    redirected.stdin_file = dir.file("in");
    auto r = run_program("simpunfold", {"/no/such/file", dir.file("in")}, redirected);
    EXPECT_EQ(r.err, banner("simpunfold") + "Can't open input file /no/such/file\n" +
                         "Can't open output file " + dir.file("in") + "\n");
    EXPECT_EQ(read_file(dir.file("in")), gb_line);
    EXPECT_EQ(r.status, 1);
}

TEST(Programs, AnEmptyInputGivesAnEmptyOutput) {
    TempDir dir;
    write_file(dir.file("in"), "");
    for (const char* program : programs) {
        std::filesystem::remove(dir.file("out"));
        auto r = run_program(program, {dir.file("in"), dir.file("out")});
        EXPECT_TRUE(std::filesystem::exists(dir.file("out"))) << program;
        EXPECT_EQ(read_file(dir.file("out")), "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Programs, AFailedWriteEndsWith255) {
    for (const char* program : programs) {
        auto r = run_program(program, {"/dev/stdin", "/dev/full"}, with_input(gb_line));
        EXPECT_EQ(r.status, 255) << program;
        EXPECT_EQ(r.err, banner(program) + "Can't write output file /dev/full\n");
    }
}

TEST(Programs, AnInputThatCannotBeReadEndsWith1) {
    TempDir dir;
    RunOptions from_directory;
    from_directory.stdin_file = dir.path();
    for (const char* program : programs) {
        auto r = run_program(program, {}, from_directory);
        EXPECT_EQ(r.status, 1) << program;
        EXPECT_EQ(r.err, banner(program) + "Can't read input file standard input\n");
    }
}

TEST(Programs, CarryNulBytesThrough) {
    std::string gb = std::string("A\0", 2) + "\xB0\xA1" + std::string("\0~\n", 3);
    std::string hz = std::string("A\0", 2) + "~{0!~}" + std::string("\0~~\n", 4);
    EXPECT_EQ(run_program("simpfold", {}, with_input(gb)).out, hz);
    EXPECT_EQ(run_program("simpunfold", {}, with_input(hz)).out, gb);
    // A NUL inside a run ends its piece: the next one starts outside any run.
    std::string b7 = std::string("~>&a\0&a~}\n", 10);
    EXPECT_EQ(run_program("tradunfold", {}, with_input(b7)).out,
              std::string("\xA4\xA1\0&a~}\n", 8));
}

TEST(Programs, FoldCutsLongLinesInto254ByteChunks) {
    // The character at bytes 254 and 255 of the line falls apart: each byte is copied.
    std::string line = std::string(253, 'a') + "\xB0\xA1\xB0\xA1\n";
    EXPECT_EQ(run_program("simpfold", {}, with_input(line)).out,
              std::string(253, 'a') + "\xB0~{!0~}\xA1\n");
    std::string big5 = std::string(253, 'a') + "\xA4\x40\n";
    EXPECT_EQ(run_program("tradfold", {}, with_input(big5)).out,
              std::string(253, 'a') + "\xA4\x40\n");
}

// A fold program hands its routine whole lines at a time, up to a line of more than 254 bytes,
// whose first chunk it hands on alone. Lines of every length around one and two chunks, each
// begun at every offset within 64 bytes, in a file larger than what is handed on at once.
TEST(Programs, FoldCutsLinesOfEveryLengthAroundAChunkAsTheModelDoes) {
    const std::size_t lengths[] = {1,   2,   63,  64,  65,  200, 252, 253, 254,
                                   255, 256, 300, 507, 508, 509, 510, 600};
    for (const char* character : {"\xB0\xA1", "\xA4\x40"}) {
        std::string input;
        for (std::size_t offset = 0; offset < 64; ++offset) {
            input += std::string(offset, 'a') + "\n";
            for (std::size_t length : lengths) {
                std::string line;
                while (line.size() + 1 < length)
                    line += character;
                line.resize(length - 1);
                input += line + "\n";
            }
        }
        ASSERT_GT(input.size(), std::size_t{64} << 10);
        const char* program = character[1] == '\xB0' ? "simpfold" : "tradfold";
        EXPECT_TRUE(run_program(program, {}, with_input(input)).out == converted(program, input))
            << program;
    }
}

TEST(Programs, UnfoldTakesWholeLinesOfAnyLength) {
    // One run of three million bytes: read in blocks, it still unfolds as one line.
    std::string pairs, gb;
    for (int k = 0; k < 1500000; ++k) {
        pairs += k % 2 ? "0!" : "Kd";
        gb += k % 2 ? "\xB0\xA1" : "\xCB\xE4";
    }
    EXPECT_EQ(run_program("simpunfold", {}, with_input("~{" + pairs + "~}\n")).out, gb + "\n");
    EXPECT_EQ(run_program("simpunfold", {}, with_input("~{" + pairs)).out, gb);
}

TEST(Programs, ALastLineWithoutLineEndIsConvertedAsItIs) {
    EXPECT_EQ(run_program("simpfold", {}, with_input("x\n\xB0\xA1")).out, "x\n~{0!~}");
    EXPECT_EQ(run_program("tradfold", {}, with_input("x\n\xA4\x40")).out, "x\n~>&\"~}");
    EXPECT_EQ(run_program("simpunfold", {}, with_input("x\n~{0!")).out, "x\n\xB0\xA1");
    EXPECT_EQ(run_program("tradunfold", {}, with_input("x\n~>&\"")).out, "x\n\xA4\x40");
}

TEST(Programs, FoldAndUnfoldTheSamplesAsTheGoldenFilesShow) {
    struct golden_case {
        const char* fold;
        const char* unfold;
        std::string plain;
        std::string folded;
    };
    const std::string samples = std::string(CONVERT_SOURCE_DIR) + "/samples/";
    const golden_case cases[] = {
        {"simpfold", "simpunfold", read_file(samples + "gb2312.txt"), golden("gb2312.hz")},
        {"tradfold", "tradunfold", read_file(samples + "big5.txt"), golden("big5.b7")},
        {"simpfold", "simpunfold", golden("edges.gb"), golden("edges.hz")},
        {"tradfold", "tradunfold", golden("edges.big5"), golden("edges.b7")},
    };
    for (const golden_case& c : cases) {
        EXPECT_EQ(run_program(c.fold, {}, with_input(c.plain)).out, c.folded) << c.fold;
        EXPECT_EQ(run_program(c.unfold, {}, with_input(c.folded)).out, c.plain) << c.unfold;
    }
}

// Random files of a few megabytes, some one long line, some without a last line end.
std::vector<std::string> random_files() {
    converttest::random_source rng{7};
    std::vector<std::string> files;
    for (int k = 0; k < 6; ++k) {
        converttest::text_shape shape;
        shape.length = k < 2 ? 3 << 20 : 1 + rng.below(200000);
        shape.line_feeds = k % 3 != 0;
        files.push_back(converttest::random_text(rng, shape));
    }
    return files;
}

TEST(Programs, AgreeWithTheModelOnRandomFiles) {
    for (const std::string& input : random_files())
        for (const char* program : programs)
            EXPECT_TRUE(run_program(program, {}, with_input(input)).out ==
                        converted(program, input))
                << program;
}

// A named file is converted in blocks of 1 MiB side by side: a file of many blocks, and one of
// exactly three, come out as the model says.
TEST(Programs, FilesOfManyBlocksAgreeWithTheModel) {
    using namespace converttest;
    TempDir dir;
    random_source rng{11};
    for (std::size_t length : {std::size_t{9} << 20, std::size_t{3} << 20}) {
        text_shape shape;
        shape.length = length;
        std::string input = random_text(rng, shape);
        input.resize(length, 'x');
        write_file(dir.file("in"), input);
        for (const char* program : programs) {
            const std::string out = converted(program, input);
            ASSERT_EQ(run_program(program, {dir.file("in"), dir.file("out")}).status, 0);
            EXPECT_TRUE(read_file(dir.file("out")) == out) << program << " " << length;
        }
    }
}

// The programs map a named file and convert it in blocks of 1 MiB side by side: a fold block is
// cut after its last whole chunk, an unfold block after its last line feed (a line longer than a
// block goes on in the next block, converted after it). The file's last block hands what follows
// its cut to the reads that follow the mapping when that is at most 16 KiB (an unfold block
// otherwise takes it all). Each case puts a line feed, a tilde, an escape or a character across
// the end of a block at every offset around it, or the file's last line end just inside or past
// those 16 KiB.
TEST(Programs, BlockEdgesInNamedFilesAgreeWithTheModel) {
    using namespace converttest;
    constexpr std::size_t block = 1 << 20;
    constexpr std::size_t carry = 16 << 10;
    TempDir dir;
    random_source rng{23};
    text_shape shape;
    shape.length = 3 * block;
    const std::string base = random_text(rng, shape);
    const std::string probes[] = {"\n",  "~",        "~{",       "~}",  "~>",
                                  "~<",  "\xB0\xA1", "\xA4\x40", "~\n", std::string("\0", 1),
                                  "0!0!"};
    std::vector<std::string> inputs;
    for (const std::string& probe : probes)
        for (std::size_t offset = 0; offset < 5; ++offset) {
            std::string input = base;
            input.replace(block - offset, probe.size(), probe);
            input.replace(2 * block - offset, probe.size(), probe);
            inputs.push_back(input);
        }
    // Files whose last line end has carry - 1 to carry + 1 bytes after it, in a run and outside
    // one, after a line longer than a block.
    for (std::size_t tail : {carry - 1, carry, carry + 1})
        for (const char* fill : {"a", "~{0!", "\xB0\xA1", "~>&\""}) {
            std::string input;
            while (input.size() < 2 * block + 100)
                input += fill;
            input.resize(2 * block + 100);
            input += '\n';
            const std::size_t line_end = input.size();
            while (input.size() < line_end + tail)
                input += fill;
            input.resize(line_end + tail);
            inputs.push_back(input);
        }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const std::string& input = inputs[k];
        write_file(dir.file("in"), input);
        for (const char* program : programs) {
            const std::string out = converted(program, input);
            ASSERT_EQ(run_program(program, {dir.file("in"), dir.file("out")}).status, 0);
            EXPECT_TRUE(read_file(dir.file("out")) == out) << program << " case " << k;
        }
    }
}

// Standard input on a regular file is converted from where it stands, and left at its end for
// whatever reads it next, small or large (a large one is mapped).
TEST(Programs, StandardInputIsReadFromWhereItStandsToItsEnd) {
    TempDir dir;
    converttest::random_source rng{29};
    for (std::size_t length : {std::size_t{1000}, std::size_t{3} << 20}) {
        converttest::text_shape shape;
        shape.length = length;
        const std::string input = converttest::random_text(rng, shape);
        write_file(dir.file("in"), input);
        RunOptions in_dir;
        in_dir.cwd = dir.path();
        for (const char* program : programs) {
            auto r = run_program("/bin/bash",
                                 {"-c",
                                  "{ dd bs=1 count=100 of=/dev/null 2>/dev/null; \"$0\" > out; "
                                  "cat > rest; } < in",
                                  testsupport::bin_path(program)},
                                 in_dir);
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(read_file(dir.file("out")) == converted(program, input.substr(100)))
                << program << " " << length;
            EXPECT_EQ(read_file(dir.file("rest")), "") << program << " " << length;
        }
    }
}

TEST(Programs, FoldThenUnfoldGivesBackAnyFile) {
    TempDir dir;
    for (const std::string& input : random_files()) {
        write_file(dir.file("in"), input);
        for (auto [fold, unfold] :
             {std::pair{"tradfold", "tradunfold"}, std::pair{"simpfold", "simpunfold"}}) {
            ASSERT_EQ(run_program(fold, {dir.file("in"), dir.file("folded")}).status, 0);
            ASSERT_EQ(run_program(unfold, {dir.file("folded"), dir.file("back")}).status, 0);
            EXPECT_TRUE(read_file(dir.file("back")) == input) << fold << " then " << unfold;
        }
    }
}

} // namespace
