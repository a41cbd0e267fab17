// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// What of a table goes into a dictionary: which entries a format can hold at all (their keys
// and values), which format to take, and, where the entries would pass the format's limits
// (15000 entries, the 65520-byte data area, the 64000-byte two-letter stream), the most
// preferred entries that fit. Sizes are the compiler's own: each value is encoded by the
// compiler's encoder, each record sized as the store and the layout lay it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lexport {

// One (code, text) pair of a table, its text already in double-byte codes.
struct Candidate {
    std::string key;
    std::string codes;   // two bytes a character
    bool phrase = false; // more than one character
    double weight = 0;
    std::uint32_t order = 0; // place in the table
};

enum class Verdict : std::uint8_t {
    kept,
    charset, // the format's value form cannot hold the codes
    key,     // the format cannot hold the key, or a key field cannot carry it
    space,   // past the format's limits, or too long for one entry
};

struct Fit {
    int format = 0;
    std::vector<Verdict> verdicts; // one for each candidate
    std::size_t kept = 0;
    std::size_t data_bytes = 0;   // the data area the kept entries fill
    std::size_t stream_bytes = 0; // two-letter formats: the stream they fill
};

// The formats lexport writes, 00 to 04.
inline constexpr int kMaxFormat = 4;

// Whether format `format` can hold the key: seven-bit printable characters that a key
// field carries (escaped where needed, in at most 39 bytes), not beginning with a slash;
// in the two-letter formats, a lower-case letter alone or followed by another.
bool key_fits(const std::string& key, int format);

// The entries of `candidates` that format `format` keeps.
Fit fit_format(const std::vector<Candidate>& candidates, int format);

// The first of the formats 01 and 00 that keeps every entry format 00 can hold; where
// neither does, the one that keeps more (01 when they keep as many). Format 01 is tried only
// when it can hold every key format 00 can.
Fit fit_best(const std::vector<Candidate>& candidates);

// What decides the order of preference when space runs short.
struct Preference {
    bool phrase;
    double weight;
    std::size_t key_len;
    std::uint32_t order;
};

Preference preference_of(const Candidate& c);

// Whether `a` comes first: single characters before phrases, then by weight, then by
// shorter code, then by place in the table.
bool preferred(const Preference& a, const Preference& b);

} // namespace lexport
