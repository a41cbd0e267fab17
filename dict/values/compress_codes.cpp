// dict/values/: the value encoding.
// The compressed value form: runs of consecutive codes, and literal codes in groups.
#include "dict/values/encode.h"

#include <cstring>

namespace lex {

namespace {

constexpr std::uint8_t kCompressedStart = 0xF9;
constexpr std::uint8_t kGroupsEnd = 0xFF;
// A literal count stays at or below 0x7D and a run byte at or below 0xFE, so neither is
// ever the end byte 0xFF.
constexpr std::size_t kMaxLiteral = 125;
constexpr std::size_t kMaxRun = 126;

// The code at `b` follows the code at `a`: same first byte, second byte one greater.
bool consecutive(const std::uint8_t* a, const std::uint8_t* b) {
    return a[0] == b[0] && a[1] != 0xFF && b[1] == a[1] + 1;
}

} // namespace

std::size_t compress_codes(std::span<const std::uint8_t> codes, std::span<std::uint8_t> out) {
    const std::size_t n = codes.size() / 2;
    const std::uint8_t* c = codes.data();
    std::size_t o = 0;
    std::size_t literal_at = 0; // position of the open literal group's count byte
    std::size_t literal_len = 0;
    out[o++] = kCompressedStart;
    for (std::size_t i = 0; i < n;) {
        std::size_t run = 1;
        while (i + run < n && run < kMaxRun &&
               consecutive(c + 2 * (i + run - 1), c + 2 * (i + run)))
            run++;
        if (run >= 2) {
            out[o++] = static_cast<std::uint8_t>(0x80 + run);
            out[o++] = c[2 * i];
            out[o++] = c[2 * i + 1];
            literal_len = 0;
            i += run;
            continue;
        }
        if (literal_len == 0 || literal_len == kMaxLiteral) {
            literal_at = o++;
            literal_len = 0;
        }
        out[o++] = c[2 * i];
        out[o++] = c[2 * i + 1];
        out[literal_at] = static_cast<std::uint8_t>(++literal_len);
        i++;
    }
    out[o++] = kGroupsEnd;
    return o;
}

} // namespace lex
