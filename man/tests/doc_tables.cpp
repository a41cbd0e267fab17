// Reads the manual pages' tbl tables into plain-text rows, their lists into entries, and the rest
// the page tests read.
#include "man/tests/doc_tables.h"

#include "tests/support/text_lines.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <string_view>

namespace doc {

namespace {

// Turns the source of a manual page into plain data: section titles, names, references, list
// entries and tables. read_page walks the lines once, keeping the current section and subsection,
// and hands the lines between .TS and .TE to a TableReader. Entries and table cells go through
// roff_text, which replaces escapes by the characters they show. Problems are not thrown but
// gathered in the page's error list with their line numbers, so reading goes on after one.
bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string trim(std::string_view s) {
    std::size_t from = s.find_first_not_of(" \t");
    // Text of blanks alone has no first character to cut from, so it gives an empty string.
    if (from == std::string_view::npos)
        return {};
    std::size_t to = s.find_last_not_of(" \t");
    return std::string(s.substr(from, to - from + 1));
}

std::string collapse_blanks(const std::string& s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n') {
            blank = true;
            continue;
        }
        // A run of blanks is written only when another character follows it and something stands
        // before it. So \"  a \\t b \" becomes \"a b\", with nothing at either end.
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// ---- roff

void put_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes, for example 0xE9: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give
        // 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes, for example 0x2014: the top four bits give 0xE2, the middle six 0x80 and
        // the low six 0x94.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The named characters the pages use.
bool named_character(const std::string& name, std::string& out) {
    static const std::map<std::string, std::string> names = {
        {"aq", "'"}, {"dq", "\""}, {"ti", "~"}, {"ha", "^"}, {"ga", "`"}, {"rs", "\\"}, {"en", "–"},
        {"em", "—"}, {"mi", "−"},  {"mu", "×"}, {"<=", "≤"}, {">=", "≥"}, {"->", "→"},  {"<-", "←"},
        {"lq", "“"}, {"rq", "”"},  {"oq", "‘"}, {"cq", "’"}, {"bu", "•"}, {"de", "°"},
    };
    if (auto it = names.find(name); it != names.end()) {
        out += it->second;
        return true;
    }
    // The letter u and at least four upper-case hex digits name a code point, as in u2014.
    // Lower-case digits are not accepted, and the caller reports the name as unknown.
    if (name.size() >= 5 && name[0] == 'u' &&
        name.find_first_not_of("0123456789ABCDEF", 1) == std::string::npos) {
        put_utf8(out, static_cast<std::uint32_t>(std::stoul(name.substr(1), nullptr, 16)));
        return true;
    }
    return false;
}

// The tbl options line sets the cell separator with tab(X); a tab is the default.
char tbl_separator(const std::string& options) {
    std::size_t at = options.find("tab(");
    // The separator stands right after the four characters of \"tab(\", so \"tab(|);\" gives '|'.
    // The length check covers an options line that breaks off there.
    return at != std::string::npos && at + 4 < options.size() ? options[at + 4] : '\t';
}

// Holds what must last from one table line to the next: the row being built, and the text block if
// one is open. A row may span several lines, so it is added to the table only by end_row.
struct TableReader {
    explicit TableReader(std::vector<std::string>& errors_to) : errors(errors_to) {}

    char tab = '\t';
    Table table;
    Row row;
    // The same cells as row but with their escapes kept; cell() adds to both, so the indexes
    // match.
    Row roff_row;
    bool in_block = false; // inside T{ ... T}
    std::string block;
    std::vector<std::string>& errors;
    int line_no = 0;

    void fail(const std::string& what) {
        errors.push_back("line " + std::to_string(line_no) + ": " + what);
    }

    void cell(const std::string& text) {
        std::string error;
        row.push_back(roff_text(text, error));
        roff_row.push_back(text);
        if (!error.empty())
            fail(error);
    }

    void end_row() {
        table.rows.push_back(std::move(row));
        table.roff_rows.push_back(std::move(roff_row));
        row.clear();
        roff_row.clear();
    }

