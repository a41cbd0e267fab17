// dict/source/: the source reader.
// The header keywords and what each sets.
#include "dict/source/reader.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace lex {

namespace {

void set_code_type(Compiler& c) {
    c.header.code_type = static_cast<std::uint8_t>(parse_number(c.v));
}

// Eight bytes, left-justified and space-padded; a longer name keeps its first eight.
void set_dict_name(Compiler& c) {
    std::size_t n = std::strlen(c.v);
    for (std::size_t i = 0; i < sizeof c.header.dict_name; i++)
        c.header.dict_name[i] = i < n ? c.v[i] : ' ';
}

void set_access_char(Compiler& c) {
    c.header.access_char = static_cast<std::uint8_t>(c.v[0]);
}

void set_sort_flag(Compiler& c) {
    c.header.sort_flag = static_cast<std::uint8_t>(parse_number(c.v));
}

// The flag keywords only ever set their bit: a later 0 does not clear it.
void set_flag(Compiler& c, std::uint8_t bit) {
    if (static_cast<std::uint16_t>(parse_number(c.v)) != 0)
        c.header.bit_flags |= bit;
}

void set_format_options(Compiler& c) {
    c.header.format_options = static_cast<std::uint8_t>(parse_number(c.v));
    c.options = c.header.format_options;
}

void set_last_choice(Compiler& c) {
    c.lchoice_f = static_cast<std::int16_t>(parse_number(c.v));
    if (c.lchoice_f != 0)
        c.header.bit_flags |= kLastChoiceFlag;
}

void set_direct_transl(Compiler& c) {
    c.direct_transl = static_cast<std::int16_t>(parse_number(c.v));
}

struct Keyword {
    std::string_view name;
    void (*apply)(Compiler&);
};

constexpr Keyword keywords[] = {
    {"code_type", set_code_type},
    {"char_set", set_code_type},
    {"dictionary_name", set_dict_name},
    {"access_char", set_access_char},
    {"sort_flag", set_sort_flag},
    {"default_flag", [](Compiler& c) { set_flag(c, kDefaultFlag); }},
    {"cue_flag", [](Compiler& c) { set_flag(c, kCueFlag); }},
    {"fast_feed", [](Compiler& c) { set_flag(c, kFastFeed); }},
    {"partial_match", [](Compiler& c) { set_flag(c, kPartialMatch); }},
    {"format_options", set_format_options},
    {"last_choice", set_last_choice},
    {"direct_transl", set_direct_transl},
};

} // namespace

int header_field(Compiler& c) {
    // A key field longer than its buffer matches no keyword; the message shows it whole.
    std::string_view key(c.t);
    if (c.field_len[0] < kKeySize) {
        for (const Keyword& k : keywords) {
            if (k.name == key) {
                k.apply(c);
                return 1;
            }
        }
    } else {
        key = std::string_view(c.s + c.field_pos[0], c.field_len[0]);
    }
    return fail(c, Fault::invalid_header, "ERROR: Invalid header field: %.*s",
                static_cast<int>(key.size()), key.data());
}

} // namespace lex
