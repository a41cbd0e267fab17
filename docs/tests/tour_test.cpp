// The README's tour, run as a newcomer pastes it: its own command lines, one at a time, in a
// scratch folder, with the build's programs on PATH and its iconv modules on GCONV_PATH, as the
// tour's first lines set them. Each command must end as the tour says and give what it shows:
// Debian's Wubi 86 table imported and compiled (the dictionary read back from the file and
// held to the source written), listed and taken round the trip, a text folded and unfolded and
// read through the iconv module, the demo's screen shown and saved as the README's picture.
#include "docs/tests/markdown.h"
#include "tests/support/png_pixels.h"
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::PngPixels;
using testsupport::read_file;
using testsupport::read_png;
using testsupport::RunResult;

const char* const kTable = "/usr/share/rime-data/wubi86.dict.yaml";
const char* const kFont = "/usr/share/unifont/unifont.hex";

std::string readme() {
    return read_file(std::string(KIROS_SOURCE_DIR) + "/README.md");
}

// The commands of every block the README marks as the tour's, in order.
std::vector<std::string> tour() {
    std::vector<std::string> found;
    for (const docs::Block& block : docs::marked_blocks(readme(), "<!-- tour -->"))
        for (const std::string& command : docs::commands(block))
            found.push_back(command);
    return found;
}

// The entry lines of a source written by lexport.
std::vector<std::string> entry_lines(const std::string& source) {
    std::vector<std::string> lines;
    bool entries = false;
    for (const std::string& line : testsupport::lines_of(source)) {
        if (entries)
            lines.push_back(line);
        entries = entries || line == "ENTRY_BEGIN:";
    }
    return lines;
}

// "key = value" for every entry of a two-letter file, cell by cell.
std::vector<std::string> entries_of(const std::string& file) {
    std::vector<std::string> entries;
    const std::string stream = file.substr(1484);
    for (int r = 0; r < 26; r++) {
        for (int c = 0; c < 27; c++) {
            std::size_t at = 80 + 2 * (27 * r + c);
            std::size_t p = static_cast<std::uint8_t>(file.at(at)) |
                            static_cast<std::uint8_t>(file.at(at + 1)) << 8;
            if (p == 0)
                continue;
            while (static_cast<std::uint8_t>(stream.at(p)) != 0xFF) {
                std::string key(1, static_cast<char>('a' + r));
                if (c != 0)
                    key += static_cast<char>('`' + c);
                if (static_cast<std::uint8_t>(stream.at(p)) == 0x80) {
                    p++;
                } else {
                    while (!(stream.at(p) & 0x80))
                        key += stream.at(p++);
                    key += static_cast<char>(stream.at(p++) & 0x7F);
                }
                std::size_t n = static_cast<std::uint8_t>(stream.at(p++));
                entries.push_back(key + " = " + stream.substr(p, 2 * n));
                p += 2 * n;
            }
        }
    }
    return entries;
}

class Tour : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* needed : {kTable, kFont})
            if (!fs::exists(needed))
                GTEST_SKIP() << needed << " is not installed (Debian packages rime-data-wubi and "
                             << "unifont): the README's tour needs it";
        fs::create_directory(folder());
    }

  public:
    std::string folder() const { return tmp_.file("tour"); }
    std::string file(const std::string& name) const { return read_file(folder() + "/" + name); }

    // The lexforge compile of the Wubi table: the report, and the dictionary in the file read
    // back cell by cell against the source lexport wrote.
    void check_wubi_dictionary(const RunResult& r) const {
        EXPECT_NE(r.out.find("Dictionary saved under format 01."), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "KIROS Dictionary Compilar, Ver 0.99. (C) 2026 Kiros Authors.\n\n");

        // One line per code and character: single GB2312 characters come before any phrase.
        std::vector<std::string> lines = entry_lines(file("wubi86.src"));
        ASSERT_GT(lines.size(), 3755u) << "every level-1 character has a code";
        ASSERT_LE(lines.size(), 15000u);
        for (const std::string& l : lines) {
            std::size_t eq = l.find(" = ");
            ASSERT_NE(eq, std::string::npos) << l;
            ASSERT_EQ(l.size(), eq + 5) << l;
            EXPECT_GE(static_cast<std::uint8_t>(l[eq + 3]), 0xA1) << l;
            EXPECT_GE(static_cast<std::uint8_t>(l[eq + 4]), 0xA1) << l;
        }
        char total[64];
        std::snprintf(total, sizeof total, "Total entries:        %5zu\n", lines.size());
        EXPECT_EQ(r.out.rfind(total, 0), 0u) << r.out;

        // The file holds every line, in entry order: keys sorted, equal keys in source order.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const std::string& a, const std::string& b) {
                             return a.substr(0, a.find(' ')) < b.substr(0, b.find(' '));
                         });
        EXPECT_EQ(entries_of(file("wubi86.dic")), lines);
        EXPECT_EQ(lines.front(), "a = \xB9\xA4"); // a: the character for "work"
    }

  protected:
    testsupport::TempDir tmp_;
};

struct Step {
    std::string command;
    int status = 0;
    std::function<void(const Tour&, const RunResult&)> check;
};

