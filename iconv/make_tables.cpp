// Makes the charset tables of the modules (charset_tables.h) when the project is built: asks
// the C library's iconv, code by code, which GB2312 and BIG5 codes it converts and to which
// Unicode characters, and, character by character, to which code it converts each Unicode
// character from its internal form; and writes them as tables into a source file, which takes
// the place of the old one only once it is written whole.
//   make_tables OUTPUT.cpp
// It fails when the system's iconv lacks either charset, or knows a character that HZ or the
// seven-bit Big5 form cannot carry (a code outside the ranges their pairs map to, or a
// conversion the tables cannot say).
#include "convert/big5_planes.h"
#include "host/replace_file.h"
#include "host/std_fds.h"
#include "iconv/charset_tables.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// How many characters the bytes convert to, or -1 when they are not whole characters; the
// first of them in `first`.
int characters(iconv_t cd, std::initializer_list<unsigned char> bytes,
               std::uint32_t* first = nullptr) {
    std::vector<char> in(bytes.begin(), bytes.end());
    char out[64];
    char* in_at = in.data();
    std::size_t in_left = in.size();
    char* out_at = out;
    std::size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0)
        return -1;
    if (first != nullptr && out_at - out >= 4) {
        auto u = reinterpret_cast<unsigned char*>(out);
        *first =
            std::uint32_t{u[0]} << 24 | std::uint32_t{u[1]} << 16 | std::uint32_t{u[2]} << 8 | u[3];
    }
    return static_cast<int>((out_at - out) / 4);
}

// `cd` as iconv_open gave it for a conversion `way` ("from", "to") the charset; the run ends
// when there is none.
iconv_t opened(iconv_t cd, const char* way, const char* charset) {
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_tables: the system's iconv cannot convert %s %s\n", way,
                     charset);
        std::exit(1);
    }
    return cd;
}

iconv_t open_from(const char* charset) {
    return opened(iconv_open("UTF-32BE", charset), "from", charset);
}

// From the internal form (WCHAR_T names it: UCS-4 in the host's order), as the modules' steps
// from it take their input.
iconv_t open_to(const char* charset) {
    return opened(iconv_open(charset, "WCHAR_T"), "to", charset);
}

// Calls `take(lead, trail, u)` for each code of two bytes, its lead 0x80 or above, that `cd`
// converts to one character u.
template <class pair_taker> void each_pair(iconv_t cd, pair_taker take) {
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            std::uint32_t u = 0;
            if (characters(cd,
                           {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)},
                           &u) == 1)
                take(lead, trail, u);
        }
    }
}

// The bytes one character converts to, and whether it converts (reversibly) at all.
bool bytes_of(iconv_t cd, std::uint32_t u, std::string& bytes) {
    wchar_t w = static_cast<wchar_t>(u);
    char out[16];
    char* in_at = reinterpret_cast<char*>(&w);
    std::size_t in_left = sizeof w;
    char* out_at = out;
    std::size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t r = iconv(cd, &in_at, &in_left, &out_at, &out_left);
    if (r == static_cast<std::size_t>(-1))
        return false;
    if (r != 0 || in_left != 0) {
        std::fprintf(stderr, "make_tables: the system converts U+%04X irreversibly\n", u);
        std::exit(1);
    }
    bytes.assign(out, out_at);
    return true;
}

[[noreturn]] void cannot_encode(const char* charset, std::uint32_t u) {
    std::fprintf(stderr,
                 "make_tables: the system's %s converts U+%04X in a way that the modules "
                 "cannot carry\n",
                 charset, u);
    std::exit(1);
}

// The table from Unicode to the seven-bit form of the charset: every character of 0x80 and
// above that the system converts to a code, in blocks of 256 (charset_tables.h); and the range
// of the characters it converts to nothing.
struct reverse_table {
    std::vector<std::uint8_t> blocks = std::vector<std::uint8_t>(256);
    std::vector<std::uint16_t> codes = std::vector<std::uint16_t>(256); // block 0: none
    std::uint32_t dropped_first = 1, dropped_last = 0; // none while the first is above the last
};

void put_code(reverse_table& table, std::uint32_t u, std::uint16_t code) {
    std::uint8_t& block = table.blocks[u >> 8];
    if (block == 0) {
        if (table.codes.size() / 256 > 255) {
            std::fprintf(stderr, "make_tables: more blocks than a byte numbers\n");
            std::exit(1);
        }
        block = static_cast<std::uint8_t>(table.codes.size() / 256);
        table.codes.resize(table.codes.size() + 256);
    }
    table.codes[std::size_t{block} << 8 | (u & 0xFF)] = code;
}

