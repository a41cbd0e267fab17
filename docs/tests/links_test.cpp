// The README and the documents of docs/ as a reader follows them: every relative link and
// picture leads to a file that is there (and to a heading of it, where it names one), every
// manual page they name is in man/, the README points to every program's page and to every
// document. And the reading of Markdown these tests rest on, on fixed cases.
#include "docs/tests/markdown.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path source_dir() {
    return KIROS_SOURCE_DIR;
}

// README.md and docs/*.md, as paths from the repository's root.
std::vector<fs::path> documents() {
    std::vector<fs::path> found = {"README.md"};
    for (const fs::directory_entry& e : fs::directory_iterator(source_dir() / "docs"))
        if (e.path().extension() == ".md")
            found.push_back(fs::relative(e.path(), source_dir()));
    // The sort starts after the first element, so README.md stays in front. A directory iterator
    // gives its files in no fixed order; sorting makes failures come out in the same order on each
    // run.
    std::sort(found.begin() + 1, found.end());
    return found;
}

std::string read(const fs::path& document) {
    return testsupport::read_file((source_dir() / document).string());
}

bool has_scheme(const std::string& target) {
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    return std::regex_search(target, scheme);
}

TEST(DocumentLinks, LeadToFilesAndHeadingsThatAreThere) {
    // This root and each target below are brought to canonical form, symbolic links resolved, so
    // that the relative path between them tells whether the target lies inside the repository.
    const fs::path root = fs::weakly_canonical(source_dir());
    for (const fs::path& document : documents()) {
        for (const docs::Link& link : docs::links(read(document))) {
            SCOPED_TRACE(document.string() + ":" + std::to_string(link.line) + ": " + link.target);
            if (has_scheme(link.target))
                continue;
            EXPECT_NE(link.target, "") << "a link without a target";
            const std::size_t hash = link.target.find('#');
            // Without a hash, find gives npos and substr returns the whole target. In
            // "docs/design.md#the-layers" the hash is at 14, which leaves "docs/design.md" as the
            // path and, further down, "the-layers" as the wanted heading.
            const std::string path = link.target.substr(0, hash);
            // An empty path, as in "#installing", means the document itself. Any other is taken
            // from the document's own folder: "../README.md" in docs/design.md becomes
            // docs/../README.md and then README.md.
            const fs::path file =
                path.empty() ? document : (document.parent_path() / path).lexically_normal();
            const fs::path full = fs::weakly_canonical(source_dir() / file);
            // A target outside the root gives a relative path that starts with "..".
            // weakly_canonical accepts paths that do not exist, so this check can come before the
            // one for existence.
            const std::string inside = fs::relative(full, root).string();
            EXPECT_FALSE(inside.rfind("..", 0) == 0) << "leads out of the repository";
            if (!fs::exists(full)) {
                ADD_FAILURE() << file.string() << " is not there";
                continue;
            }
            // A link without an anchor is done once its target exists, so it may name a folder or
            // a picture.
            if (hash == std::string::npos)
                continue;
            ASSERT_EQ(file.extension(), ".md") << "an anchor in a file that has no headings";
            const std::string wanted = link.target.substr(hash + 1);
            std::set<std::string> headings = docs::anchors(read(file));
            EXPECT_TRUE(headings.count(wanted) == 1)
                << file.string() << " has no heading #" << wanted;
        }
    }
}

// Searches the raw text rather than the result of docs::links, so a page named in a table cell, a
// code span or a fenced block counts as well.
TEST(DocumentLinks, ManualPagesTheyNameAreThere) {
    static const std::regex page("man/([a-z0-9_+-]+)\\.1\\b"); // not the placeholder NAME
    for (const fs::path& document : documents()) {
        const std::string text = read(document);
        int named = 0;
        for (std::sregex_iterator m(text.begin(), text.end(), page), end; m != end; ++m, ++named) {
            EXPECT_TRUE(fs::exists(source_dir() / "man" / ((*m)[1].str() + ".1")))
                << document.string() << " names man/" << (*m)[1].str() << ".1, which is not there";
        }
        // Other documents may name no page, but for the README a count of 0 would mean that the
        // loop above passed without checking anything.
        if (document == "README.md") {
            EXPECT_GT(named, 0) << "the README names no manual page";
        }
    }
}

