// fold_gb: GB2312 text to HZ, the conversion routine of simpfold.
//
// Two bytes of 0xA1 to 0xFE are one character and go into a "~{" run with bit 7 cleared; every
// other byte is copied in the ASCII state, a tilde doubled. The pair FE FD is the one exception:
// in a run it would read "~}" and end the run, so its two bytes are copied unchanged instead.
#include "chunk.h"
#include "routines.h"
#include "words.h"

namespace convert {

namespace {

constexpr bool is_gb_byte(std::uint8_t b) {
    return b >= 0xA1 && b <= 0xFE;
}

constexpr bool is_gb_pair(std::uint8_t b, std::uint8_t c) {
    return is_gb_byte(b) && is_gb_byte(c) && !(b == 0xFE && c == 0xFD);
}

// Writes the characters of a run from position i, which begins one; gives the position after
// the last. A word is taken up to its first byte outside 0xA1 to 0xFE, or its first FE in a
// lead position, which the byte-wise test then looks at.
std::size_t copy_run(std::span<const std::uint8_t> text, std::size_t i, writer& out) {
    for (;;) {
        if (i + word_bytes <= text.size()) {
            std::uint64_t word = load_word(text.data() + i);
            std::uint64_t stops = (~a1_fe_bytes(word) & high_bits) |
                                  zero_bytes((word ^ 0xFEFEFEFEFEFEFEFE) | odd_bytes);
            if (stops == 0) {
                out.put_word(word & ~high_bits, word_bytes);
                i += word_bytes;
                continue;
            }
            std::size_t pairs = first_marked(stops) & ~std::size_t{1};
            out.put_word(word & ~high_bits, pairs);
            i += pairs;
        }
        std::uint8_t b = byte_at(text, i), c = byte_at(text, i + 1);
        if (!is_gb_pair(b, c))
            return i;
        out.put(b & 0x7F, c & 0x7F);
        i += 2;
    }
}

} // namespace

void fold_gb_text(std::span<const std::uint8_t> text, area& to) {
    writer out(to);
    std::size_t i = 0;
    while ((i = copy_plain(text, i, out)) < text.size()) {
        std::uint8_t b = text[i], c = byte_at(text, i + 1);
        if (is_gb_pair(b, c)) {
            out.put('~', '{');
            i = copy_run(text, i, out);
            out.put('~', '}');
            continue;
        }
        if (b == '~')
            out.put('~');
        out.put(b);
        ++i;
        if (b == 0xFE && c == 0xFD) {
            out.put(c);
            ++i;
        }
    }
}

std::int16_t fold_gb(const char* chunk, char* out, std::int16_t size) {
    area a = open_area(out, size);
    fold_gb_text(chunk_bytes(chunk), a);
    return close_area(a);
}

} // namespace convert
