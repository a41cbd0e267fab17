// Fuzz target: the dictionary compiler `lexforge` from source bytes to dictionary file and
// report, compiled in memory, over every format number (dict/).
// Input: the first byte is the format number, put in front of the source as a
// "format_options" line (a later one in the source wins); the rest is the source text.
// Holds: an invalid header, an unsupported run or a dictionary the two-letter layout refuses
// writes no file; a compiled file has both headers as they must be, its counts and sizes agree
// with each other and with the file's size; in the plain layout its index is the store's in
// entry order, its data area is the store byte for byte and is made of whole entry records back
// to back, every reference pointing at a value; in the two-letter layout its table and stream
// are those rebuilt from the store's sorted entries, every entry in its cell; a direct-translation
// table is the records built, whole and in order, ended by 00 00, under headers flagged 80; the
// report counts the file's entries and key characters, its format 00 estimate adds up, and it
// gives the format used and the size of the file written.
#include "fuzz/fuzz_support.h"

#include "dict/compile.h"
#include "dict/compiler.h"
#include "dict/file_layout.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return get16(b, at) | uint32_t{get16(b, at + 2)} << 16;
}

struct Layout {
    uint8_t options = 0;
    bool last_choice = false;
};

// The key at `at` as its characters (seven-bit: bit 7 marks the last byte; eight-bit: ended by
// FF); nullopt when it runs past the data area. `at` moves past the key.
std::optional<std::string> key_at(std::span<const uint8_t> data, size_t& at, const Layout& l) {
    std::string key;
    while (at < data.size()) {
        const uint8_t b = data[at++];
        if ((l.options & lex::kEightBitKeys) != 0) {
            if (b == 0xFF) {
                return key;
            }
            key += static_cast<char>(b);
        } else {
            key += static_cast<char>(b & 0x7F);
            if ((b & 0x80) != 0) {
                return key;
            }
        }
    }
    return std::nullopt;
}

// The key order: byte by byte (seven-bit characters, or unsigned bytes), a prefix first.
bool key_before_or_same(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
               a.begin(), a.end(), b.begin(), b.end(),
               [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); }) ||
           a == b;
}

// Where the value at `at` may end, by its form; empty when no form fits. A reference's target
// goes to `refs`.
std::vector<size_t> value_ends(std::span<const uint8_t> data, size_t at, const Layout& l,
                               std::vector<size_t>& refs) {
    std::vector<size_t> ends;
    if (at >= data.size()) {
        return ends;
    }
    const uint8_t first = data[at];
    const auto codes = [&](size_t from, size_t n) {
        if (from + 2 * n <= data.size()) {
            ends.push_back(from + 2 * n);
        }
    };
    if (first == 0xFB && at + 1 < data.size()) {
        codes(at + 2, data[at + 1]); // LB_List, in every format
    }
    if ((l.options & lex::kSevenBitValues) != 0) {
        for (size_t p = at; p < data.size(); ++p) {
            if ((data[p] & 0x80) != 0) {
                ends.push_back(p + 1);
                break;
            }
        }
        return ends;
    }
    if (first >= 0x01 && first <= 0xF7) {
        codes(at + 1, first);
    } else if (first == 0xFA && at + 3 <= data.size()) {
        refs.push_back(get16(std::vector<uint8_t>(data.begin() + static_cast<long>(at) + 1,
                                                  data.begin() + static_cast<long>(at) + 3),
                             0));
        ends.push_back(at + 3);
    } else if (first == 0xF9) {
        size_t p = at + 1;
        while (p < data.size()) {
            const uint8_t c = data[p++];
            if (c == 0xFF) {
                ends.push_back(p);
                break;
            }
            const size_t bytes = c >= 0x82 ? 2 : c >= 1 && c <= 125 ? 2u * c : SIZE_MAX;
            if (bytes == SIZE_MAX || p + bytes > data.size()) {
                break;
            }
            p += bytes;
        }
    }
    return ends;
}

// Both headers; gives the layout they describe.
Layout check_headers(const lex::Compiler& run, const std::vector<uint8_t>& file) {
    FUZZ_CHECK(file.size() >= 80);
    FUZZ_CHECK(std::memcmp(file.data(), "KRLX2.30\x0A\x0D", 10) == 0);
    FUZZ_CHECK(get16(file, 40) == 0x1A && get16(file, 42) == 0x0230 && get16(file, 44) == 48 &&
               get16(file, 46) == 0);
    FUZZ_CHECK(std::find(file.begin() + 10, file.begin() + 40, 0) != file.begin() + 40);
    FUZZ_CHECK(get32(file, 48) == file.size() - 48);
    FUZZ_CHECK(get16(file, 52) == 32);
    FUZZ_CHECK(get16(file, 54) == run.EPI && run.EPI <= lex::kMaxEntries);
    const Layout l{file[63], (file[61] & lex::kLastChoiceFlag) != 0};
    FUZZ_CHECK(l.options == static_cast<uint8_t>(run.options));
    FUZZ_CHECK((file[61] & 0x8C) == 0 && file[62] == 0);
    FUZZ_CHECK(std::all_of(file.begin() + 72, file.begin() + 80, [](uint8_t b) { return b == 0; }));
    return l;
}