// `seven_bit` gives the value of the table for the bytes of a character (1 or 2), or 0 when
// the modules cannot carry it.
template <class seven_bit_of>
reverse_table ask_reverse(const char* charset, seven_bit_of seven_bit) {
    reverse_table table;
    iconv_t cd = open_to(charset);
    std::string bytes;
    for (std::uint32_t u = 0; u < 0x110000; ++u) {
        if (!bytes_of(cd, u, bytes))
            continue;
        if (u < 0x80) {
            if (bytes.size() != 1 || static_cast<std::uint8_t>(bytes[0]) != u)
                cannot_encode(charset, u);
            continue;
        }
        if (bytes.empty()) {
            // Converted to nothing: one range of them, which the steps skip.
            const bool none_yet = table.dropped_first > table.dropped_last;
            if (!none_yet && table.dropped_last + 1 != u)
                cannot_encode(charset, u);
            if (none_yet)
                table.dropped_first = u;
            table.dropped_last = u;
            continue;
        }
        std::uint16_t code = u > 0xFFFF ? 0 : seven_bit(bytes);
        if (code == 0)
            cannot_encode(charset, u);
        put_code(table, u, code);
    }
    iconv_close(cd);
    return table;
}

// A code of one byte (`trail` -1) or of two.
[[noreturn]] void cannot_carry(const char* charset, int lead, int trail) {
    char code[24]; // room for two numbers of any int, as the compiler counts
    if (trail < 0)
        std::snprintf(code, sizeof code, "%02X", lead);
    else
        std::snprintf(code, sizeof code, "%02X %02X", lead, trail);
    std::fprintf(stderr,
                 "make_tables: the system's %s has a character %s that the modules cannot "
                 "carry\n",
                 charset, code);
    std::exit(1);
}

void set_bit(std::vector<std::uint64_t>& bits, int index) {
    bits[static_cast<std::size_t>(index) >> 6] |= std::uint64_t{1} << (index & 63);
}

