// The README's recipe that builds a Wubi 86 dictionary from Debian's rime-data-wubi with
// lexport and lexforge, run as it stands there when the package is installed; the
// dictionary it gives is read back from the file and compared with the source it wrote.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::read_file;

const char* const kTable = "/usr/share/rime-data/wubi86.dict.yaml";

// The shell block that follows the recipe's marker line in the README.
std::string recipe() {
    std::istringstream readme(read_file(std::string(KIROS_SOURCE_DIR) + "/README.md"));
    std::string line;
    std::string script;
    bool marked = false;
    bool in_block = false;
    while (std::getline(readme, line)) {
        if (line == "<!-- recipe: wubi86 -->")
            marked = true;
        else if (marked && !in_block && line.rfind("```", 0) == 0)
            in_block = true;
        else if (in_block && line == "```")
            return script;
        else if (in_block)
            script += line + "\n";
    }
    return "";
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

TEST(WubiRecipe, BuildsAFormat01Dictionary) {
    if (!std::filesystem::exists(kTable))
        GTEST_SKIP() << kTable << " is not installed (Debian package rime-data-wubi)";
    const std::string script = recipe();
    ASSERT_NE(script, "") << "no recipe in the README";

    testsupport::TempDir dir;
    testsupport::write_file(dir.file("recipe.sh"), script);
    testsupport::RunOptions options = testsupport::in_folder(dir.path());
    options.env["PATH"] = std::string(KIROS_BIN_DIR) + ":" + std::getenv("PATH");
    auto r = testsupport::run_program("/bin/bash", {"recipe.sh"}, options);

    EXPECT_EQ(r.status, 1) << "lexforge's status after a completed compile";
    // lexport's summary, then lexforge's banner.
    EXPECT_EQ(r.err.rfind("Entries read:", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Format:                        01\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.find("KIROS")),
              "KIROS Dictionary Compilar, Ver 0.99. (C) 2026 Kiros Authors.\n\n");
    EXPECT_NE(r.out.find("Dictionary saved under format 01."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;

    // The source: one line per code and character; single GB2312 characters come before
    // any phrase.
    std::istringstream source(read_file(dir.file("wubi86.src")));
    std::vector<std::string> lines;
    std::string line;
    bool entries = false;
    while (std::getline(source, line)) {
        if (entries)
            lines.push_back(line);
        entries = entries || line == "ENTRY_BEGIN:";
    }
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
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return a.substr(0, a.find(' ')) < b.substr(0, b.find(' '));
    });
    const std::string file = read_file(dir.file("wubi86.dic"));
    EXPECT_EQ(entries_of(file), lines);
    EXPECT_EQ(lines.front(), "a = \xB9\xA4"); // a: the character for "work"
}

} // namespace
