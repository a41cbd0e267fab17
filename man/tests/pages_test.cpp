// The manual pages against the install list: every installed program has a page that names it,
// every page belongs to one, every page reads whole and has the sections a reader looks for.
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

// The list is one string split at whitespace, so runs of blanks or line breaks between names do no
// harm. A name cannot hold a blank itself, and an empty list gives an empty vector.
std::vector<std::string> programs() {
    std::vector<std::string> names;
    std::istringstream in(KIROS_PROGRAMS);
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
}

// The pages of man/ by file name; a link to another page is not read twice.
std::map<std::string, doc::Page> read_pages() {
    // A directory is iterated in no fixed order; the map sorts by file name, so failures come out
    // in the same order on each run.
    std::map<std::string, doc::Page> pages;
    for (const fs::directory_entry& e : fs::directory_iterator(source_dir() / "man")) {
        // is_symlink asks about the entry itself and not its target, which is what lets links be
        // left out here. The extension is compared with its dot.
        if (e.path().extension() == ".1" && !e.is_symlink())
            pages[e.path().filename().string()] = doc::read_page(testsupport::read_file(e.path()));
    }
    return pages;
}

// ADD_FAILURE does not stop the test, so one run lists the errors of all pages.
TEST(ManualPages, ReadWhole) {
    for (const auto& [file, page] : read_pages())
        for (const std::string& error : page.errors)
            ADD_FAILURE() << "man/" << file << ": " << error;
}

// man/NAME.1 is the page, or a link to the page, of each installed program.
TEST(ManualPages, EveryProgramHasAPageThatNamesIt) {
    for (const std::string& program : programs()) {
        // exists follows links, so a link whose target is gone is reported as a missing page too.
        fs::path page = source_dir() / "man" / (program + ".1");
        if (!fs::exists(page)) {
            ADD_FAILURE() << program << " is installed, but man/" << program << ".1 is missing";
            continue;
        }
        // Reading also follows the link: if b.1 links to a.1, the NAME section of a.1 must list b
        // as well as a.
        std::vector<std::string> names = doc::read_page(testsupport::read_file(page)).names;
        EXPECT_NE(std::find(names.begin(), names.end(), program), names.end())
            << "man/" << program << ".1 does not name " << program << " in its NAME section";
    }
}

