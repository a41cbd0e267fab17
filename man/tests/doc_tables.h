// What the page tests read of a manual page (mdoc with tbl): its tables, as rows of plain-text
// cells under the section they sit in, the entries of its lists, the names it documents, its
// sections and its cross references.
#pragma once

#include <string>
#include <vector>

namespace doc {

using Row = std::vector<std::string>;

struct Table {
    // The section the table sits in, and its subsection after " / " where it has one
    // ("DIAGNOSTICS", "DESCRIPTION / Command line").
    std::string place;
    int line = 0;          // 1-based line of its `.TS`
    std::vector<Row> rows; // the header row first; rules are left out
    // The same cells as the page writes them, fonts and escapes kept (a text block's lines
    // joined by blanks).
    std::vector<Row> roff_rows;
};

// An entry of a list (`.It`): its line's words as text, a leading macro that only sets how
// they look (`Ql`, `Li`, `Sy` ...) left out. `.It Ql ERROR: Empty rvalue` is "ERROR: Empty
// rvalue", `.It 1` is "1".
struct Item {
    std::string place; // as a table's
    int line = 0;      // 1-based line of the `.It`
    std::string text;
};

struct Page {
    std::vector<Table> tables;         // every table, in page order
    std::vector<Item> items;           // every list entry, in page order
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
