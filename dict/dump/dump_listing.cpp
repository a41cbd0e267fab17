// Prints what a dictionary file holds: one line per header setting, an empty line, then
// the entries.
#include "dict/dump/dump_listing.h"

#include "dict/dump/entry_order.h"
#include "dict/dump/shown.h"
#include "dict/dump/value_codes.h"
#include "dict/memory_stream.h"
#include "dict/stages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace lexdump {

namespace {

struct FlagName {
    std::uint8_t bit;
    const char* name;
};

// Flags are printed in the order of this table. The two bits without a setting name are listed by
// their hex value, so a set bit still shows up as a word.
constexpr FlagName kFlagNames[] = {
    {lex::kDefaultFlag, "default_flag"},
    {lex::kCueFlag, "cue_flag"},
    {0x04, "04"},
    {0x08, "08"},
    {lex::kLastChoiceFlag, "last_choice"},
    {lex::kFastFeed, "fast_feed"},
    {lex::kPartialMatch, "partial_match"},
    {lex::kDirectTable, "direct_transl"},
};

// The data area, stream and table sizes are all the size of `d.body`; only the word for it changes
// with the layout. The direct-translation line leaves the format number out.
void print_kind(std::FILE* out, const Dictionary& d) {
    const int format = d.header.format_options;
    switch (d.kind) {
    case Kind::plain:
        std::fprintf(
            out, "file:            plain layout, format %02d, %zu entries, data area %zu bytes\n",
            format, d.entries.size(), d.body.size());
        break;
    case Kind::two_letter:
        std::fprintf(
            out, "file:            two-letter layout, format %02d, %zu entries, stream %zu bytes\n",
            format, d.entries.size(), d.body.size());
        break;
    case Kind::direct_table:
        std::fprintf(out,
                     "file:            direct-translation table, %zu records, table %zu bytes\n",
                     d.entries.size(), d.body.size());
        break;
    }
}

// The notice between its line ends, or the whole field when it is not framed so.
void print_notice(std::FILE* out, const lex::DICTFILE_HEADER& f) {
    // The view spans the whole fixed-size field, so no terminating zero byte is needed.
    std::string_view field(reinterpret_cast<const char*>(f.copyright), sizeof f.copyright);
    std::size_t used = field.find_last_not_of('\0');
    field = field.substr(0, used == std::string_view::npos ? 0 : used + 1);
    // Four bytes are the least that hold both line ends. A field of just "\n\r" would pass both
    // tests with the same two bytes, and `size() - 4` would wrap around. With "\n\rABC\n\r", 7
    // bytes, the substring starts at 2 and takes 3: ABC.
    if (field.size() >= 4 && field.starts_with("\n\r") && field.ends_with("\n\r"))
        std::fprintf(out, "notice:          \"%s\"\n",
                     shown(field.substr(2, field.size() - 4)).c_str());
    else
        std::fprintf(out, "copyright field: \"%s\"\n", shown(field).c_str());
}

void print_settings(std::FILE* out, const Dictionary& d) {
    const lex::DICT_HEADER& h = d.header;
    // Unlike the notice, the name goes to `shown` at its full field width, trailing zero bytes
    // included; it counts as none only when every byte is zero.
    std::string_view name(h.dict_name, sizeof h.dict_name);
    if (name.find_first_not_of('\0') == std::string_view::npos)
        std::fputs("dictionary_name: none\n", out);
    else
        std::fprintf(out, "dictionary_name: \"%s\"\n", shown(name).c_str());
    std::fprintf(out, "code_type:       %u\n", h.code_type);
    if (h.access_char == 0)
        std::fputs("access_char:     none\n", out);
    else
        std::fprintf(
            out, "access_char:     %02X \"%s\"\n", h.access_char,
            shown(std::string_view(reinterpret_cast<const char*>(&h.access_char), 1)).c_str());
    std::fprintf(out, "sort_flag:       %u\n", h.sort_flag);
    // The hex value carries the complete flag byte; the words after it only spell out its set
    // bits.
    std::fprintf(out, "bit_flags:       %02X", h.bit_flags);
    for (const FlagName& f : kFlagNames)
        if (h.bit_flags & f.bit)
            std::fprintf(out, " %s", f.name);
    std::fputc('\n', out);
    std::fprintf(out, "format_options:  %02d\n", h.format_options);
    print_notice(out, d.fileheader);
    // Fields the compiler always writes the same way are shown only when they differ.
    if (h.bit_flag2 != 0)
        std::fprintf(out, "bit_flag2:       %02X\n", h.bit_flag2);
    if (std::ranges::any_of(h.spare, [](std::uint8_t b) { return b != 0; })) {
        std::fputs("header spare:   ", out);
        for (std::uint8_t b : h.spare)
            std::fprintf(out, " %02X", b);
        std::fputc('\n', out);
    }
    // The cast keeps the number to four hex digits: a negative 16-bit value would otherwise be
    // widened to int and print as eight, FFFFFFFF for -1 instead of FFFF.
    if (d.fileheader.eof != 0x1A)
        std::fprintf(out, "file header eof: %04X\n", static_cast<std::uint16_t>(d.fileheader.eof));
    if (d.fileheader.spare != 0)
        std::fprintf(out, "file spare:      %04X\n",
                     static_cast<std::uint16_t>(d.fileheader.spare));
}

// A direct-translation record as a line: the character, " = " as in the other
// listings, the replacement text.
void print_table(std::FILE* out, const Dictionary& d) {
    // Records come out in the order `d.entries` holds them, without the reordering the plain
    // layout gets.
    for (const Entry& e : d.entries) {
        std::fwrite(e.key.data(), 1, e.key.size(), out);
        std::fputs("\t = ", out);
        // `value_at` is an offset into `d.body`. The bytes are written by length and unescaped, so
        // a zero byte would not cut the text short.
        std::fwrite(d.body.data() + e.value_at, 1, e.value_len, out);
        std::fputc('\n', out);
    }
}

// A plain-layout entry as the compiler's listing prints it, but with every value shown: a
// reference gives the value it shares, marked as such; an LB_List value its codes with a
// blank between them, marked as a list.
void print_entry(std::FILE* out, const lex::Records& r, const Dictionary& d, const Entry& e) {
    lex::print_entry_key(r, e.at);
    std::fputs("\t = ", out);
    const std::string codes = value_codes(d, e);
    if (e.form == Form::list) {
        // Each step takes one two-byte code, and the blank goes before every code but the first,
        // so none trails the list.
        for (std::size_t i = 0; i < codes.size(); i += 2) {
            if (i > 0)
                std::fputc(' ', out);
            // An odd number of bytes leaves a single one for the last step: 5 bytes are written as
            // 2, 2 and 1. Without the minimum the write would read past the end of `codes`.
            std::fwrite(codes.data() + i, 1, std::min<std::size_t>(2, codes.size() - i), out);
        }
        std::fputs("\t(list)", out);
    } else {
        std::fwrite(codes.data(), 1, codes.size(), out);
        if (e.form == Form::reference)
            std::fputs("\t(reference)", out);
    }
    // Choices are held counting from 0 and shown counting from 1, as the source's last-choice
    // field gives them: a stored 2 prints as [3]. An entry without a choice gets no column.
    if (e.choice != kNoChoice)
        std::fprintf(out, "\t[%d]", e.choice + 1);
    std::fputc('\n', out);
}

void print_plain(std::FILE* out, const lex::Records& r, const Dictionary& d) {
    for (const Entry* e : entries_in_order(d))
        print_entry(out, r, d, *e);
}

} // namespace