// One line per program, pointing to its manual page: a row of the README's tables that names
// the program and `man/PAGE.1`, where PAGE.1 is the program's page or the page it links to.
TEST(DocumentLinks, TheReadmePointsToEveryProgramsPage) {
    static const std::regex page("man/([a-z0-9_+-]+)\\.1\\b");
    std::vector<std::string> rows;
    std::istringstream readme(read("README.md"));
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| ", 0) == 0)
            rows.push_back(line);
    }
    std::istringstream programs(KIROS_PROGRAMS);
    for (std::string program; programs >> program;) {
        const fs::path own = source_dir() / "man" / (program + ".1");
        ASSERT_TRUE(fs::exists(own)) << own;
        bool pointed = false;
        for (const std::string& row : rows) {
            // The backticks are part of the search: a row that only has `kiros run` does not count
            // as one for `kiros`.
            if (row.find("`" + program + "`") == std::string::npos)
                continue;
            for (std::sregex_iterator m(row.begin(), row.end(), page), end; m != end; ++m) {
                const fs::path named = source_dir() / "man" / ((*m)[1].str() + ".1");
                // fs::equivalent follows symbolic links, so a row may name the page that the
                // program's own page links to. A row can also name a page that is not there; the
                // exists test keeps such a path from being compared.
                pointed = pointed || (fs::exists(named) && fs::equivalent(named, own));
            }
        }
        EXPECT_TRUE(pointed) << "no row of the README names " << program << " and its page";
    }
}

// The Layout table names every document, and the tour's picture is shown.
TEST(DocumentLinks, TheReadmeLinksEveryDocumentAndPicture) {
    std::vector<std::string> targets;
    for (const docs::Link& link : docs::links(read("README.md")))
        targets.push_back(link.target.substr(0, link.target.find('#')));
    for (const fs::directory_entry& e : fs::directory_iterator(source_dir() / "docs")) {
        if (e.path().extension() != ".md" && e.path().extension() != ".png")
            continue;
        const std::string name = "docs/" + e.path().filename().string();
        // Compared as text, the anchor already cut off: the README has to write "docs/design.md";
        // "./docs/design.md" would not be found.
        EXPECT_NE(std::find(targets.begin(), targets.end(), name), targets.end())
            << "the README does not link " << name;
    }
}

TEST(Markdown, AnchorsAsGitHubMakesThem) {
    struct Case {
        const char* heading;
        const char* anchor;
    };
    const Case cases[] = {
        {"A short tour", "a-short-tour"},
        {"The iconv modules (`iconv/`)", "the-iconv-modules-iconv"},
        {"`kiros run` as a parent", "kiros-run-as-a-parent"},
        {"The DOS drive: long paths (3 January 2027)", "the-dos-drive-long-paths-3-january-2027"},
        {"Two-letter layout (formats 01 and 03)", "two-letter-layout-formats-01-and-03"},
        {"dict/ and its_stages", "dict-and-its_stages"},
        {"Plain layout (little-endian)", "plain-layout-little-endian"},
        {"中文 HZ", "中文-hz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docs::anchor(c.heading), c.anchor) << c.heading;
    // The second "lexforge" gets "-1"; the line inside the fence and the one with no blank after
    // its hash give no anchor.
    EXPECT_EQ(docs::anchors("# Speed\n## lexforge\ntext\n## lexforge\n```\n# not a heading\n```\n"
                            "#not one either\n"),
              (std::set<std::string>{"speed", "lexforge", "lexforge-1"}));
}

TEST(Markdown, LinksAreReadOutsideCodeOnly) {
    const std::string text = "See [design](docs/design.md#the-layers) and ![a picture](pic.png).\n"
                             "Not `[this](code.md)`, but [that](b.md \"title\")[and](c.md).\n"
                             "```\n[inside](block.md)\n```\n"
                             "[after](d.md)\n";
    std::vector<std::string> targets;
    std::vector<int> lines;
    for (const docs::Link& link : docs::links(text)) {
        targets.push_back(link.target);
        lines.push_back(link.line);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"docs/design.md#the-layers", "pic.png", "b.md",
                                                 "c.md", "d.md"}));
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 2, 2, 6}));
}

TEST(Markdown, MarkedBlocksAndTheirCommands) {
    const std::string text = "<!-- tour -->\n<!-- recipe: x -->\n```sh\n# a comment\nfirst a \\\n"
                             "  b\n\nsecond\n```\n"
                             "<!-- tour -->\ntext between\n```\nnot marked\n```\n"
                             "```\n<!-- tour -->\n```\n";
    std::vector<docs::Block> blocks = docs::marked_blocks(text, "<!-- tour -->");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].line, 3);
    // Only the backslash is cut, so the blank before it and the two that indent "b" make three.
    EXPECT_EQ(docs::commands(blocks[0]), (std::vector<std::string>{"first a   b", "second"}));
}

} // namespace
