// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// Fitting a table's entries into a format: each entry's key and value checked, then the
// entries taken in the order of preference while the store and the layout have room.
#include "dict/port/fit.h"

#include "dict/dump/source_writer.h"
#include "dict/stages.h"

#include <algorithm>

namespace lexport {

namespace {

bool lower_letter(char c) {
    return c >= 'a' && c <= 'z';
}

// The two-letter cell of a key that fits the layout: row by first letter, column 0 for a
// key of one letter, else by the second letter.
std::size_t cell_of(const std::string& key) {
    const std::size_t column = key.size() == 1 ? 0 : static_cast<std::size_t>(key[1] - 'a' + 1);
    return static_cast<std::size_t>(key[0] - 'a') * lex::kWubiCols + column;
}

// What one entry takes: its record in the store, its part of a two-letter stream.
struct Size {
    Verdict verdict = Verdict::kept;
    std::size_t record = 0;
    std::size_t in_stream = 0;
};

// Encodes the codes as an entry line's value with the compiler's encoder, and sizes the entry
// as the store and the two-letter layout lay it out.
Size size_of(const Candidate& cand, int format) {
    if (!key_fits(cand.key, format))
        return {Verdict::key};
    // The line "key = codes" must fit a source line.
    if (lexdump::key_field(cand.key).size() + 3 + cand.codes.size() > lex::kLineSize - 1)
        return {Verdict::space};
    const auto f = static_cast<std::uint16_t>(format);
    const lex::EncodedValue v = lex::encode_value(cand.codes, false, f);
    if (v.fault == lex::ValueFault::too_long)
        return {Verdict::space};
    // The seven-bit form restores bit 7 on every byte: a byte below 0x80 (a Big5 trail
    // byte) would come back changed.
    if (v.fault != lex::ValueFault::none || ((format & lex::kSevenBitValues) && v.low != 0))
        return {Verdict::charset};
    const lex::EntrySize size = lex::entry_size(cand.key.size(), v.size, f, false);
    return {Verdict::kept, size.record, size.in_stream};
}

// What fitting into a format starts from: each candidate's size and verdict before the
// limits, and the candidates the format can hold, most preferred first.
struct Measured {
    std::vector<Size> sizes;
    std::vector<std::size_t> ranked;
};

Measured measure(const std::vector<Candidate>& candidates, int format) {
    Measured m;
    m.sizes.resize(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); i++)
        m.sizes[i] = size_of(candidates[i], format);
    // Sorted on a copy of what decides, which is quicker to reach than the candidates.
    std::vector<std::pair<Preference, std::size_t>> ranks;
    for (std::size_t i = 0; i < candidates.size(); i++)
        if (m.sizes[i].verdict == Verdict::kept)
            ranks.emplace_back(preference_of(candidates[i]), i);
    std::ranges::sort(ranks,
                      [](const auto& a, const auto& b) { return preferred(a.first, b.first); });
    m.ranked.reserve(ranks.size());
    for (const auto& rank : ranks)
        m.ranked.push_back(rank.second);
    return m;
}

// The entries format `format` keeps, taken in the order of preference while there is room.
Fit take(const std::vector<Candidate>& candidates, const Measured& m, int format) {
    Fit fit;
    fit.format = format;
    fit.verdicts.resize(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); i++)
        fit.verdicts[i] = m.sizes[i].verdict;
    const bool two_letter = format & lex::kTwoLetterLayout;
    std::vector<bool> cell_used(lex::kWubiRows * lex::kWubiCols);
    // The stream opens and closes with an end byte.
    fit.stream_bytes = two_letter ? 2 : 0;
    for (const std::size_t i : m.ranked) {
        const Size& s = m.sizes[i];
        bool fits = fit.kept < lex::kMaxEntries && fit.data_bytes + s.record <= lex::kBufSize;
        std::size_t stream = 0;
        if (two_letter) {
            const std::size_t cell = cell_of(candidates[i].key);
            // A cell's group ends with an end byte.
            stream = s.in_stream + (cell_used[cell] ? 0 : 1);
            fits = fits && fit.stream_bytes + stream <= lex::kWubiStreamSize;
            if (fits)
                cell_used[cell] = true;
        }
        if (!fits) {
            fit.verdicts[i] = Verdict::space;
            continue;
        }
        fit.kept++;
        fit.data_bytes += s.record;
        fit.stream_bytes += stream;
    }
    return fit;
}

} // namespace

bool key_fits(const std::string& key, int format) {
    if (key.empty() || key[0] == '/')
        return false;
    for (char c : key)
        if (c < 0x21 || c > 0x7E)
            return false;
    if (lexdump::key_field(key).size() > lex::kKeySize - 1)
        return false;
    if (format & lex::kTwoLetterLayout)
        return lower_letter(key[0]) && (key.size() == 1 || lower_letter(key[1]));
    return true;
}

Preference preference_of(const Candidate& c) {
    return {c.phrase, c.weight, c.key.size(), c.order};
}

bool preferred(const Preference& a, const Preference& b) {
    if (a.phrase != b.phrase)
        return !a.phrase;
    if (a.weight != b.weight)
        return a.weight > b.weight;
    if (a.key_len != b.key_len)
        return a.key_len < b.key_len;
    return a.order < b.order;
}

Fit fit_format(const std::vector<Candidate>& candidates, int format) {
    return take(candidates, measure(candidates, format), format);
}

Fit fit_best(const std::vector<Candidate>& candidates) {
    const Measured m = measure(candidates, 0);
    Fit plain = take(candidates, m, 0);
    // Format 01 only where it loses no key format 00 keeps.
    for (std::size_t i = 0; i < candidates.size(); i++)
        if (plain.verdicts[i] != Verdict::key && !key_fits(candidates[i].key, 1))
            return plain;
    // The two formats take the same keys and values (01 lays a value out as 00 does), so
    // format 00's sizes and order of preference serve 01 too, and the one that keeps every
    // entry format 00 can hold is the one that keeps more; 01 first.
    Fit two_letter = take(candidates, m, 1);
    return two_letter.kept >= plain.kept ? two_letter : plain;
}

} // namespace lexport