void check_plain_file(const lex::Compiler& run, const std::vector<uint8_t>& file) {
    const Layout l = check_headers(run, file);
    const uint32_t dict_size = get32(file, 48);
    const uint16_t count = get16(file, 54);
    const uint16_t data_start = get16(file, 56);
    FUZZ_CHECK(data_start == 32 + 2 * count);
    FUZZ_CHECK(dict_size == data_start + uint32_t{run.ETI});

    const std::span<const uint8_t> data(file.data() + 48 + data_start, run.ETI);
    FUZZ_CHECK(std::equal(data.begin(), data.end(), run.BUF.begin()));
    std::vector<uint16_t> index(count);
    for (size_t i = 0; i < count; ++i) {
        index[i] = get16(file, 80 + 2 * i);
        FUZZ_CHECK(index[i] == run.EP[i]);
    }
    // Entry order, and the key characters the report counts.
    std::optional<std::string> previous;
    size_t key_chars = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t at = index[i];
        FUZZ_CHECK(at < data.size());
        const std::optional<std::string> key = key_at(data, at, l);
        FUZZ_CHECK(key.has_value());
        key_chars += key->size();
        if (previous) {
            FUZZ_CHECK(key_before_or_same(*previous, *key));
            if (*previous == *key) {
                FUZZ_CHECK(index[i - 1] < index[i]);
            }
        }
        previous = key;
    }
    FUZZ_CHECK(key_chars == static_cast<size_t>(run.lval_count));
    // The data area is whole records back to back: each ends where the next begins.
    std::vector<uint16_t> starts = index;
    std::sort(starts.begin(), starts.end());
    FUZZ_CHECK(std::adjacent_find(starts.begin(), starts.end()) == starts.end());
    FUZZ_CHECK(count == 0 || starts.front() == 0);
    std::vector<size_t> value_starts;
    std::vector<size_t> refs;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t next = i + 1 < starts.size() ? starts[i + 1] : data.size();
        size_t at = starts[i];
        FUZZ_CHECK(key_at(data, at, l).has_value());
        at += l.last_choice ? 1 : 0;
        value_starts.push_back(at);
        const std::vector<size_t> ends = value_ends(data, at, l, refs);
        FUZZ_CHECK(std::find(ends.begin(), ends.end(), next) != ends.end());
    }
    for (const size_t ref : refs) {
        FUZZ_CHECK(std::find(value_starts.begin(), value_starts.end(), ref) != value_starts.end());
        FUZZ_CHECK(data[ref] != 0xFA);
    }
}

// The seven-bit key at `at` of the store, its end mark included.
std::vector<uint8_t> store_key(const lex::Compiler& run, size_t at) {
    std::vector<uint8_t> key;
    while (at < run.ETI) {
        key.push_back(run.BUF[at++]);
        if ((key.back() & 0x80) != 0) {
            break;
        }
    }
    return key;
}

// The two-letter layout, rebuilt from the store's sorted entries as the layout is described:
// a table of 26 by 27 cells, and a stream of groups, one per cell that has entries, each entry
// as its key tail (0x80 for none) and its value (a reference as the value it refers to), each
// group ended by FF, the whole between FF and FF.
void check_two_letter_file(const lex::Compiler& run, const std::vector<uint8_t>& file) {
    const Layout l = check_headers(run, file);
    // An eight-bit key's tail would end in FF, the end of a group.
    FUZZ_CHECK((l.options & lex::kEightBitKeys) == 0 || run.EPI == 0);
    FUZZ_CHECK(get16(file, 56) == 1436);
    FUZZ_CHECK(file.size() >= 1484 + 2);
    const std::span<const uint8_t> buf(run.BUF.data(), run.ETI);
    std::vector<uint8_t> stream{0xFF};
    std::vector<uint16_t> table;
    size_t next = 0;
    for (int row = 0; row < 26; ++row) {
        for (int column = 0; column < 27; ++column) {
            const size_t start = stream.size();
            for (; next < run.EPI; ++next) {
                const uint16_t k = run.EP[next];
                const std::vector<uint8_t> key = store_key(run, k);
                const bool in_cell = column == 0 ? key.size() == 1 && (key[0] & 0x7F) == 'a' + row
                                                 : key.size() >= 2 && key[0] == 'a' + row &&
                                                       (key[1] & 0x7F) == 0x60 + column;
                if (!in_cell) {
                    break;
                }
                if (key.size() <= (column == 0 ? 1u : 2u)) {
                    stream.push_back(0x80);
                } else {
                    stream.insert(stream.end(), key.begin() + 2, key.end());
                }
                size_t p = k + key.size();
                if (l.last_choice) {
                    FUZZ_CHECK(p < buf.size());
                    stream.push_back(buf[p++]);
                }
                FUZZ_CHECK(p < buf.size());
                size_t end = p;
                if ((l.options & lex::kSevenBitValues) != 0) {
                    while (end < buf.size() && (buf[end] & 0x80) == 0) {
                        ++end;
                    }
                    ++end;
                } else {
                    if (buf[p] == 0xFA) {
                        FUZZ_CHECK(p + 2 < buf.size());
                        p = buf[p + 1] | buf[p + 2] << 8;
                        FUZZ_CHECK(p < buf.size());
                        end = p;
                    }
                    FUZZ_CHECK(buf[p] >= 1 && buf[p] <= 0xF7);
                    end = p + 1 + 2 * size_t{buf[p]};
                }
                FUZZ_CHECK(end <= buf.size());
                stream.insert(stream.end(), buf.begin() + static_cast<ptrdiff_t>(p),
                              buf.begin() + static_cast<ptrdiff_t>(end));
            }
            const bool any = stream.size() > start;
            if (any) {
                stream.push_back(0xFF);
            }
            table.push_back(any ? static_cast<uint16_t>(start) : 0);
        }
    }
    stream.push_back(0xFF);
    FUZZ_CHECK(next == run.EPI); // every entry has its cell
    for (size_t i = 0; i < table.size(); ++i) {
        FUZZ_CHECK(get16(file, 80 + 2 * i) == table[i]);
    }
    FUZZ_CHECK(file.size() == 1484 + stream.size());
    FUZZ_CHECK(std::equal(stream.begin(), stream.end(), file.begin() + 1484));
}

