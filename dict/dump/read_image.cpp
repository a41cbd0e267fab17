// Reads a dictionary file: the two headers, then the body the kind of file calls for.
// Fields that say what the file is (mark, version, header sizes) or where things lie
// (sizes, counts, offsets, lengths) must hold exactly what the layout gives them; a field
// that only carries a setting is taken as it stands.
#include "dict/dump/read_image.h"

#include "dict/compiler.h"
#include "dict/dump/shown.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace lexdump {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The headers take 48 and 32 bytes, so the part after them begins at file offset 80. Offsets
// inside the dictionary header count from that header's own start, which is why kFileHeader is
// added when they are turned into file positions.
constexpr std::size_t kFileHeader = sizeof(lex::DICTFILE_HEADER);
constexpr std::size_t kHeaders = kFileHeader + sizeof(lex::DICT_HEADER);
constexpr std::uint8_t kKeyEnd8 = 0xFF;
// 26 rows of 27 columns make 702 cells; column 0 of a row stands for its letter alone.
constexpr std::size_t kCells = std::size_t{lex::kWubiRows} * lex::kWubiCols;

// The attribute has the compiler check each call's arguments against its format string, which a
// plain variadic function would not get.
bool fail(std::string& error, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The result is false in every case, so a check can report and leave in one `return fail(...)`. A
// message longer than 255 characters is cut to fit the buffer.
bool fail(std::string& error, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    error = line;
    return false;
}

// Low byte first: the bytes 34 12 give 0x1234. There is no bounds check here, so the caller must
// have shown that `at + 1` lies inside `b`.
std::uint16_t u16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Each header's length is checked before its bytes are copied, and the kind is settled last. The
// copies take the file's bytes straight into the structures, so their memory layout must match the
// file's exactly.
bool read_headers(Bytes file, Dictionary& d, std::string& error) {
    if (file.size() < kFileHeader)
        return fail(error, "truncated: %zu bytes, less than the 48 of the file header",
                    file.size());
    std::memcpy(&d.fileheader, file.data(), kFileHeader);
    const lex::DICTFILE_HEADER& f = d.fileheader;
    // The mark is four bytes with no terminating zero, so both the comparison and the message give
    // the length 4 explicitly.
    if (std::memcmp(f.dict_id, "KRLX", 4) != 0)
        return fail(error, "not a KIROS dictionary: it begins with \"%s\", not KRLX",
                    shown(std::string_view(f.dict_id, 4)).c_str());
    // The version stands in the header twice, as text and as a number, and both must agree. The
    // cast in the message keeps a negative value from being printed with extra leading F digits.
    if (std::memcmp(f.version_s, "2.30", 4) != 0 || f.version_n != 0x0230)
        return fail(error, "version \"%s\" (%04X), not 2.30",
                    shown(std::string_view(f.version_s, 4)).c_str(),
                    static_cast<std::uint16_t>(f.version_n));
    if (f.struct_size != static_cast<std::int16_t>(kFileHeader))
        return fail(error, "the file header gives its size as %d, not 48", f.struct_size);
    if (file.size() < kHeaders)
        return fail(error, "truncated: %zu bytes, the dictionary header ends at 80", file.size());
    std::memcpy(&d.header, file.data() + kFileHeader, sizeof d.header);
    if (d.header.header_size != lex::kDictHeaderSize)
        return fail(error, "the dictionary header gives its size as %d, not 32",
                    d.header.header_size);
    // The order decides when both flags are set: the direct-table bit wins and the two-letter
    // option is then ignored.
    if (d.header.bit_flags & lex::kDirectTable)
        d.kind = Kind::direct_table;
    else if (d.header.format_options & lex::kTwoLetterLayout)
        d.kind = Kind::two_letter;
    else
        d.kind = Kind::plain;
    return true;
}

// The file must end where the dictionary header says the dictionary ends.
bool check_file_size(Bytes file, std::size_t size, std::string& error) {
    // `size` counts from the dictionary header, so a size of 132 means a file of exactly 48 + 132
    // = 180 bytes. The readers of both indexed layouts call this before they touch the index or
    // the cells.
    std::size_t end = kFileHeader + size;
    if (file.size() < end)
        return fail(error, "truncated: %zu bytes of the %zu its header gives", file.size(), end);
    if (file.size() > end)
        return fail(error, "%zu bytes after the end of the dictionary at %zu", file.size() - end,
                    end);
    return true;
}

// Where the value at `p` ends by its own form, or 0 after a message when its form is
// unknown or it runs past `end`.
std::size_t data_value_end(const Dictionary& d, std::size_t p, std::size_t end,
                           const std::string& what, std::string& error) {
    // The caller guarantees `p < end`, so the first byte can be read at once. A real end is
    // greater than `p` and so never 0, which leaves 0 free to mean failure.
    Bytes b = d.body;
    const std::uint16_t options = d.header.format_options;
    std::size_t need;
    // FB also has bit 7 set, so alone in the record it is a complete seven-bit value of one byte.
    // With at least one more byte after it, it is taken as the mark of a list; data_value_form
    // must draw the same line.
    if ((options & lex::kSevenBitValues) && !(b[p] == lex::kFormList && end - p > 1)) {
        std::size_t q = p;
        while (q < end && !(b[q] & 0x80))
            q++;
        if (q == end)
            return fail(error, "%s: its seven-bit value has no last byte before the next entry",
                        what.c_str());
        return q + 1;
    }
    const std::uint8_t n = b[p];
    if (n <= lex::kFormPlainMax) {
        // One count byte and two bytes for each code: a count of 2 needs 5 bytes.
        need = 1 + 2 * std::size_t{n};
    } else if (n == lex::kFormCompressed) {
        std::size_t q = p + 1;
        while (true) {
            // Tested before each group byte is read; a group that ends exactly at `end` passes the
            // check below and is caught here on the next turn.
            if (q >= end)
                return fail(error, "%s: its compressed value has no end byte FF", what.c_str());
            const std::uint8_t c = b[q++];
            // FF must be tested before bit 7, or the end mark would be taken for a two-byte group.
            if (c == lex::kFormCompressedEnd)
                return q;
            // With bit 7 set, two bytes follow the group byte; otherwise it counts codes of two
            // bytes each. In F9 02 w w x x 83 y y FF, `q` goes from `p + 1` to `p + 6` after the
            // first group and `p + 9` after the second, and the value ends at `p + 10`.
            q += (c & 0x80) ? 2 : 2 * std::size_t{c};
            if (q > end)
                return fail(error, "%s: a group of its compressed value runs past the record",
                            what.c_str());
        }
    } else if (n == lex::kFormReference) {
        need = 3;
    } else if (n == lex::kFormList) {
        // The count byte must be inside the record before it is read. FB 03 then needs 2 + 6 = 8
        // bytes.
        if (end - p < 2)
            return fail(error, "%s: its LB_List value has no count", what.c_str());
        need = 2 + 2 * std::size_t{b[p + 1]};
    } else {
        return fail(error, "%s: its value begins with %02X, which is no value form", what.c_str(),
                    n);
    }
    if (p + need > end)
        return fail(error, "%s: its value needs %zu bytes, the record leaves %zu", what.c_str(),
                    need, end - p);
    return p + need;
}

// Runs after data_value_end has accepted the value, so the last line needs no error case: a first
// byte that is neither plain, compressed nor a reference can only be FB. `len > 1` is the same
// test as `end - p > 1` there.
Form data_value_form(const Dictionary& d, std::size_t p, std::size_t len) {
    const std::uint8_t n = d.body[p];
    if (d.header.format_options & lex::kSevenBitValues)
        return n == lex::kFormList && len > 1 ? Form::list : Form::seven_bit;
    if (n <= lex::kFormPlainMax)
        return Form::plain;
    if (n == lex::kFormCompressed)
        return Form::compressed;
    return n == lex::kFormReference ? Form::reference : Form::list;
}

// One entry record of the data area, from `at` to `end` (where the next one begins).
bool read_record(const Dictionary& d, std::uint16_t at, std::size_t end, Entry& e,
                 std::string& error) {
    Bytes b = d.body;
    const std::string what = "entry at data offset " + std::to_string(at);
    e = Entry{at, {}, kNoChoice, Form::plain, 0, 0, 0, kNoCell};
    std::size_t p = at;
    // With eight-bit keys FF closes the key and is not part of it, so characters from 80 to FE can
    // occur and the key may be empty. Otherwise bit 7 marks the last character: 61 E2 is "ab", and
    // a key has at least one character.
    if (d.header.format_options & lex::kEightBitKeys) {
        while (p < end && b[p] != kKeyEnd8)
            e.key += static_cast<char>(b[p++]);
        if (p == end)
            return fail(error, "%s: its key has no end mark FF before the next entry",
                        what.c_str());
    } else {
        while (p < end && !(b[p] & 0x80))
            e.key += static_cast<char>(b[p++]);
        if (p == end)
            return fail(error, "%s: its key has no last byte before the next entry", what.c_str());
        e.key += static_cast<char>(b[p] & 0x7F);
    }
    // Steps over the FF mark or over the key's last character, whichever the branch above stopped
    // on.
    p++;
    if (d.header.bit_flags & lex::kLastChoiceFlag) {
        if (p == end)
            return fail(error, "%s: no room for its last-choice byte", what.c_str());
        e.choice = b[p++];
    }
    // data_value_end and data_value_form read the byte at `p` unchecked and rely on this test.
    if (p == end)
        return fail(error, "%s: it has no value", what.c_str());
    std::size_t value_end = data_value_end(d, p, end, what, error);
    if (value_end == 0)
        return false;
    // The value must fill the rest of the record. `value_end` never passes `end`, so the
    // difference printed is positive.
    if (value_end != end)
        return fail(error, "%s: %zu bytes between its value and the next entry", what.c_str(),
                    end - value_end);
    // Positions are kept as offsets into the body, not as pointers, so entries stay valid when the
    // dictionary is moved.
    e.value_at = static_cast<std::uint16_t>(p);
    e.value_len = static_cast<std::uint16_t>(end - p);
    e.form = data_value_form(d, p, e.value_len);
    // Both offset bytes are inside the record, since data_value_end asked for three bytes for this
    // form.
    if (e.form == Form::reference)
        e.target = u16(b, p + 1);
    return true;
}

// A reference must point at the first byte of a value that is not itself a reference.
bool check_references(const Dictionary& d, std::string& error) {
    // Records do not overlap and each has a value of at least one byte, so no two pairs share an
    // offset and sorting makes the list searchable by offset.
    std::vector<std::pair<std::uint16_t, Form>> values;
    for (const Entry& e : d.entries)
        values.emplace_back(e.value_at, e.form);
    std::ranges::sort(values);
    for (const Entry& e : d.entries) {
        if (e.form != Form::reference)
            continue;
        // Form::plain is the lowest Form, so the search finds the pair at the target whatever its
        // form is. With a compressed value at 10, target 10 finds it, while target 11 lands on a
        // later value or the end and is refused.
        auto it = std::ranges::lower_bound(values, std::pair{e.target, Form::plain});
        if (it == values.end() || it->first != e.target)
            return fail(error,
                        "entry at data offset %u: its reference points at data offset %u, "
                        "where no value begins",
                        e.at, e.target);
        // Sharing goes one step deep, so following a reference never loops. An entry that refers
        // to itself is refused here too, as its target is a reference.
        if (it->second == Form::reference)
            return fail(error,
                        "entry at data offset %u: its reference points at another reference "
                        "at data offset %u",
                        e.at, e.target);
    }
    return true;
}

// The index must cover the data area exactly: every slot inside it, no two alike, the
// records between them back to back from offset 0.
bool read_records(Dictionary& d, std::string& error) {
    const std::size_t size = d.body.size();
    // Comes first because read_record uses the slots as positions in the body without checking
    // them again.
    for (std::size_t i = 0; i < d.index.size(); i++)
        if (d.index[i] >= size)
            return fail(error,
                        "index slot %zu points at data offset %u, past the %zu bytes of the "
                        "data area",
                        i, d.index[i], size);
    // A copy is sorted, because `d.index` must keep the file's order: entries_in_order takes the
    // entry order from it.
    std::vector<std::uint16_t> starts = d.index;
    std::ranges::sort(starts);
    // An empty index with an empty data area is a valid dictionary without entries. This also
    // protects `starts[0]` below.
    if (starts.empty()) {
        if (size != 0)
            return fail(error, "the data area holds %zu bytes but the index no entry", size);
        return true;
    }
    if (starts[0] != 0)
        return fail(error, "%u bytes at the start of the data area belong to no entry", starts[0]);
    // Equal slots are neighbours after sorting; they would give a record of no bytes.
    for (std::size_t k = 1; k < starts.size(); k++)
        if (starts[k] == starts[k - 1])
            return fail(error, "two index slots point at data offset %u", starts[k]);
    d.entries.resize(starts.size());
    for (std::size_t k = 0; k < starts.size(); k++) {
        // A record has no length of its own and ends where the next one starts. Starts 0, 7 and 12
        // in 20 bytes give records 0 to 7, 7 to 12 and 12 to 20.
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] : size;
        if (!read_record(d, starts[k], end, d.entries[k], error))
            return false;
    }
    // Waits until all records are read, since a reference may point forward to a value later in
    // the data area.
    return check_references(d, error);
}