    // The cells of a row's text, the last one possibly opening a text block.
    void cells(const std::string& text) {
        std::size_t from = 0;
        for (;;) {
            std::size_t to = text.find(tab, from);
            std::string piece = text.substr(from, to == std::string::npos ? to : to - from);
            if (to == std::string::npos) {
                // Only the last piece of a line can open a block. The row is left unfinished, and
                // data_line goes on with it after T}. With '|' as separator, the lines \"a|T{\",
                // \"some text\" and \"T}|b\" give one row of three cells.
                if (piece == "T{") {
                    in_block = true;
                    block.clear();
                    return;
                }
                cell(piece);
                end_row();
                return;
            }
            cell(piece);
            from = to + 1;
        }
    }

    void data_line(const std::string& line) {
        if (in_block) {
            if (!starts_with(line, "T}")) {
                // The request is reported, but its line still goes into the block, so the cell
                // shows where it came from.
                if (starts_with(line, ".") || starts_with(line, "'"))
                    fail("a request inside a text block: " + line);
                // Each line is joined with a blank before it; trim takes off the first one when
                // the block closes.
                block += ' ';
                block += line;
                return;
            }
            in_block = false;
            cell(trim(block));
            std::string rest = line.substr(2);
            // A bare T} ends the row. A separator after it means more cells follow, and these may
            // open another block.
            if (rest.empty()) {
                end_row();
            } else if (rest[0] == tab) {
                cells(rest.substr(1));
            } else {
                fail("text after T}: " + line);
            }
            return;
        }
        // A line with a single _ or = draws a rule across the table and holds no cells.
        if (line == "_" || line == "=")
            return;
        // A comment also starts with a dot, so it has to be recognised before the test for
        // requests.
        if (starts_with(line, ".\\\""))
            return;
        if (starts_with(line, ".") || starts_with(line, "'")) {
            fail("a request inside a table: " + line);
            return;
        }
        cells(line);
    }
};

// The mdoc macros that only set how the words after them look.
bool look_macro(const std::string& word) {
    static const char* const macros[] = {"Ql", "Li", "Sy", "Em", "Cm", "Ar", "Pa",
                                         "Ev", "Fl", "Ic", "Dv", "Er", "Va", "Nm"};
    for (const char* m : macros)
        if (word == m)
            return true;
    return false;
}

} // namespace

std::string roff_text(const std::string& text, std::string& error) {
    std::string out;
    auto unknown = [&](const std::string& escape) {
        // Only the first unknown escape is kept; the text after it is still converted.
        if (error.empty())
            error = "an escape the page tests do not know: " + escape;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) {
            unknown("\\ at the end of a line");
            break;
        }
        // Moves on to the character after the backslash. Each case leaves i on the last character
        // of its escape, and the loop steps past it.
        char e = text[++i];
        switch (e) {
        case 'f': // a font: \fB, \f(CW, \f[CR]
            // Font changes leave nothing in the text. For \\f(CW, i goes from the f to the W; for
            // \\f[CR] to the closing bracket; for \\fB to the B.
            if (i + 1 < text.size() && text[i + 1] == '(')
                i += 3;
            else if (i + 1 < text.size() && text[i + 1] == '[')
                i = text.find(']', i);
            else
                ++i;
            // A missing bracket makes find return npos, which must be caught before the loop adds
            // one and starts again at 0.
            if (i == std::string::npos || i >= text.size()) {
                unknown("an unfinished \\f");
                return collapse_blanks(out);
            }
            break;
        case '-':
            out += '-';
            break;
        case 'e':
        case '\\':
            out += '\\';
            break;
        case '&':
        case '|':
        case '^':
            // These escapes take up no room or only a sliver of space, so they add nothing.
            break;
        case ' ':
        case '~':
            out += ' ';
            break;
        case '"': // a comment to the end of the line
            return collapse_blanks(out);
        case '(': {
            std::string name = text.substr(i + 1, 2);
            if (!named_character(name, out))
                unknown("\\(" + name);
            i += 2;
            break;
        }
        case '[': {
            std::size_t end = text.find(']', i);
            std::string name = text.substr(i + 1, end == std::string::npos ? end : end - i - 1);
            if (end == std::string::npos || !named_character(name, out))
                unknown("\\[" + name + "]");
            // With no closing bracket the rest of the text has been taken as the name, so the loop
            // is made to end.
            i = end == std::string::npos ? text.size() : end;
            break;
        }
        default:
            unknown(std::string("\\") + e);
        }
    }
    return collapse_blanks(out);
}

