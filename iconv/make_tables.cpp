// Makes the charset tables of the modules (charset_tables.h) when the project is built: asks
// the C library's iconv, code by code, which GB2312 and BIG5 codes it converts, and writes them
// as bit tables into a source file.
//   make_tables OUTPUT.cpp
// It fails when the system's iconv lacks either charset, or knows a character that HZ or the
// seven-bit Big5 form cannot carry (a code outside the ranges their pairs map to).
#include "iconv/charset_tables.h"

#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// How many characters the bytes convert to, or -1 when they are not whole characters.
int characters(iconv_t cd, std::initializer_list<unsigned char> bytes) {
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
    std::vector<std::uint64_t> gb(sizeof gb2312_bits / 8), big5(sizeof big5_bits / 8),
        single(sizeof big5_single_bits / 8);

    iconv_t cd = open_from("GB2312");
    for (int b = 0; b < 256; ++b) {
        if ((characters(cd, {static_cast<unsigned char>(b)}) == 1) != (b < 0x80))
            cannot_carry("GB2312", b, -1);
    }
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            if (characters(
                    cd, {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)}) != 1)
                continue;
            if (!in_a1_fe(static_cast<std::uint8_t>(lead)) ||
                !in_a1_fe(static_cast<std::uint8_t>(trail)))
                cannot_carry("GB2312", lead, trail);
            set_bit(gb, (lead - 0xA1) * 94 + (trail - 0xA1));
        }
    }
    iconv_close(cd);

    cd = open_from("BIG5");
    for (int b = 0; b < 256; ++b) {
        bool one = characters(cd, {static_cast<unsigned char>(b)}) == 1;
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
            if (characters(
                    cd, {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)}) != 1)
                continue;
            int t = big5_trail_index(static_cast<std::uint8_t>(trail));
            if (!in_a1_fe(static_cast<std::uint8_t>(lead)) || t < 0)
                cannot_carry("BIG5", lead, trail);
            set_bit(big5, (lead - 0xA1) * 157 + t);
        }
    }
    iconv_close(cd);

    std::string path = argv[1];
    std::string temporary = path + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        std::perror(temporary.c_str());
        return 1;
    }
    std::fprintf(out, "// Made by make_tables from the system's iconv; do not edit.\n"
                      "#include \"iconv/charset_tables.h\"\n\nnamespace iconvmod {\n\n");
    write_table(out, "gb2312_bits", gb);
    write_table(out, "big5_bits", big5);
    write_table(out, "big5_single_bits", single);
    std::fprintf(out, "} // namespace iconvmod\n");
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
