// A dictionary file read back into memory: its headers, its body (data area, two-letter
// stream or translation table) and every entry found in it, all checked against the file
// layout before anything else looks at them.
#pragma once

#include "dict/file_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lexdump {

// The three kinds of file the compiler writes.
enum class Kind : std::uint8_t {
    plain,        // headers, index, data area
    two_letter,   // headers, the 26 by 27 cell table, the two-letter stream
    direct_table, // headers, the direct-translation records
};

// How an entry's value is stored, told by its first byte and the format number.
enum class Form : std::uint8_t {
    plain,      // n, then n codes
    compressed, // F9, groups, FF
    reference,  // FA and the offset of the value it shares
    list,       // FB, n, then n codes (LB_List)
    seven_bit,  // every byte AND 7F, bit 7 set on the last
    text,       // a direct-translation record's replacement text, its length before it
};

inline constexpr std::int16_t kNoChoice = -1;
inline constexpr std::int16_t kNoCell = -1;

struct Entry {
    std::uint16_t at;    // where the record begins in the body
    std::string key;     // the key's characters; a direct-translation character
    std::int16_t choice; // the last-choice byte, or kNoChoice
    Form form;
    std::uint16_t value_at;  // where the value's first byte lies in the body
    std::uint16_t value_len; // the value's bytes, its form's marks included
    std::uint16_t target;    // a reference: the body offset of the value it shares
    std::int16_t cell;       // two-letter layout: row × 27 + column, else kNoCell
};

struct Dictionary {
    Kind kind = Kind::plain;
    lex::DICTFILE_HEADER fileheader{};
    lex::DICT_HEADER header{};
    std::vector<std::uint8_t> body;
    std::vector<std::uint16_t> index; // plain layout: the index as the file holds it
    std::vector<std::uint16_t> cells; // two-letter layout: the cells, row by row
    // Plain layout: in data-area order (the order of the source lines). Two-letter
    // layout: in stream order. Direct-translation table: in table order.
    std::vector<Entry> entries;
};

} // namespace lexdump