// The count is checked first, the offsets derived from it next, then the file's length, and only
// then are the index and data read. Each step relies on the ones before it.
bool read_plain(Bytes file, Dictionary& d, std::string& error) {
    const lex::DICT_HEADER& h = d.header;
    if (h.entry_cnt < 0 || static_cast<std::size_t>(h.entry_cnt) > lex::kMaxEntries)
        return fail(error, "entry count %d, outside 0 to 15000", h.entry_cnt);
    const std::size_t count = static_cast<std::size_t>(h.entry_cnt);
    // The index follows the dictionary header with two bytes for each entry: 3 entries put the
    // data at 32 + 6 = 38. At the limit of 15000 entries the result is 30032, which still fits the
    // 16-bit field it is compared with.
    const std::size_t data_start = lex::kDictHeaderSize + 2 * count;
    if (h.data_start != static_cast<std::int16_t>(data_start))
        return fail(error, "data start %d, but an index of %zu entries ends at %zu", h.data_start,
                    count, data_start);
    // Without this the unsigned subtraction below would wrap round to a huge length.
    if (h.nextdict_ptr < h.data_start)
        return fail(error, "dictionary size %d, less than its data start %d", h.nextdict_ptr,
                    h.data_start);
    const std::size_t data_len = static_cast<std::size_t>(h.nextdict_ptr) - data_start;
    if (data_len > lex::kBufSize)
        return fail(error, "data area of %zu bytes, more than the %zu a dictionary holds", data_len,
                    lex::kBufSize);
    if (!check_file_size(file, static_cast<std::size_t>(h.nextdict_ptr), error))
        return false;
    for (std::size_t i = 0; i < count; i++)
        d.index.push_back(u16(file, kHeaders + 2 * i));
    d.body.assign(file.begin() + kFileHeader + data_start, file.end());
    return read_records(d, error);
}

