// Writes a dictionary back as source text. What decides every byte of a compiled file:
//   file header        fixed, with this compiler's notice
//   dictionary header  the header keywords; sizes and counts follow from the entries
//   data area          the entry lines in source order: keys (alternatives of one line
//                      share its first value through reference records), the value form
//                      the format number selects, the last-choice numbers
//   index              the entry order, which follows from the data area
// The writer checks each of these and says which one a source cannot give.
#include "dict/dump/source_writer.h"

#include "dict/dump/shown.h"
#include "dict/dump/value_codes.h"
#include "dict/stages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace lexdump {

namespace {

constexpr std::size_t kMaxKeyField = lex::kKeySize - 1; // bytes of a key field
constexpr std::size_t kMaxLine = lex::kLineSize - 1;    // characters of a line before its end
// Counted but never stored: an odd last byte of a value field tips the compiler's size
// estimate towards the compressed form without changing the codes.
constexpr char kOddByte = '~';

struct Writing {
    const Dictionary& d;
    std::string text;
    std::string error;
    lex::EncodedValue tried; // the compiler's encoding of the value field tried last
};

bool fail(Writing& w, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool fail(Writing& w, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    w.error = line;
    return false;
}

// Bytes that end a field (or the line) wherever they stand, and Ctrl-Z, which ends the source.
bool ends_field(std::uint8_t c) {
    return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x1A;
}

// The first byte of `s` that no field can carry, or -1.
int bad_byte(std::string_view s) {
    for (char c : s)
        if (ends_field(static_cast<std::uint8_t>(c)))
            return static_cast<unsigned char>(c);
    return -1;
}

std::string entry_name(const Entry& e) {
    return "entry \"" + shown(e.key) + "\" at " +
           (e.cell == kNoCell ? "data offset " : "stream offset ") + std::to_string(e.at);
}

std::string_view body_bytes(const Dictionary& d, std::size_t at, std::size_t n) {
    return std::string_view(reinterpret_cast<const char*>(d.body.data()) + at, n);
}

// Header

// The parts of the headers no keyword sets: the compiler writes them the same way in
// every file.
bool check_fixed_fields(Writing& w) {
    const lex::DICTFILE_HEADER& f = w.d.fileheader;
    const lex::DICT_HEADER& h = w.d.header;
    // The file header as the compiler fills it for every file.
    constexpr lex::DICTFILE_HEADER mine = lex::dictfile_header();
    if (std::memcmp(f.copyright, mine.copyright, sizeof f.copyright) != 0)
        return fail(w, "the file header's notice is not this compiler's, and no source sets it");
    if (f.eof != mine.eof)
        return fail(w, "the file header's eof field is %04X; the compiler always writes 001A",
                    static_cast<std::uint16_t>(f.eof));
    if (f.spare != 0)
        return fail(w, "the file header's spare field is %04X; the compiler always writes 0",
                    static_cast<std::uint16_t>(f.spare));
    if (h.bit_flag2 != 0)
        return fail(w, "bit_flag2 is %02X; the compiler always writes 00", h.bit_flag2);
    if (std::ranges::any_of(h.spare, [](std::uint8_t b) { return b != 0; }))
        return fail(w, "the dictionary header's spare bytes are not all 00, and no source "
                       "sets them");
    if (h.bit_flags & 0x0C)
        return fail(w, "flag bits %02X are set, and no header keyword sets 04 or 08",
                    h.bit_flags & 0x0C);
    return true;
}

bool write_name(Writing& w) {
    std::string_view name(w.d.header.dict_name, sizeof w.d.header.dict_name);
    if (name.find_first_not_of('\0') == std::string_view::npos)
        return true;
    // The compiler pads the value with spaces: a name ends before its trailing ones.
    std::size_t len = name.find_last_not_of(' ');
    name = name.substr(0, len == std::string_view::npos ? 0 : len + 1);
    if (int c = bad_byte(name); c >= 0)
        return fail(w,
                    "the dictionary name \"%s\" holds a byte %02X, which a header value "
                    "cannot carry",
                    shown(std::string_view(w.d.header.dict_name, 8)).c_str(), c);
    w.text +=
        name.empty() ? "dictionary_name =\n" : "dictionary_name = " + std::string(name) + "\n";
    return true;
}

bool write_header(Writing& w) {
    const lex::DICT_HEADER& h = w.d.header;
    if (!check_fixed_fields(w) || !write_name(w))
        return false;
    w.text += "code_type = " + std::to_string(h.code_type) + "\n";
    if (h.access_char != 0) {
        if (ends_field(h.access_char))
            return fail(w, "the access character is %02X, which a header value cannot carry",
                        h.access_char);
        w.text += "access_char = " + std::string(1, static_cast<char>(h.access_char)) + "\n";
    }
    w.text += "sort_flag = " + std::to_string(h.sort_flag) + "\n";
    const std::pair<std::uint8_t, const char*> flags[] = {
        {lex::kDefaultFlag, "default_flag"},   {lex::kCueFlag, "cue_flag"},
        {lex::kFastFeed, "fast_feed"},         {lex::kPartialMatch, "partial_match"},
        {lex::kLastChoiceFlag, "last_choice"},
    };
    for (auto [bit, keyword] : flags)
        if (h.bit_flags & bit)
            w.text += std::string(keyword) + " = 1\n";
    w.text += "format_options = " + std::to_string(h.format_options) + "\n";
    if (w.d.kind == Kind::direct_table)
        w.text += "direct_transl = 1\n";
    w.text += "ENTRY_BEGIN:\n";
    return true;
}

// Keys

// A key field must not read as a comment line, and an empty one stands for a key of no bytes.
void guard(std::string& field) {
    if (field.empty())
        field.push_back('\\');
    else if (field.front() == '#')
        field.insert(0, 1, '\\');
}

bool check_key(Writing& w, const Entry& e) {
    if (int c = bad_byte(e.key); c >= 0)
        return fail(w, "the key of the %s holds a byte %02X, which a key field cannot carry",
                    entry_name(e).c_str(), c);
    if (!e.key.empty() && e.key[0] == '/')
        return fail(w, "the key of the %s begins with a slash, which the compiler refuses",
                    entry_name(e).c_str());
    return true;
}

// The key field of one line: its keys joined by bars, or, with `slashes`, a key that
// extends the one before it written as a slash and the rest.
std::string key_field(const std::vector<const Entry*>& keys, bool slashes) {
    std::string field;
    for (std::size_t i = 0; i < keys.size(); i++) {
        std::string_view key = keys[i]->key;
        if (i > 0) {
            std::string_view before = keys[i - 1]->key;
            if (slashes && key.starts_with(before)) {
                field += '/' + escaped(key.substr(before.size()));
                continue;
            }
            field += '|';
        }
        field += escaped(key);
    }
    guard(field);
    return field;
}

bool write_key_field(Writing& w, const std::vector<const Entry*>& keys, std::string& field) {
    for (const Entry* e : keys)
        if (!check_key(w, *e))
            return false;
    field = key_field(keys, false);
    if (field.size() > kMaxKeyField)
        field = key_field(keys, true);
    if (field.size() > kMaxKeyField)
        return fail(w,
                    "the keys that share the value of the %s take %zu bytes as a key field, "
                    "more than its %zu",
                    entry_name(*keys[0]).c_str(), field.size(), kMaxKeyField);
    return true;
}

// Values

// The value field that gives the value, before the compiler's encoder has had its say; a
// compressed value stops once its codes are longer than any line.
std::string value_field(const Dictionary& d, const Entry& e) {
    if (e.form == Form::reference || e.form == Form::text)
        return {};
    return value_codes(d, e, kMaxLine);
}

// Whether the compiler's encoder turns `field` into exactly the value the entry holds.
bool encodes_to(Writing& w, const Entry& e, std::string_view field) {
    if (field.size() > kMaxLine)
        return false;
    w.tried = lex::encode_value(field, e.form == Form::list, w.d.header.format_options);
    const std::span<const std::uint8_t> stored = w.tried.stored();
    return w.tried.fault == lex::ValueFault::none && stored.size() == e.value_len &&
           std::memcmp(stored.data(), w.d.body.data() + e.value_at, e.value_len) == 0;
}

// Why the compiler would store the entry's value otherwise.
bool value_refused(Writing& w, const Entry& e) {
    const std::string name = entry_name(e);
    const int format = w.d.header.format_options;
    const std::uint8_t* v = w.d.body.data() + e.value_at;
    if ((e.form == Form::plain && v[0] == 0) || (e.form == Form::list && v[1] == 0))
        return fail(w, "the %s has a value without codes, which the compiler refuses",
                    name.c_str());
    if (e.form == Form::plain)
        return fail(w,
                    "the compiler would store the value of the %s compressed, as format %02d "
                    "asks where its estimate allows",
                    name.c_str(), format);
    if (e.form == Form::compressed && !(format & lex::kCompressedValues))
        return fail(w, "the %s has a compressed value, which format %02d never stores",
                    name.c_str(), format);
    if (e.form == Form::compressed && !w.tried.stored().empty() &&
        w.tried.stored()[0] == lex::kFormCompressed)
        return fail(w,
                    "the compressed value of the %s groups its codes otherwise than the "
                    "compiler does",
                    name.c_str());
    if (e.form == Form::compressed)
        return fail(w,
                    "the compiler's estimate would store the value of the %s in the plain "
                    "form, not compressed",
                    name.c_str());
    if (e.form == Form::seven_bit)
        return fail(w,
                    "the seven-bit value of the %s holds a byte 00 before its end, where "
                    "the compiler ends a value",
                    name.c_str());
    return fail(w, "the compiler would not store the value of the %s as the file holds it",
                name.c_str());
}

// The operator and value fields of a line, with a trailing odd byte where the compiler
// needs it to choose the compressed form.
bool write_value(Writing& w, const Entry& e, std::string& fields) {
    std::string field = value_field(w.d, e);
    if (field.size() > kMaxLine)
        return fail(w, "the value of the %s takes %zu bytes, more than a source line holds",
                    entry_name(e).c_str(), field.size());
    if (int c = bad_byte(field); c >= 0)
        return fail(w, "the value of the %s holds a byte %02X, which a value field cannot carry",
                    entry_name(e).c_str(), c);
    if (!encodes_to(w, e, field)) {
        if (e.form != Form::compressed || !encodes_to(w, e, field + kOddByte))
            return value_refused(w, e);
        field += kOddByte;
    }
    fields = std::string(e.form == Form::list ? "*" : "=") + " " + field;
    return true;
}

// Lines

struct Line {
    std::vector<const Entry*> keys; // the first holds the value, the others refer to it
};

// Alternatives of one source line: a record whose value refers to the value of the line
// just before it joins that line.
bool gather_lines(Writing& w, std::vector<Line>& lines) {
    for (const Entry& e : w.d.entries) {
        if (e.form != Form::reference) {
            lines.push_back(Line{{&e}});
            continue;
        }
        const Entry* first = lines.empty() ? nullptr : lines.back().keys[0];
        if (first == nullptr || first->value_at != e.target)
            return fail(w,
                        "the %s shares the value at data offset %u, which is not the value "
                        "of the entry line before it",
                        entry_name(e).c_str(), e.target);
        if (e.choice != first->choice)
            return fail(w,
                        "the %s has the last choice %d, the entry whose value it shares %d; "
                        "all keys of a line have one",
                        entry_name(e).c_str(), e.choice + 1, first->choice + 1);
        lines.back().keys.push_back(&e);
    }
    return true;
}

// A last-choice number counts from 1, and its low 8 bits are stored: the byte 0 is what a
// line without one gives, the byte FF what the number 0 gives.
std::string choice_field(std::int16_t choice) {
    if (choice == kNoChoice || choice == 0)
        return {};
    return std::string(1, ' ').append(std::to_string((choice + 1) & 0xFF));
}

bool write_line(Writing& w, const Line& line) {
    std::string keys;
    std::string fields;
    if (!write_key_field(w, line.keys, keys) || !write_value(w, *line.keys[0], fields))
        return false;
    std::string text = keys + " " + fields + choice_field(line.keys[0]->choice);
    if (text.size() > kMaxLine)
        return fail(w,
                    "the line of the %s would take %zu characters, more than the %zu of a "
                    "source line",
                    entry_name(*line.keys[0]).c_str(), text.size(), kMaxLine);
    w.text += text + "\n";
    return true;
}

// The compiler sorts the index itself: the file's index must be the one it would make.
bool check_order(Writing& w) {
    const std::vector<std::uint16_t> order =
        lex::entry_order(w.d.index, w.d.body, w.d.header.format_options);
    for (std::size_t i = 0; i < w.d.index.size(); i++)
        if (order[i] != w.d.index[i])
            return fail(w,
                        "the index is not in entry order: slot %zu holds the entry at data "
                        "offset %u, where the compiler puts the one at %u",
                        i, w.d.index[i], order[i]);
    return true;
}

bool write_plain(Writing& w) {
    if (!check_order(w))
        return false;
    std::vector<Line> lines;
    if (!gather_lines(w, lines))
        return false;
    for (const Line& line : lines)
        if (!write_line(w, line))
            return false;
    return true;
}

// One line per entry of the stream, in stream order: the compiler sorts equal keys by
// source order, and a shared value goes into the stream as the value itself. The lines
// must fit the compiler's store, which holds whole keys.
bool write_two_letter(Writing& w) {
    // The stream carries seven-bit key tails only; the compiler refuses every entry of a
    // dictionary with eight-bit keys for this layout, and writes such a file only empty.
    if ((w.d.header.format_options & lex::kEightBitKeys) && !w.d.entries.empty())
        return fail(w,
                    "format %02d asks for eight-bit keys, which the two-letter layout cannot "
                    "carry, and the stream holds %zu entries",
                    w.d.header.format_options, w.d.entries.size());
    std::size_t store = 0;
    for (std::size_t i = 0; i < w.d.entries.size(); i++) {
        const Entry& e = w.d.entries[i];
        if (i > 0 && std::string_view(w.d.entries[i - 1].key) > std::string_view(e.key))
            return fail(w, "the stream is not in entry order: the %s comes after \"%s\"",
                        entry_name(e).c_str(), shown(w.d.entries[i - 1].key).c_str());
        store += e.key.size() + (e.choice != kNoChoice) + e.value_len;
    }
    if (store > lex::kBufSize)
        return fail(w,
                    "one line per entry, the entries take %zu bytes of the compiler's "
                    "store, more than its %zu",
                    store, lex::kBufSize);
    for (const Entry& e : w.d.entries)
        if (!write_line(w, Line{{&e}}))
            return false;
    return true;
}

// The character of a direct-translation line: as itself, or after a backslash as its
// decimal number where it would not stand as the key field's first byte.
std::string table_key(std::uint8_t c) {
    if (c <= 0x20 || c == 0x7F)
        return std::string(1, '\\').append(std::to_string(c));
    if (c == '\\' || c == '#')
        return std::string("\\") + static_cast<char>(c);
    return std::string(1, static_cast<char>(c));
}

bool write_table(Writing& w) {
    for (const Entry& e : w.d.entries) {
        std::string_view text = body_bytes(w.d, e.value_at, e.value_len);
        if (int c = bad_byte(text); c >= 0)
            return fail(w,
                        "the text of the record at table offset %u holds a byte %02X, which "
                        "a value field cannot carry",
                        e.at, c);
        const std::uint8_t c = static_cast<std::uint8_t>(e.key[0]);
        w.text += table_key(c) + " =" + (text.empty() ? "" : " ") + std::string(text) + "\n";
    }
    return true;
}

} // namespace

std::string escaped(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '|' || c == '/' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string key_field(std::string_view key) {
    std::string field = escaped(key);
    guard(field);
    return field;
}

SourceResult write_source(const Dictionary& d) {
    Writing w{d, {}, {}, {}};
    char kind[96];
    std::snprintf(kind, sizeof kind, "# Written by lexdump: %s, format %02d, %zu %s.\n",
                  d.kind == Kind::direct_table ? "direct-translation table"
                  : d.kind == Kind::two_letter ? "two-letter layout"
                                               : "plain layout",
                  d.header.format_options, d.entries.size(),
                  d.kind == Kind::direct_table ? "records" : "entries");
    w.text = kind;
    bool ok = write_header(w);
    if (ok && d.kind == Kind::plain)
        ok = write_plain(w);
    else if (ok && d.kind == Kind::direct_table)
        ok = write_table(w);
    else if (ok)
        ok = write_two_letter(w);
    SourceResult r;
    r.ok = ok;
    if (ok)
        r.text = std::move(w.text);
    else
        r.error = std::move(w.error);
    return r;
}

} // namespace lexdump