// `r` only borrows the bytes of `d`, so `d` must stay unchanged while the listing is printed. The
// body and index are handed over as records for the plain layout alone; the other kinds get empty
// spans, because their bodies are not laid out as such records.
void print_listing(const Dictionary& d, std::FILE* out, std::FILE* err) {
    // The dictionary's records as the compiler's listings read them.
    const lex::Records r{d.header.format_options,
                         (d.header.bit_flags & lex::kLastChoiceFlag) != 0,
                         d.kind == Kind::plain ? std::span<const std::uint8_t>(d.body)
                                               : std::span<const std::uint8_t>(),
                         d.kind == Kind::plain ? std::span<const std::uint16_t>(d.index)
                                               : std::span<const std::uint16_t>(),
                         out,
                         err};
    print_kind(out, d);
    print_settings(out, d);
    std::fputc('\n', out);
    switch (d.kind) {
    case Kind::plain:
        print_plain(out, r, d);
        break;
    case Kind::two_letter:
        // The cells and the stream are passed on their own here, since `r` has empty spans for
        // this layout and serves for its format, flag and streams.
        lex::print_wubi_entries(r, d.cells, d.body);
        break;
    case Kind::direct_table:
        print_table(out, d);
        break;
    }
}

// Only the listing ends up in the returned string; `err` is passed through, so messages written
// there go to the caller's stream.
std::string listing_of(const Dictionary& d, std::FILE* err) {
    lex::MemoryStream out;
    print_listing(d, out.file(), err);
    return out.text();
}

} // namespace lexdump