// The reverse of the check above. It walks the directory itself instead of calling read_pages,
// because links have to be checked here too: the stem of b.1, b, must be an installed program even
// if b.1 is a link.
TEST(ManualPages, EveryPageIsThatOfAnInstalledProgram) {
    std::vector<std::string> installed = programs();
    for (const fs::directory_entry& e : fs::directory_iterator(source_dir() / "man")) {
        if (e.path().extension() != ".1")
            continue;
        std::string program = e.path().stem().string();
        EXPECT_NE(std::find(installed.begin(), installed.end(), program), installed.end())
            << "man/" << e.path().filename().string() << " is the page of no installed program";
        if (e.is_symlink()) {
            // is_regular_file looks at the target, so a dangling link or a link to a directory
            // fails.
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
        // Titles must match exactly; their order is not checked, and further sections are allowed.
        for (const std::string& section : needed)
            EXPECT_NE(std::find(page.sections.begin(), page.sections.end(), section),
                      page.sections.end())
                << "man/" << file << " has no " << section << " section";
        const std::vector<std::string>& refs = page.see_also;
        EXPECT_NE(std::find(refs.begin(), refs.end(), "iconv(1)"), refs.end())
            << "man/" << file << ": SEE ALSO does not name iconv(1)";
        // A reference to one of the page's own names does not count. If a page names a and b, b(1)
        // in SEE ALSO is not enough, but c(1) is when c is installed.
        const std::vector<std::string>& own = page.names;
        bool another = std::any_of(refs.begin(), refs.end(), [&](const std::string& ref) {
            return std::any_of(installed.begin(), installed.end(), [&](const std::string& p) {
                return ref == p + "(1)" && std::find(own.begin(), own.end(), p) == own.end();
            });
        });
        EXPECT_TRUE(another) << "man/" << file << ": SEE ALSO names no other page of the tools";
    }
}

// A cell of a page as the reader sees it.
TEST(DocText, RoffCellsReadAsTheReaderSeesThem) {
    struct Case {
        const char* roff;
        const char* text;
    };
    // The compiler halves the backslashes, so roff_text gets \fB for the first cell. Font changes
    // in the forms \fB, \f(CW and \f[CR] leave no text, \[u4E2D] gives the character with that
    // code, and a line break inside a cell reads as a space.
    const Case cases[] = {
        {"\\fBCan't open input file\\fR \\fINAME\\fR", "Can't open input file NAME"},
        {"\\fBa completed compile\\fP (1)", "a completed compile (1)"},
        {"\\fB|\\fR and \\fB|\\fR and | bars", "| and | and | bars"},
        {"\\fB\\e\\fR takes the next byte", "\\ takes the next byte"},
        {"\\&./a, \\f(CWdir/../a\\fR", "./a, dir/../a"},
        {"leads A1 to C8 \\(mu\n2 \\(mi 1", "leads A1 to C8 × 2 − 1"},
        {"\\[u4E2D]\\[u6587] \\f[CR]a`b\\f[]", "中文 a`b"},
        {"\\-h is a file", "-h is a file"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that an error from one case cannot show up in the next.
        std::string error;
        EXPECT_EQ(doc::roff_text(c.roff, error), c.text) << c.roff;
        EXPECT_EQ(error, "") << c.roff;
    }
    std::string error;
    doc::roff_text("a \\(zz b \\*x", error);
    EXPECT_NE(error.find("\\(zz"), std::string::npos) << "an unknown escape must not pass";
}

TEST(DocText, TablesReadRowByRowUnderTheirSection) {
    // The second table sets @ as its separator and ends its format at the line with the full stop.
    // The line with _ is a rule and gives no row; T{ to T} is one cell over several lines, first
    // and then last in its row.
    const std::string page = ".Sh DESCRIPTION\n"
                             ".TS\nl l.\nfirst@row\n.TE\n"
                             ".Ss Sub\n"
                             ".TS\ntab(@);\nlb lb\nl lw(20).\n"
                             "x@y\n_\n"
                             "T{\n\\fBp|q\\fR\nwrapped\nT}@r\n"
                             "one@T{\ntwo\nT}\n"
                             ".TE\n"
                             ".Sh SEE ALSO\n.Xr iconv 1 ,\n.Xr kiros 1\n";
    doc::Page p = doc::read_page(page);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(p.errors.empty()) << p.errors.front();
    // ASSERT, since the lines below index both tables.
    ASSERT_EQ(p.tables.size(), 2u);
    EXPECT_EQ(p.tables[0].place, "DESCRIPTION");
    EXPECT_EQ(p.tables[0].line, 2);
    EXPECT_EQ(p.tables[1].place, "DESCRIPTION / Sub");
    EXPECT_EQ(p.tables[1].rows,
              (std::vector<doc::Row>{{"x", "y"}, {"p|q wrapped", "r"}, {"one", "two"}}));
    // The same rows with the escapes kept; the lines of a block are joined by a space here too.
    EXPECT_EQ(p.tables[1].roff_rows,
              (std::vector<doc::Row>{{"x", "y"}, {"\\fBp|q\\fR wrapped", "r"}, {"one", "two"}}));
    EXPECT_EQ(p.sections, (std::vector<std::string>{"DESCRIPTION", "SEE ALSO"}));
    // The comma after the section number in .Xr is not part of the reference.
    EXPECT_EQ(p.see_also, (std::vector<std::string>{"iconv(1)", "kiros(1)"}));

    // One error per table, so reading must go on to the second after the first has failed.
    doc::Page broken = doc::read_page(".Sh NAME\n"
                                      ".TS\nl.\nT{\n.B x\nT}\n.TE\n"
                                      ".TS\nl.\nT{\nx\n.TE\n");
    EXPECT_EQ(broken.errors.size(), 2u)
        << "a request in a block and a block without its end are both reported";
}

TEST(DocText, ListEntriesReadUnderTheirSection) {
    doc::Page lists = doc::read_page(".Sh EXIT STATUS\n"
                                     ".Bl -tag -width Ds -compact\n.It 0\nwritten;\n.It 1\n.El\n"
                                     ".Sh DIAGNOSTICS\n.Ss Store\n"
                                     ".Bl -tag -width Ds\n.It Ql Insufficient Memory.\\&\n"
                                     ".It Ql ERROR: Bad entry: KEY\nwhen\n.El\n");
    EXPECT_TRUE(lists.errors.empty()) << lists.errors.front();
    ASSERT_EQ(lists.items.size(), 4u);
    EXPECT_EQ(lists.items[0].place, "EXIT STATUS");
    // The line is that of .It, after .Sh and .Bl.
    EXPECT_EQ(lists.items[0].line, 3);
    EXPECT_EQ(lists.items[0].text, "0");
    // An entry with nothing below it still counts.
    EXPECT_EQ(lists.items[1].text, "1");
    EXPECT_EQ(lists.items[2].place, "DIAGNOSTICS / Store");
    // The Ql macro and the closing \& drop out, while the full stop stays.
    EXPECT_EQ(lists.items[2].text, "Insufficient Memory.");
    EXPECT_EQ(lists.items[3].text, "ERROR: Bad entry: KEY");
}

} // namespace
