// The manual pages against the README and the install list. Every README table of messages or
// exit statuses, and every other table a page takes from the README, is one test: the page's
// copy must be the README's table, cell for cell. Then: every installed program has a page
// that names it, every page belongs to one, and every page has the sections a reader looks for.
#include "man/tests/doc_tables.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path source_dir() {
    return KIROS_SOURCE_DIR;
}

std::vector<std::string> programs() {
    std::vector<std::string> names;
    std::istringstream in(KIROS_PROGRAMS);
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
}

// The pages of man/ by file name; a link to another page is not read twice.
std::map<std::string, doc::Page> read_pages() {
    std::map<std::string, doc::Page> pages;
    for (const fs::directory_entry& e : fs::directory_iterator(source_dir() / "man")) {
        if (e.path().extension() == ".1" && !e.is_symlink())
            pages[e.path().filename().string()] = doc::read_page(testsupport::read_file(e.path()));
    }
    return pages;
}

// Tables of this kind must be stated in the page of their program as well.
bool states_messages_or_statuses(const doc::Table& table) {
    for (const std::string& heading : table.rows.at(0)) {
        std::istringstream words(heading);
        for (std::string word; words >> word;) {
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (word == "status" || word == "statuses" || word == "message" || word == "messages")
                return true;
        }
    }
    return false;
}

std::string test_name(const std::string& text) {
    std::string name;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            name += static_cast<char>(c);
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "unnamed" : name;
}

struct Claim {
    std::string page;
    doc::Table table;
};

// One table that the README and the pages may both state.
struct Comparison {
    std::string name;
    std::string place;
    std::optional<doc::Table> readme;
    std::vector<Claim> claims;
};

std::vector<Comparison> comparisons() {
    std::vector<doc::Table> readme =
        doc::readme_tables(testsupport::read_file(source_dir() / "README.md"));
    std::map<std::string, doc::Page> pages = read_pages();
    std::vector<Comparison> list;
    std::set<std::string> places;
    for (const doc::Table& table : readme) {
        places.insert(table.place);
        Comparison c{test_name(table.place), table.place, table, {}};
        for (const auto& [file, page] : pages)
            for (const doc::Table& t : page.tables)
                if (t.place == table.place)
                    c.claims.push_back({file, t});
        if (!c.claims.empty() || states_messages_or_statuses(table))
            list.push_back(std::move(c));
    }
    for (const auto& [file, page] : pages)
        for (const doc::Table& t : page.tables)
            if (places.count(t.place) == 0)
                list.push_back(
                    {test_name(file + " " + t.place), t.place, std::nullopt, {{file, t}}});
    if (list.empty())
        list.push_back({"no_tables", "", std::nullopt, {}});
    return list;
}

std::string row_text(const doc::Row& row) {
    std::string text;
    for (const std::string& cell : row)
        text += (text.empty() ? "| " : " | ") + cell;
    return text + " |";
}

// What differs, row by row; empty when the tables are the same.
std::string differences(const doc::Table& readme, const doc::Table& page) {
    std::string out;
    std::size_t rows = std::max(readme.rows.size(), page.rows.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const doc::Row* a = i < readme.rows.size() ? &readme.rows[i] : nullptr;
        const doc::Row* b = i < page.rows.size() ? &page.rows[i] : nullptr;
        if (a != nullptr && b != nullptr && *a == *b)
            continue;
        out += "  row " + std::to_string(i + 1) + (i == 0 ? " (the header)" : "") + "\n";
        out += "    README: " + (a != nullptr ? row_text(*a) : "(none)") + "\n";
        out += "    page:   " + (b != nullptr ? row_text(*b) : "(none)") + "\n";
    }
    return out;
}

// What a failing case prints of its parameter.
void PrintTo(const Comparison& c, std::ostream* out) {
    *out << '"' << c.place << '"';
}

class Table : public testing::TestWithParam<Comparison> {};