// Records of character, length, 00 and text, then the end mark 00 00 at the end of the
// file. A record for the character 00 would read as the end.
bool read_table(Dictionary& d, std::string& error) {
    using lex::kDtdCharAt, lex::kDtdLengthAt, lex::kDtdZeroAt, lex::kDtdTextAt;
    Bytes b = d.body;
    std::size_t p = 0;
    while (true) {
        // Equality is enough, because the length check further down keeps `p` from passing the end
        // of the body.
        if (p == b.size())
            return fail(error, "the table has no end mark 00 00");
        // The end mark has two bytes and a record at least three, so this case must be told apart
        // before a whole record head is asked for.
        if (b[p + kDtdCharAt] == 0) {
            if (p + lex::kDtdEndSize > b.size())
                return fail(error, "truncated inside the table's end mark");
            if (b[p + 1] != 0)
                return fail(error, "the end mark at table offset %zu is 00 %02X, not 00 00", p,
                            b[p + 1]);
            if (p + lex::kDtdEndSize < b.size())
                return fail(error, "%zu bytes after the table's end mark at table offset %zu",
                            b.size() - p - lex::kDtdEndSize, p);
            // Success is reached only with the end mark as the last two bytes. A table of nothing
            // but 00 00 is valid and has no entries.
            return true;
        }
        if (p + kDtdTextAt > b.size())
            return fail(error, "truncated inside the record at table offset %zu", p);
        if (b[p + kDtdZeroAt] != 0)
            return fail(error, "record at table offset %zu: its third byte is %02X, not 00", p,
                        b[p + kDtdZeroAt]);
        const std::size_t n = b[p + kDtdLengthAt];
        if (p + kDtdTextAt + n > b.size())
            return fail(error,
                        "record at table offset %zu: its text of %zu bytes runs past the end "
                        "of the file",
                        p, n);
        // `value_at` points past the three bytes of the record's head, at the text itself, and
        // `value_len` may be 0 for an empty text.
        d.entries.push_back(Entry{static_cast<std::uint16_t>(p),
                                  std::string(1, static_cast<char>(b[p + kDtdCharAt])), kNoChoice,
                                  Form::text, static_cast<std::uint16_t>(p + kDtdTextAt),
                                  static_cast<std::uint16_t>(n), 0, kNoCell});
        // A record 41 02 00 with two bytes of text moves `p` on by 5.
        p += kDtdTextAt + n;
    }
}

