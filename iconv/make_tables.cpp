// Makes the charset tables of the modules (charset_tables.h) when the project is built: asks
// the C library's iconv, code by code, which GB2312 and BIG5 codes it converts and to which
// Unicode characters, and writes them as tables into a source file.
//   make_tables OUTPUT.cpp
// It fails when the system's iconv lacks either charset, or knows a character that HZ or the
// seven-bit Big5 form cannot carry (a code outside the ranges their pairs map to).
#include "iconv/charset_tables.h"

#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <string>
#include <unistd.h>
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

iconv_t open_from(const char* charset) {
    iconv_t cd = iconv_open("UTF-32BE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_tables: the system's iconv cannot convert from %s\n", charset);
        std::exit(1);
    }
    return cd;
}

[[noreturn]] void cannot_carry(const char* charset, int lead, int trail) {
    std::fprintf(stderr,
                 "make_tables: the system's %s has a character %02X %02X that the modules "
                 "cannot carry\n",
                 charset, lead, trail);
    std::exit(1);
}

void set_bit(std::vector<std::uint64_t>& bits, int index) {
    bits[static_cast<std::size_t>(index) >> 6] |= std::uint64_t{1} << (index & 63);
}

void write_bytes(std::FILE* out, const char* name, const std::vector<std::uint8_t>& bytes) {
    std::fprintf(out, "const std::uint8_t %s[%zu] = {", name, bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(out, "%s%u,", i % 32 == 0 ? "\n    " : "", bytes[i]);
    std::fprintf(out, "\n};\n\n");
}

void write_words(std::FILE* out, const char* name, const std::vector<std::uint16_t>& words) {
    std::fprintf(out, "const std::uint16_t %s[%zu] = {", name, words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n    " : "", words[i]);
    std::fprintf(out, "\n};\n\n");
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
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            std::uint32_t u = 0;
            if (characters(cd,
                           {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)},
                           &u) != 1)
                continue;
            if (!in_a1_fe(static_cast<std::uint8_t>(lead)) ||
                !in_a1_fe(static_cast<std::uint8_t>(trail)) || u == 0 || u > 0xFFFF)
                cannot_carry("GB2312", lead, trail);
            auto at = static_cast<std::size_t>((lead & 0x7F) << 7 | (trail & 0x7F));
            gb[at] = 1;
            gb_unicode[at] = static_cast<std::uint16_t>(u);
        }
    }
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
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            std::uint32_t u = 0;
            if (characters(cd,
                           {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)},
                           &u) != 1)
                continue;
            int t = big5_trail_index(static_cast<std::uint8_t>(trail));
            if (!in_a1_fe(static_cast<std::uint8_t>(lead)) || t < 0 || u == 0 || u > 0xFFFF)
                cannot_carry("BIG5", lead, trail);
            auto at = static_cast<std::size_t>((lead - 0xA1) * 157 + t);
            big5[at] = 1;
            big5_unicode_of[at] = static_cast<std::uint16_t>(u);
        }
    }
    iconv_close(cd);

    std::string path = argv[1];
    std::string temporary = path + ".new" + std::to_string(getpid());
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        std::perror(temporary.c_str());
        return 1;
    }
    std::fprintf(out, "// Made by make_tables from the system's iconv; do not edit.\n"
                      "#include \"iconv/charset_tables.h\"\n\nnamespace iconvmod {\n\n");
    write_bytes(out, "gb2312_pairs", gb);
    write_bytes(out, "big5_chars", big5);
    write_words(out, "gb2312_unicode", gb_unicode);
    write_words(out, "big5_unicode", big5_unicode_of);
    write_table(out, "big5_single_bits", single);
    std::fprintf(out, "} // namespace iconvmod\n");
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