TEST_P(Table, InItsPage) {
    const Comparison& c = GetParam();
    if (c.name == "no_tables")
        FAIL() << "no table found in README.md or in man/*.1";
    if (!c.readme) {
        const Claim& claim = c.claims.at(0);
        FAIL() << "man/" << claim.page << ":" << claim.table.line << " takes a table from the "
               << "README under \"" << c.place << "\", but the README has no table there";
    }
    if (c.claims.empty()) {
        FAIL() << "README.md:" << c.readme->line << ": the table under \"" << c.place << "\" ("
               << row_text(c.readme->rows.at(0))
               << ") is in no manual page; put it in its program's page, after a line\n"
               << ".\\\" README: " << c.place;
    }
    ASSERT_GE(c.readme->rows.size(), 2u) << "README.md:" << c.readme->line << ": an empty table";
    for (const Claim& claim : c.claims) {
        std::string diff = differences(*c.readme, claim.table);
        EXPECT_TRUE(diff.empty()) << "README.md:" << c.readme->line << " and man/" << claim.page
                                  << ":" << claim.table.line << " state the table under \""
                                  << c.place << "\" differently:\n"
                                  << diff;
    }
}

INSTANTIATE_TEST_SUITE_P(readme, Table, testing::ValuesIn(comparisons()),
                         [](const testing::TestParamInfo<Comparison>& param) {
                             return param.param.name;
                         });

TEST(ManualPages, ReadWhole) {
    for (const auto& [file, page] : read_pages())
        for (const std::string& error : page.errors)
            ADD_FAILURE() << "man/" << file << ": " << error;
}

// man/NAME.1 is the page, or a link to the page, of each installed program.
TEST(ManualPages, EveryProgramHasAPageThatNamesIt) {
    for (const std::string& program : programs()) {
        fs::path page = source_dir() / "man" / (program + ".1");
        if (!fs::exists(page)) {
            ADD_FAILURE() << program << " is installed, but man/" << program << ".1 is missing";
            continue;
        }
        std::vector<std::string> names = doc::read_page(testsupport::read_file(page)).names;
        EXPECT_NE(std::find(names.begin(), names.end(), program), names.end())
            << "man/" << program << ".1 does not name " << program << " in its NAME section";
    }
}

TEST(ManualPages, EveryPageIsThatOfAnInstalledProgram) {
    std::vector<std::string> installed = programs();
    for (const fs::directory_entry& e : fs::directory_iterator(source_dir() / "man")) {
        if (e.path().extension() != ".1")
            continue;
        std::string program = e.path().stem().string();
        EXPECT_NE(std::find(installed.begin(), installed.end(), program), installed.end())
            << "man/" << e.path().filename().string() << " is the page of no installed program";
        if (e.is_symlink()) {
            EXPECT_TRUE(fs::is_regular_file(e.path()))
                << "man/" << e.path().filename().string() << " links to no page";
        }
    }
}

TEST(ManualPages, HaveTheSectionsAReaderLooksFor) {
    const std::vector<std::string> needed = {"NAME",  "SYNOPSIS", "DESCRIPTION", "EXIT STATUS",
                                             "FILES", "EXAMPLES", "SEE ALSO"};
    std::vector<std::string> installed = programs();
    for (const auto& [file, page] : read_pages()) {
        for (const std::string& section : needed)
            EXPECT_NE(std::find(page.sections.begin(), page.sections.end(), section),
                      page.sections.end())
                << "man/" << file << " has no " << section << " section";
        const std::vector<std::string>& refs = page.see_also;
        EXPECT_NE(std::find(refs.begin(), refs.end(), "iconv(1)"), refs.end())
            << "man/" << file << ": SEE ALSO does not name iconv(1)";
        const std::vector<std::string>& own = page.names;
        bool another = std::any_of(refs.begin(), refs.end(), [&](const std::string& ref) {
            return std::any_of(installed.begin(), installed.end(), [&](const std::string& p) {
                return ref == p + "(1)" && std::find(own.begin(), own.end(), p) == own.end();
            });
        });
        EXPECT_TRUE(another) << "man/" << file << ": SEE ALSO names no other page of the tools";
    }
}

