// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// Reads a .cin table: the name, and the lines of the chardef block.
#include "dict/port/read_tables.h"

namespace lexport {

// Takes a trimmed line that begins with `%`. Inside a block only that block's own end is accepted:
// `%keyname end` within a chardef block is reported and the block stays open.
void CinReader::keyword_line(std::string_view line, std::uint32_t number, Table& t) {
    const Fields f = blank_fields(line);
    const std::string_view word = f.field[0];
    const std::string_view arg = f.field[1];
    // The count must be exactly 2, so a further word after `begin` or `end` makes the line
    // neither.
    const bool begin = arg == "begin" && f.count == 2;
    const bool end = arg == "end" && f.count == 2;
    if (block_ != Block::none) {
        const bool closes = end && word == (block_ == Block::chardef ? "%chardef" : "%keyname");
        if (!closes)
            bad_line(t, number, "a %keyword line inside a block other than its end");
        else
            block_ = Block::none;
        return;
    }
    if (word == "%chardef" || word == "%keyname") {
        // Also catches a `%chardef end` when no block is open.
        if (!begin)
            bad_line(t, number, std::string(word) + " without begin");
        else
            block_ = word == "%chardef" ? Block::chardef : Block::keyname;
    } else if (word == "%ename" && f.count > 1) {
        // Only the first word after `%ename` is taken. Other keywords outside a block are passed
        // over without a report.
        t.name = arg;
    }
}

void CinReader::line(std::string_view line, std::uint32_t number, Table& t) {
    const std::string_view l = trimmed(line);
    if (l.empty() || l[0] == '#')
        return;
    if (l[0] == '%') {
        keyword_line(l, number, t);
        return;
    }
    const Fields fields = blank_fields(l);
    switch (block_) {
    case Block::none:
        bad_line(t, number, "not a %keyword line, a comment or a line of a block");
        return;
    // Key names are checked for form but not stored.
    case Block::keyname:
        if (fields.count != 2)
            bad_line(t, number, "not a line of key and name");
        return;
    case Block::chardef:
        // Entries get weight 0, so the candidates of one key keep the order of their lines.
        if (fields.count != 2)
            bad_line(t, number, "not a line of key and text");
        else
            t.entries.push_back(
                {std::string(fields.field[0]), std::string(fields.field[1]), 0, number});
        return;
    }
}

// An open block is reported at the last line; the entries already read from it stay in the table.
void CinReader::end(std::uint32_t last, Table& t) {
    if (block_ == Block::chardef)
        bad_line(t, last, "%chardef begin has no %chardef end");
    else if (block_ == Block::keyname)
        bad_line(t, last, "%keyname begin has no %keyname end");
}

} // namespace lexport