// An array of numbers of `type` as a definition, `per_line` of them a line.
template <class number>
void write_numbers(std::FILE* out, const char* type, const std::string& name,
                   const std::vector<number>& values, std::size_t per_line) {
    std::fprintf(out, "const %s %s[%zu] = {", type, name.c_str(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        std::fprintf(out, "%s%u,", i % per_line == 0 ? "\n    " : "",
                     static_cast<unsigned>(values[i]));
    std::fprintf(out, "\n};\n\n");
}

void write_bytes(std::FILE* out, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    write_numbers(out, "std::uint8_t", name, bytes, 32);
}

void write_words(std::FILE* out, const std::string& name, const std::vector<std::uint16_t>& words) {
    write_numbers(out, "std::uint16_t", name, words, 16);
}

void write_reverse(std::FILE* out, const std::string& name, const reverse_table& table) {
    write_bytes(out, name + "_blocks", table.blocks);
    write_words(out, name + "_codes", table.codes);
}

void write_table(std::FILE* out, const char* name, const std::vector<std::uint64_t>& bits) {
    std::fprintf(out, "const std::uint64_t %s[%zu] = {", name, bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i)
        std::fprintf(out, "%s0x%016llxu,", i % 4 == 0 ? "\n    " : " ",
                     static_cast<unsigned long long>(bits[i]));
    std::fprintf(out, "\n};\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (!host::open_std_fds())
        return 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tables OUTPUT.cpp\n");
        return 2;
    }
    using namespace iconvmod;
    std::vector<std::uint8_t> gb(sizeof gb2312_pairs), big5(sizeof big5_chars);
    std::vector<std::uint16_t> gb_unicode(sizeof gb2312_pairs), big5_unicode_of(sizeof big5_chars);
    std::vector<std::uint64_t> single(sizeof big5_single_bits / 8);

    iconv_t cd = open_from("GB2312");
    for (int b = 0; b < 256; ++b) {
        std::uint32_t u = 0;
        if ((characters(cd, {static_cast<unsigned char>(b)}, &u) == 1) != (b < 0x80) ||
            (b < 0x80 && u != static_cast<std::uint32_t>(b)))
            cannot_carry("GB2312", b, -1);
    }
    each_pair(cd, [&](int lead, int trail, std::uint32_t u) {
        if (!in_a1_fe(static_cast<std::uint8_t>(lead)) ||
            !in_a1_fe(static_cast<std::uint8_t>(trail)) || u == 0 || u > 0xFFFF)
            cannot_carry("GB2312", lead, trail);
        auto at = static_cast<std::size_t>((lead & 0x7F) << 7 | (trail & 0x7F));
        gb[at] = 1;
        gb_unicode[at] = static_cast<std::uint16_t>(u);
    });
    iconv_close(cd);

    cd = open_from("BIG5");
    for (int b = 0; b < 256; ++b) {
        std::uint32_t u = 0;
        bool one = characters(cd, {static_cast<unsigned char>(b)}, &u) == 1;
        if (one && u != static_cast<std::uint32_t>(b))
            cannot_carry("BIG5", b, -1);
        if (b < 0x80 && !one)
            cannot_carry("BIG5", b, -1);
        if (b >= 0x80 && one) {
            if (in_a1_fe(static_cast<std::uint8_t>(b)))
                cannot_carry("BIG5", b, -1);
            set_bit(single, b - 0x80);
        }
    }
    each_pair(cd, [&](int lead, int trail, std::uint32_t u) {
        int t = big5_trail_index(static_cast<std::uint8_t>(trail));
        if (!in_a1_fe(static_cast<std::uint8_t>(lead)) || t < 0 || u == 0 || u > 0xFFFF)
            cannot_carry("BIG5", lead, trail);
        auto at = static_cast<std::size_t>((lead - 0xA1) * 157 + t);
        big5[at] = 1;
        big5_unicode_of[at] = static_cast<std::uint16_t>(u);
    });
    iconv_close(cd);

    reverse_table gb_reverse = ask_reverse("GB2312", [&](const std::string& bytes) {
        if (bytes.size() != 2)
            return std::uint16_t{0};
        auto lead = static_cast<std::uint8_t>(bytes[0]),
             trail = static_cast<std::uint8_t>(bytes[1]);
        if (!in_a1_fe(lead) || !in_a1_fe(trail) || gb[(lead & 0x7F) << 7 | (trail & 0x7F)] == 0)
            return std::uint16_t{0};
        return static_cast<std::uint16_t>((lead & 0x7F) << 8 | (trail & 0x7F));
    });
    reverse_table big5_reverse = ask_reverse("BIG5", [&](const std::string& bytes) {
        auto lead = static_cast<std::uint8_t>(bytes[0]);
        if (bytes.size() == 1)
            return lead >= 0x80 && bit_at(single.data(), lead - 0x80) ? std::uint16_t{lead}
                                                                      : std::uint16_t{0};
        auto trail = static_cast<std::uint8_t>(bytes[1]);
        int t = big5_trail_index(trail);
        if (bytes.size() != 2 || !in_a1_fe(lead) || t < 0 || big5[(lead - 0xA1) * 157 + t] == 0)
            return std::uint16_t{0};
        bool plane2 = lead >= convert::plane2_base;
        std::int16_t first = lead, second = trail;
        convert::big5_to_plane(first, second, plane2 ? convert::plane2_base : convert::plane1_base);
        return static_cast<std::uint16_t>((plane2 ? form_plane2 : 0) | first << 8 | second);
    });
    if (gb_reverse.dropped_first != big5_reverse.dropped_first ||
        gb_reverse.dropped_last != big5_reverse.dropped_last) {
        std::fprintf(stderr, "make_tables: the system's GB2312 and BIG5 convert different "
                             "characters to nothing\n");
        return 1;
    }

    const char* path = argv[1];
    host::ReplacingFile file;
    if (!file.open(path)) {
        std::fprintf(stderr, "make_tables: cannot create %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::FILE* out = file.stream();
    std::fprintf(out, "// Made by make_tables from the system's iconv; do not edit.\n"
                      "#include \"iconv/charset_tables.h\"\n\nnamespace iconvmod {\n\n");
    write_bytes(out, "gb2312_pairs", gb);
    write_bytes(out, "big5_chars", big5);
    write_words(out, "gb2312_unicode", gb_unicode);
    write_words(out, "big5_unicode", big5_unicode_of);
    write_table(out, "big5_single_bits", single);
    write_reverse(out, "gb2312_hz", gb_reverse);
    write_reverse(out, "big5_form", big5_reverse);
    std::fprintf(out, "const std::uint32_t dropped_characters[2] = {0x%X, 0x%X};\n\n",
                 gb_reverse.dropped_first, gb_reverse.dropped_last);
    std::fprintf(out, "} // namespace iconvmod\n");
    if (!file.commit()) {
        std::fprintf(stderr, "make_tables: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    return 0;
}