// The two readers on what the pages and the README hold: a cell must read the same from both.
TEST(DocText, MarkdownAndRoffCellsReadAsTheReaderSeesThem) {
    struct Case {
        const char* markdown;
        const char* roff;
        const char* text;
    };
    const Case cases[] = {
        {"`Can't open input file NAME`", "\\fBCan't open input file\\fR \\fINAME\\fR",
         "Can't open input file NAME"},
        {"**a completed compile** (1)", "\\fBa completed compile\\fP (1)",
         "a completed compile (1)"},
        {"`|` and `\\|` and \\| bars", "\\fB|\\fR and \\fB|\\fR and | bars", "| and | and | bars"},
        {"`\\` takes the next byte", "\\fB\\e\\fR takes the next byte", "\\ takes the next byte"},
        {"`./a`, `dir/../a`", "\\&./a, \\f(CWdir/../a\\fR", "./a, dir/../a"},
        {"leads A1 to C8 ×  2 − 1", "leads A1 to C8 \\(mu\n2 \\(mi 1", "leads A1 to C8 × 2 − 1"},
        {"中文 ``a`b``", "\\[u4E2D]\\[u6587] \\f[CR]a`b\\f[]", "中文 a`b"},
        {"`-h` is a file", "\\-h is a file", "-h is a file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(doc::markdown_text(c.markdown), c.text) << c.markdown;
        EXPECT_EQ(doc::roff_text(c.roff, error), c.text) << c.roff;
        EXPECT_EQ(error, "") << c.roff;
    }
    std::string error;
    doc::roff_text("a \\(zz b \\*x", error);
    EXPECT_NE(error.find("\\(zz"), std::string::npos) << "an unknown escape must not pass";
}

TEST(DocText, TablesReadRowByRow) {
    const std::string readme = "# Tool\n"
                               "| a | b |\n|---|---|\n| 1 | 2 |\n"
                               "## Part\n"
                               "```\n| not | a table |\n|---|---|\n```\n"
                               "### Sub\n"
                               "| x | y |\n|:-|-:|\n| `p\\|q` | r |\n\n"
                               "| x | y |\n|---|---|\n| s | t |\n"
                               "## Other\n"
                               "| m |\n|---|\n| n |\n";
    std::vector<doc::Table> tables = doc::readme_tables(readme);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].place, "Tool");
    EXPECT_EQ(tables[0].rows, (std::vector<doc::Row>{{"a", "b"}, {"1", "2"}}));
    EXPECT_EQ(tables[1].place, "Part / Sub");
    EXPECT_EQ(tables[1].line, 11);
    EXPECT_EQ(tables[1].rows, (std::vector<doc::Row>{{"x", "y"}, {"p|q", "r"}}));
    EXPECT_EQ(tables[2].place, "Part / Sub #2");
    EXPECT_EQ(tables[3].place, "Other");

    const std::string page = ".Sh DESCRIPTION\n"
                             ".TS\nl l.\nnot@marked\n.TE\n"
                             ".\\\" README: Part / Sub\n"
                             ".TS\ntab(@);\nlb lb\nl lw(20).\n"
                             "x@y\n_\n"
                             "T{\n\\fBp|q\\fR\nwrapped\nT}@r\n"
                             "one@T{\ntwo\nT}\n"
                             ".TE\n"
                             ".Sh SEE ALSO\n.Xr iconv 1 ,\n.Xr kiros 1\n";
    doc::Page p = doc::read_page(page);
    EXPECT_TRUE(p.errors.empty()) << p.errors.front();
    ASSERT_EQ(p.tables.size(), 1u);
    EXPECT_EQ(p.tables[0].place, "Part / Sub");
    EXPECT_EQ(p.tables[0].rows,
              (std::vector<doc::Row>{{"x", "y"}, {"p|q wrapped", "r"}, {"one", "two"}}));
    EXPECT_EQ(p.sections, (std::vector<std::string>{"DESCRIPTION", "SEE ALSO"}));
    EXPECT_EQ(p.see_also, (std::vector<std::string>{"iconv(1)", "kiros(1)"}));

    doc::Page broken = doc::read_page(".\\\" README: Lost\n.Sh NAME\n"
                                      ".TS\nl.\nT{\n.B x\nT}\n.TE\n"
                                      ".TS\nl.\nT{\nx\n.TE\n");
    EXPECT_EQ(broken.errors.size(), 3u) << "a marker without its table, a request in a block "
                                           "and a block without its end are all reported";
}

} // namespace