// The name of a cell by its letters: "a" for the key a alone, "ab" for keys a, b, ...
std::string cell_name(std::size_t cell) {
    // Cell 0 is "a"; cell 28 is row 1, column 1 and so "ba", as 0x60 + 1 is the letter a. The last
    // cell, 701, is "zz".
    std::string name(1, static_cast<char>('a' + cell / lex::kWubiCols));
    if (cell % lex::kWubiCols != 0)
        name += static_cast<char>(0x60 + cell % lex::kWubiCols);
    return name;
}

// One entry of a group at `q`: the key tail, the last-choice byte, the value as the copy
// rules lay it out (a plain value, or a seven-bit one).
bool read_stream_entry(Dictionary& d, std::size_t cell, std::size_t& q, std::string& error) {
    // read_group has checked that `q` is inside the stream. `q` is moved past the entry as it is
    // read, so later messages use `e.at` to name where the entry began.
    Bytes s = d.body;
    const std::string name = cell_name(cell);
    // The key starts out as the cell's one or two letters, since the stream holds just what comes
    // after them.
    Entry e{static_cast<std::uint16_t>(q),  name, kNoChoice, Form::plain, 0, 0, 0,
            static_cast<std::int16_t>(cell)};
    // The mark for an empty tail must be tested before the tail loop, which would otherwise take
    // it for key characters.
    if (s[q] == lex::kWubiNoTail) {
        q++;
    } else {
        if (cell % lex::kWubiCols == 0)
            return fail(error,
                        "stream offset %zu: an entry of the one-letter cell \"%s\" has a key "
                        "tail",
                        q, name.c_str());
        // Bit 7 marks the tail's last character: in cell "ab" the tail 63 E4 makes the key "abcd".
        while (q < s.size() && !(s[q] & 0x80))
            e.key += static_cast<char>(s[q++]);
        if (q == s.size())
            return fail(error, "stream offset %u: the key tail runs past the stream", e.at);
        e.key += static_cast<char>(s[q++] & 0x7F);
    }
    if (d.header.bit_flags & lex::kLastChoiceFlag) {
        if (q == s.size())
            return fail(error, "stream offset %u: no room for the last-choice byte", e.at);
        e.choice = s[q++];
    }
    if (q == s.size())
        return fail(error, "stream offset %u: the entry has no value", e.at);
    e.value_at = static_cast<std::uint16_t>(q);
    // Unlike in the data area, FB gets no special treatment here: it has bit 7 set and simply ends
    // a seven-bit value.
    if (d.header.format_options & lex::kSevenBitValues) {
        e.form = Form::seven_bit;
        while (q < s.size() && !(s[q] & 0x80))
            q++;
        if (q == s.size())
            return fail(error, "stream offset %u: its seven-bit value runs past the stream", e.at);
        q++;
    } else {
        const std::uint8_t n = s[q];
        if (n > lex::kFormPlainMax)
            return fail(error,
                        "stream offset %u: its value begins with %02X, a form the two-letter "
                        "layout does not carry",
                        e.at, n);
        // The bound is tested before `q` moves, so `q` never passes the end of the stream; it may
        // equal it, which read_group checks next.
        if (q + 1 + 2 * std::size_t{n} > s.size())
            return fail(error, "stream offset %u: its value of %u codes runs past the stream", e.at,
                        n);
        q += 1 + 2 * std::size_t{n};
    }
    e.value_len = static_cast<std::uint16_t>(q - e.value_at);
    d.entries.push_back(std::move(e));
    return true;
}

