// The tables that the README (Markdown) and the manual pages (mdoc with tbl) state, read into
// rows of plain-text cells so that the two can be compared, and what else the page tests read
// of a page: the names it documents, its sections and its cross references.
#pragma once

#include <string>
#include <vector>

namespace doc {

using Row = std::vector<std::string>;

struct Table {
    // In the README: the headings above the table from level 2 down, joined by " / " (the
    // level-1 heading where there is none), " #2" added for a second table under the same
    // headings. In a page: the place its `.\" README: PLACE` line names.
    std::string place;
    int line = 0;          // 1-based line of the table's first row (README) or of `.TS` (page)
    std::vector<Row> rows; // the header row first; rules are left out
};

// Every table of a Markdown text, code blocks skipped.
std::vector<Table> readme_tables(const std::string& text);

// A Markdown cell as the reader sees it: code spans, bold and backslash escapes resolved,
// white space collapsed.
std::string markdown_text(const std::string& cell);

struct Page {
    std::vector<Table> tables;         // the tables that a `.\" README: PLACE` line names
    std::vector<std::string> names;    // the `.Nm` names of the NAME section
    std::vector<std::string> sections; // the `.Sh` titles in order
    std::vector<std::string> see_also; // the `.Xr` references of SEE ALSO, as "name(1)"
    std::vector<std::string> errors;   // what could not be read, with its line
};

Page read_page(const std::string& text);

// A line of roff text as the reader sees it: font changes dropped, the escapes the pages use
// turned into their characters, white space collapsed. An escape it does not know is named in
// `error` (the first one) and left out.
std::string roff_text(const std::string& text, std::string& error);

} // namespace doc
