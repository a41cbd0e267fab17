// fold_gb: GB2312 text to HZ, the conversion routine of simpfold.
//
// Two bytes of 0xA1 to 0xFE are one character and go into a "~{" run with bit 7 cleared; every
// other byte is copied in the ASCII state, a tilde doubled. The pair FE FD is the one exception:
// in a run it would read "~}" and end the run, so its two bytes are copied unchanged instead.
#include "convert/chunk.h"
#include "convert/hz_windows.h"
#include "convert/lanes.h"
#include "convert/routines.h"

namespace convert {

namespace {

constexpr bool is_gb_byte(std::uint8_t b) {
    return b >= 0xA1 && b <= 0xFE;
}

constexpr bool is_gb_pair(std::uint8_t b, std::uint8_t c) {
    return is_gb_byte(b) && is_gb_byte(c) && !(b == 0xFE && c == 0xFD);
}

#if defined(__SSE2__)
// Sixteen bytes of a run: bytes of 0xA1 to 0xFE, no FE where a pair begins; they lose bit 7.
struct run_lanes16 {
    static constexpr std::size_t width = lane_bytes;
    static std::uint32_t copy(const std::uint8_t* from, std::uint8_t* to) {
        lanes16 v = load16(from);
        store16(to, clear_bit7(v));
        return (~bytes_a1_fe(v) & all_lanes) | (bytes_equal(v, 0xFE) & even_lanes);
    }
};
#endif

// Writes the characters of a run from position i, which begins one; gives the position after
// the last. Sixteen or thirty-two bytes go at once up to the first that lies outside 0xA1 to
// 0xFE or is an FE in a lead position; the byte-wise test then looks at what follows.
template <lanes_path way>
std::size_t copy_run(std::span<const std::uint8_t> text, std::size_t i, writer& out) {
    for (;;) {
#if defined(KIROS_AVX2)
        if constexpr (way == lanes_path::avx2)
            i = copy_lanes<true, avx2::gb_run_lanes>(text, i, out);
#endif
#if defined(__SSE2__)
        if constexpr (way == lanes_path::sse2)
            i = copy_lanes<true, run_lanes16>(text, i, out);
#endif
        std::uint8_t b = byte_at(text, i), c = byte_at(text, i + 1);
        if (!is_gb_pair(b, c))
            return i;
        out.put(b & 0x7F, c & 0x7F);
        i += 2;
    }
}

template <lanes_path way> void fold(std::span<const std::uint8_t> text, area& to) {
    writer out(to);
    std::size_t i = 0;
#if defined(KIROS_AVX2)
    if constexpr (way == lanes_path::avx2) {
        run_mode mode = run_mode::ascii;
        i = avx2::fold_gb_windows(text, i, out, mode);
        if (mode == run_mode::gb) {
            i = copy_run<way>(text, i, out);
            out.put('~', '}');
        }
    }
#endif
    while ((i = copy_plain<way>(text, i, out)) < text.size()) {
        std::uint8_t b = text[i], c = byte_at(text, i + 1);
        if (is_gb_pair(b, c)) {
            out.put('~', '{');
            i = copy_run<way>(text, i, out);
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

} // namespace

void fold_gb_text(std::span<const std::uint8_t> text, area& to) {
    on_selected_way([&](auto way) { fold<way.value>(text, to); });
}

std::int16_t fold_gb(const char* chunk, char* out, std::int16_t size) {
    area a = open_area(out, size);
    fold_gb_text(chunk_bytes(chunk), a);
    return close_area(a);
}

} // namespace convert