// Reads entries until an FF stands where an entry would begin. `q` enters at the group's first
// byte and leaves just after its closing FF, where the next group must start.
bool read_group(Dictionary& d, std::size_t cell, std::size_t& q, std::string& error) {
    const std::size_t before = d.entries.size();
    while (true) {
        if (q >= d.body.size())
            return fail(error, "the group of cell \"%s\" has no closing FF",
                        cell_name(cell).c_str());
        // Looked at only between entries, so an FF inside a tail or value does not close the
        // group.
        if (d.body[q] == lex::kWubiEnd)
            break;
        if (!read_stream_entry(d, cell, q, error))
            return false;
    }
    // A cell without entries must hold 0 instead of pointing at an empty group.
    if (d.entries.size() == before)
        return fail(error, "the group of cell \"%s\" at stream offset %zu holds no entry",
                    cell_name(cell).c_str(), q);
    q++;
    return true;
}

// FF, the group of every cell that is not 0 in table order, each right after the one
// before, FF: every byte of the stream is accounted for.
bool read_stream(Dictionary& d, std::string& error) {
    Bytes s = d.body;
    if (s.empty() || s[0] != lex::kWubiEnd)
        return fail(error, "the two-letter stream does not begin with FF");
    // Offset 0 holds the opening FF, so no group can begin there and 0 is free to mean an empty
    // cell.
    std::size_t q = 1;
    for (std::size_t cell = 0; cell < kCells; cell++) {
        const std::uint16_t at = d.cells[cell];
        if (at == 0)
            continue;
        // If the first group starts at 1 and its closing FF is at 9, the next cell that is not 0
        // must hold 10. This rules out gaps, overlaps and groups out of table order.
        if (at != q)
            return fail(error,
                        "cell \"%s\" points at stream offset %u, where its group would begin "
                        "at %zu",
                        cell_name(cell).c_str(), at, q);
        if (!read_group(d, cell, q, error))
            return false;
    }
    if (q >= s.size())
        return fail(error, "the two-letter stream has no closing FF");
    // With all cells 0, `q` is still 1 and the whole stream is FF FF.
    if (s[q] != lex::kWubiEnd || q + 1 != s.size())
        return fail(error,
                    "stream offset %zu: %zu bytes after the last group, where the stream's "
                    "closing FF belongs",
                    q, s.size() - q);
    // read_two_letter has already refused a negative count, so the cast keeps its value.
    if (d.entries.size() != static_cast<std::size_t>(d.header.entry_cnt))
        return fail(error, "the header counts %d entries, the stream holds %zu", d.header.entry_cnt,
                    d.entries.size());
    return true;
}

