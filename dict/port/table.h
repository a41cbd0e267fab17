// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// The tables lexport reads: Rime's *.dict.yaml, the text form of fcitx5's table dictionaries
// (what `libime_tabledict -d` writes) and the .cin tables of the xcin/gcin family, all UTF-8.
// A reader turns a table into its (code, text) pairs in file order, with the line each came
// from, and says which lines it could not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexport {

enum class TableKind : std::uint8_t { rime, fcitx, cin };

struct TableEntry {
    std::string code;   // the key a user types
    std::string text;   // the candidate it gives, UTF-8
    double weight = 0;  // rime's weight column, 0 where there is none
    std::uint32_t line; // 1-based
};

struct BadLine {
    std::uint32_t line;
    std::string what;
};

// Lines that could not be read: the first ones are kept with what is wrong, the rest only
// counted, so that a table of nothing but bad lines takes no more memory than its text.
inline constexpr std::size_t kBadLinesKept = 20;

struct Table {
    std::string name;       // rime's `name:`, cin's `%ename`; empty when the table has none
    bool by_weight = false; // rime: candidates of a code by descending weight, else file order
    std::vector<TableEntry> entries; // in file order
    // fcitx lines that give no candidate of the table's own codes: pinyin, key prompts and
    // the phrase-building characters.
    std::size_t left_out = 0;
    std::vector<BadLine> bad;  // the first kBadLinesKept lines that could not be read
    std::size_t bad_count = 0; // every line that could not be read
};

// Reads `text`, the whole table. Every line is checked for UTF-8 first; a line that is not,
// or that has not the shape its place in the table asks for, is counted in `bad_count` (and
// kept in `bad` while there are fewer than kBadLinesKept), and the reading goes on with the
// next line. A line is split only as far as it takes to read it or to refuse it.
Table read_table(TableKind kind, std::string_view text);

// "rime", "fcitx", "cin".
const char* kind_name(TableKind kind);

} // namespace lexport