// What each command of the tour gives, in the tour's order. A command of the README that is not
// here, or one here that the README lacks, fails the test: the two are changed together.
std::vector<Step> steps() {
    const std::string gb = "KIROS \xD6\xD0\xCE\xC4 ~\n"; // KIROS 中文 ~ in GB2312
    const std::string hz = "KIROS ~{VPND~} ~~\n";
    return {
        {"lexport --from rime /usr/share/rime-data/wubi86.dict.yaml --name WUBI86 > wubi86.src", 0,
         [](const Tour&, const RunResult& r) {
             EXPECT_EQ(r.err.rfind("Entries read:", 0), 0u) << r.err;
             EXPECT_NE(r.err.find("\nFormat:                        01\n"), std::string::npos)
                 << r.err;
         }},
        // 1 after a completed compile, as always.
        {"lexforge wubi86.src wubi86.dic", 1,
         [](const Tour& t, const RunResult& r) { t.check_wubi_dictionary(r); }},
        {"lexdump wubi86.dic 2>/dev/null | iconv -f GB2312 -t UTF-8 | sed -n 1,12p", 0,
         [](const Tour&, const RunResult& r) {
             const std::vector<std::string> lines = testsupport::lines_of(r.out);
             ASSERT_EQ(lines.size(), 12u) << r.out;
             EXPECT_EQ(lines[0].rfind("file:            two-letter layout, format 01, ", 0), 0u);
             EXPECT_EQ(lines[1], "dictionary_name: \"WUBI86  \"");
             EXPECT_EQ(lines[2], "code_type:       1");
             EXPECT_EQ(lines[6], "format_options:  01");
             EXPECT_EQ(lines[8], "");
             EXPECT_EQ(lines[9], "a\t = 工");
         }},
        {"lexdump --source wubi86.dic > again.src", 0,
         [](const Tour& t, const RunResult&) {
             EXPECT_EQ(entry_lines(t.file("again.src")), entry_lines(t.file("wubi86.src")))
                 << "a sorted source comes back line for line";
         }},
        {"lexforge again.src again.dic >/dev/null 2>&1; cmp wubi86.dic again.dic && echo same", 0,
         [](const Tour&, const RunResult& r) { EXPECT_EQ(r.out, "same\n"); }},
        {"printf 'KIROS 中文 ~\\n' | iconv -f UTF-8 -t GB2312 > text.gb", 0,
         [gb](const Tour& t, const RunResult&) { EXPECT_EQ(t.file("text.gb"), gb); }},
        {"simpfold text.gb text.hz", 0,
         [hz](const Tour& t, const RunResult& r) {
             EXPECT_EQ(r.err, "simpfold (C) 2026 Kiros Authors.\n");
             EXPECT_EQ(t.file("text.hz"), hz);
         }},
        {"cat text.hz", 0, [hz](const Tour&, const RunResult& r) { EXPECT_EQ(r.out, hz); }},
        {"simpunfold text.hz | cmp - text.gb && echo same", 0,
         [](const Tour&, const RunResult& r) { EXPECT_EQ(r.out, "same\n"); }},
        {"iconv -f HZ-GB-2312 -t UTF-8 text.hz", 0,
         [](const Tour&, const RunResult& r) { EXPECT_EQ(r.out, "KIROS 中文 ~\n"); }},
        {"kiros run screendemo", 0,
         [](const Tour&, const RunResult& r) {
             EXPECT_NE(r.out.find("║好好学习，天天向上║"), std::string::npos) << r.out;
             EXPECT_NE(r.out.find("hello测试用how are you"), std::string::npos) << r.out;
         }},
        // The picture the README shows is the one the tour makes.
        {"kiros show --png screendemo.png", 0,
         [](const Tour& t, const RunResult&) {
             std::optional<PngPixels> made = read_png(t.folder() + "/screendemo.png");
             ASSERT_TRUE(made) << "no PNG written";
             EXPECT_EQ(made->width, 640u);
             EXPECT_EQ(made->height, 400u);
             std::optional<PngPixels> shown =
                 read_png(std::string(KIROS_SOURCE_DIR) + "/docs/screendemo.png");
             ASSERT_TRUE(shown) << "docs/screendemo.png is no PNG";
             EXPECT_TRUE(made->rgb == shown->rgb)
                 << "docs/screendemo.png is not the screen the tour saves: make it again with "
                    "`kiros run build/bin/screendemo` and `kiros show --png docs/screendemo.png`";
         }},
        {"kiros end", 0, [](const Tour&, const RunResult& r) { EXPECT_EQ(r.err, ""); }},
    };
}

// The environment the test gives the commands is the one the tour's first lines set.
TEST(TourSetUp, PutsTheBuildsProgramsAndModulesOnThePaths) {
    EXPECT_NE(readme().find("\nexport PATH=$PWD/build/bin:$PATH GCONV_PATH=$PWD/build/gconv\n"
                            "cd \"$(mktemp -d)\"\n"),
              std::string::npos);
    EXPECT_EQ(fs::path(KIROS_BIN_DIR).filename(), "bin");
    EXPECT_EQ(fs::path(KIROS_GCONV_BUILD_DIR).filename(), "gconv");
    EXPECT_EQ(fs::path(KIROS_BIN_DIR).parent_path(), fs::path(KIROS_GCONV_BUILD_DIR).parent_path());
}

TEST_F(Tour, RunsAsWrittenAndGivesWhatItShows) {
    const std::vector<std::string> commands = tour();
    const std::vector<Step> expected = steps();
    std::vector<std::string> known;
    for (const Step& step : expected)
        known.push_back(step.command);
    ASSERT_EQ(commands, known) << "the README's tour and this test's steps differ";

    testsupport::RunOptions options = testsupport::session_options(tmp_);
    options.cwd = folder();
    options.env["PATH"] = std::string(KIROS_BIN_DIR) + ":" + std::getenv("PATH");
    options.env["GCONV_PATH"] = KIROS_GCONV_BUILD_DIR;
    options.unset_env.push_back("KIROS_FONT");
    for (const Step& step : expected) {
        SCOPED_TRACE(step.command);
        RunResult r =
            testsupport::run_program("/bin/bash", {"-o", "pipefail", "-c", step.command}, options);
        ASSERT_EQ(r.status, step.status) << r.err;
        step.check(*this, r);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