// Follows the order of read_plain, but the data start is fixed because the cell table has the same
// size whatever the entry count.
bool read_two_letter(Bytes file, Dictionary& d, std::string& error) {
    const lex::DICT_HEADER& h = d.header;
    if (h.entry_cnt < 0 || static_cast<std::size_t>(h.entry_cnt) > lex::kMaxEntries)
        return fail(error, "entry count %d, outside 0 to 15000", h.entry_cnt);
    if (h.data_start != lex::kWubiDataStart)
        return fail(error, "data start %d, not the %d of the two-letter layout", h.data_start,
                    lex::kWubiDataStart);
    if (h.nextdict_ptr < h.data_start)
        return fail(error, "dictionary size %d, less than its data start %d", h.nextdict_ptr,
                    h.data_start);
    const std::size_t stream_len = static_cast<std::size_t>(h.nextdict_ptr) - lex::kWubiDataStart;
    if (stream_len > lex::kWubiStreamSize)
        return fail(error, "a stream of %zu bytes, more than the %zu of the two-letter layout",
                    stream_len, lex::kWubiStreamSize);
    if (!check_file_size(file, static_cast<std::size_t>(h.nextdict_ptr), error))
        return false;
    // The 702 cells take 1404 bytes from file offset 80; cell 28, for example, is read at 80 + 56
    // = 136.
    for (std::size_t i = 0; i < kCells; i++)
        d.cells.push_back(u16(file, kHeaders + 2 * i));
    d.body.assign(file.begin() + kFileHeader + lex::kWubiDataStart, file.end());
    return read_stream(d, error);
}