// A direct-translation table: the headers of a dictionary without entries, flag 80, then
// records (character, length, 0, text) in source order and 00 00.
void check_direct_file(const lex::Compiler& run, const std::vector<uint8_t>& file) {
    FUZZ_CHECK(file.size() >= 82);
    FUZZ_CHECK(std::memcmp(file.data(), "KRLX2.30\x0A\x0D", 10) == 0);
    FUZZ_CHECK(get32(file, 48) == 32 && get16(file, 52) == 32 && get16(file, 54) == 0 &&
               get16(file, 56) == 32);
    FUZZ_CHECK((file[61] & lex::kDirectTable) != 0);
    FUZZ_CHECK(file.size() - 80 == run.dtd_index);
    FUZZ_CHECK(std::equal(file.begin() + 80, file.end(), run.BUF.begin()));
    size_t p = 80;
    while (file[p] != 0) {
        FUZZ_CHECK(p + 3 <= file.size() && file[p + 2] == 0);
        p += 3 + size_t{file[p + 1]};
        FUZZ_CHECK(p + 2 <= file.size());
    }
    FUZZ_CHECK(p + 2 == file.size() && file[p + 1] == 0);
}

// The number after `label` in the report, or nullopt when the line is not there.
std::optional<long> report_number(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return std::strtol(report.c_str() + at + label.size(), nullptr, 10);
}

void check_report(const lex::Compiler& run, const std::string& report, long file_size) {
    FUZZ_CHECK(report_number(report, "Total entries:") == run.EPI);
    const auto rval = report_number(report, "Total rval chars:");
    const auto lval = report_number(report, "Total lval chars:");
    FUZZ_CHECK(rval && lval && *lval == run.lval_count);
    FUZZ_CHECK(report_number(report, "Size in format 00:") == *rval + *lval + 3L * run.EPI);
    FUZZ_CHECK(report_number(report, "Dictionary saved under format ") == run.options);
    FUZZ_CHECK(report_number(report, "Actual size of file out.dic:") == file_size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const uint8_t format = in.byte();
    const std::span<const uint8_t> text = in.rest();
    std::string source = "format_options = " + std::to_string(format) + "\n";
    source.append(text.begin(), text.end());

    lex::Compiler run;
    const lex::Compiled r = lex::compile_source(run, source, "out.dic");
    const bool two_letter = (run.options & lex::kTwoLetterLayout) != 0;
    if (!r.written) {
        // An invalid header (2), a refused table line or a layout that refuses the
        // dictionary (1): no file, and an ERROR line that says why.
        FUZZ_CHECK(r.status == 1 || r.status == 2);
        FUZZ_CHECK(r.status == 2 || run.direct_transl != 0 || two_letter);
        FUZZ_CHECK(r.err.find("ERROR: ") != std::string::npos &&
                   r.failure.fault != lex::Fault::none);
        FUZZ_CHECK(r.err.find(r.failure.message + "\n") != std::string::npos);
    } else if (run.direct_transl != 0) {
        FUZZ_CHECK(r.status == 0);
        FUZZ_CHECK(r.out.empty());
        check_direct_file(run, r.bytes);
    } else {
        FUZZ_CHECK(r.status == 1);
        if (two_letter) {
            check_two_letter_file(run, r.bytes);
        } else {
            check_plain_file(run, r.bytes);
        }
        check_report(run, r.out, static_cast<long>(r.bytes.size()));
    }
    return 0;
}
