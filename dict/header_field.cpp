// The header keywords and what each sets.
#include "reader.h"
#include "state.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace lex {

namespace {

void set_code_type() {
    G.header.code_type = static_cast<std::uint8_t>(parse_number(G.v));
}

// Eight bytes, left-justified and space-padded; a longer name keeps its first eight.
void set_dict_name() {
    std::size_t n = std::strlen(G.v);
    for (std::size_t i = 0; i < sizeof G.header.dict_name; i++)
        G.header.dict_name[i] = i < n ? G.v[i] : ' ';
}

void set_access_char() {
    G.header.access_char = static_cast<std::uint8_t>(G.v[0]);
}

void set_sort_flag() {
    G.header.sort_flag = static_cast<std::uint8_t>(parse_number(G.v));
}

// The flag keywords only ever set their bit: a later 0 does not clear it.
void set_flag(std::uint8_t bit) {
    if (static_cast<std::uint16_t>(parse_number(G.v)) != 0)
        G.header.bit_flags |= bit;
}

void set_format_options() {
    G.header.format_options = static_cast<std::uint8_t>(parse_number(G.v));
    G.options = G.header.format_options;
}

void set_last_choice() {
    G.lchoice_f = static_cast<std::int16_t>(parse_number(G.v));
    if (G.lchoice_f != 0)
        G.header.bit_flags |= kLastChoiceFlag;
}

void set_direct_transl() {
    G.direct_transl = static_cast<std::int16_t>(parse_number(G.v));
}

struct Keyword {
    std::string_view name;
    void (*apply)();
};

constexpr Keyword keywords[] = {
    {"code_type", set_code_type},
    {"char_set", set_code_type},
    {"dictionary_name", set_dict_name},
    {"access_char", set_access_char},
    {"sort_flag", set_sort_flag},
    {"default_flag", [] { set_flag(kDefaultFlag); }},
    {"cue_flag", [] { set_flag(kCueFlag); }},
    {"fast_feed", [] { set_flag(kFastFeed); }},
    {"partial_match", [] { set_flag(kPartialMatch); }},
    {"format_options", set_format_options},
    {"last_choice", set_last_choice},
    {"direct_transl", set_direct_transl},
};

} // namespace

int header_field() {
    // A key field longer than its buffer matches no keyword; the message shows it whole.
    std::string_view key(G.t);
    if (G.field_len[0] < kKeySize) {
        for (const Keyword& k : keywords) {
            if (k.name == key) {
                k.apply();
                return 1;
            }
        }
    } else {
        key = std::string_view(G.s + G.field_pos[0], G.field_len[0]);
    }
    std::fprintf(G.err, "ERROR: Invalid header field: %.*s\n", static_cast<int>(key.size()),
                 key.data());
    return 0;
}

} // namespace lex