Page read_page(const std::string& text) {
    Page page;
    std::vector<std::string> lines = testsupport::lines_of(text);
    std::string section;
    std::string subsection;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int line_no = static_cast<int>(i) + 1;
        auto words = [&line] {
            std::vector<std::string> w;
            std::istringstream in(line);
            for (std::string word; in >> word;)
                w.push_back(word);
            return w;
        };
        auto title = [&line] {
            // \".Sh \" and \".Ss \" are both four characters long. Quotes around the whole title
            // are dropped.
            std::string t = trim(line.substr(4));
            if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
                t = t.substr(1, t.size() - 2);
            return t;
        };
        if (starts_with(line, ".Sh ")) {
            section = title();
            // A new section ends the subsection; otherwise later entries would be filed under a
            // heading of the section before.
            subsection.clear();
            page.sections.push_back(section);
        } else if (starts_with(line, ".Ss ")) {
            subsection = title();
        } else if (starts_with(line, ".Nm ") && section == "NAME") {
            if (std::vector<std::string> w = words(); w.size() >= 2)
                page.names.push_back(w[1]);
        } else if (starts_with(line, ".Xr ") && section == "SEE ALSO") {
            std::vector<std::string> w = words();
            if (w.size() >= 3)
                page.see_also.push_back(w[1] + "(" + w[2] + ")");
        } else if (starts_with(line, ".It ") || line == ".It") {
            // Cuts three characters, not four, so that a bare \".It\" works too and gives an empty
            // entry.
            std::string rest = trim(line.substr(3));
            // One leading macro that only sets the look is dropped, so \".It Ar file\" gives
            // \"file\". Further macros on the line stay in the text.
            if (std::size_t blank = rest.find(' '); look_macro(rest.substr(0, blank)))
                rest = blank == std::string::npos ? "" : trim(rest.substr(blank));
            std::string error;
            Item item{subsection.empty() ? section : section + " / " + subsection, line_no,
                      roff_text(rest, error)};
            if (!error.empty())
                page.errors.push_back("line " + std::to_string(line_no) + ": " + error);
            page.items.push_back(std::move(item));
        } else if (line == ".TS") {
            // The reader writes straight into the page's error list, so table errors stand in line
            // order with the others.
            TableReader reader(page.errors);
            reader.table.place = subsection.empty() ? section : section + " / " + subsection;
            reader.table.line = line_no;
            std::size_t at = i + 1;
            // The options line may be missing; it is known by its closing semicolon. Without one
            // the separator stays a tab.
            if (at < lines.size() && !lines[at].empty() && lines[at].back() == ';')
                reader.tab = tbl_separator(lines[at++]);
            while (at < lines.size() && (lines[at].empty() || lines[at].back() != '.'))
                ++at; // the format lines, the last one ending with a full stop
            // The first step passes the format line that ended the loop above, so data starts on
            // the line after it.
            for (++at; at < lines.size() && lines[at] != ".TE"; ++at) {
                reader.line_no = static_cast<int>(at) + 1;
                reader.data_line(lines[at]);
            }
            // This also holds when no format line ended with a full stop, since at is then already
            // past the end.
            if (at >= lines.size())
                page.errors.push_back("line " + std::to_string(line_no) + ": no .TE");
            if (reader.in_block)
                page.errors.push_back("line " + std::to_string(line_no) + ": no T} in the table");
            page.tables.push_back(std::move(reader.table));
            // Goes on from .TE, so that lines of the table are not read again as lines of the
            // page.
            i = at;
        }
    }
    return page;
}

} // namespace doc