// The header's size field covers the header alone here, so check_file_size cannot be used. The
// table's length comes from the file's size, and read_table makes sure that its end mark closes
// the file.
bool read_direct_table(Bytes file, Dictionary& d, std::string& error) {
    const lex::DICT_HEADER& h = d.header;
    if (h.entry_cnt != 0 || h.data_start != lex::kDictHeaderSize ||
        h.nextdict_ptr != lex::kDictHeaderSize)
        return fail(error,
                    "direct-translation table with entry count %d, data start %d and size %d "
                    "(not 0, 32 and 32)",
                    h.entry_cnt, h.data_start, h.nextdict_ptr);
    // read_headers has made sure of at least 80 bytes, so the subtraction cannot wrap.
    if (file.size() - kHeaders > lex::kDtdTableSize)
        return fail(error, "a table of %zu bytes, more than the %zu a table holds",
                    file.size() - kHeaders, lex::kDtdTableSize);
    d.body.assign(file.begin() + kHeaders, file.end());
    return read_table(d, error);
}

} // namespace

// The kind found by read_headers picks one body reader. After a failure `error` holds the message
// and `dict` may be partly filled, so callers must look at `ok` before using it.
ReadResult read_dictionary(std::span<const std::uint8_t> file) {
    ReadResult r;
    if (!read_headers(file, r.dict, r.error))
        return r;
    switch (r.dict.kind) {
    case Kind::plain:
        r.ok = read_plain(file, r.dict, r.error);
        break;
    case Kind::two_letter:
        r.ok = read_two_letter(file, r.dict, r.error);
        break;
    case Kind::direct_table:
        r.ok = read_direct_table(file, r.dict, r.error);
        break;
    }
    return r;
}

} // namespace lexdump
