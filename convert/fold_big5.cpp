// fold_big5: Big5 text to the seven-bit Big5 form, the conversion routine of tradfold.
//
// A lead byte and a valid trail byte are one character; it goes into a run of its plane ("~>"
// for plane 1, "~<" for plane 2; a change of plane is the other escape alone). Every other byte
// is copied in the ASCII state, a tilde doubled.
#include "convert/big5_lanes.h"
#include "convert/big5_planes.h"
#include "convert/big5_windows.h"
#include "convert/chunk.h"
#include "convert/routines.h"

namespace convert {

namespace {

// Writes the characters of a run from position i, each after the escape of its plane when the
// plane changes (`plane` is the run's plane so far: ascii when i begins the run); gives the
// position after the last. The characters of one plane go up to eight at a time.
template <lanes_path way>
std::size_t copy_run(std::span<const std::uint8_t> text, std::size_t i, writer& out,
                     run_mode plane) {
    for (;;) {
        std::uint8_t b = byte_at(text, i), c = byte_at(text, i + 1);
        if (!is_big5_lead(b) || !is_big5_trail(c))
            return i;
        bool plane2 = b >= plane2_base;
        std::int16_t base = plane2 ? plane2_base : plane1_base;
        if (plane != (plane2 ? run_mode::plane2 : run_mode::plane1)) {
            out.put('~', plane2 ? '<' : '>');
            plane = plane2 ? run_mode::plane2 : run_mode::plane1;
        }
        // Eight at a time while all eight are of the plane; at least the character at i is.
        std::size_t from = i;
        i = copy_pair_lanes<way>(text, i, out, base, fold_pairs);
        if (i != from)
            continue;
        std::int16_t first = b, second = c;
        big5_to_plane(first, second, base);
        out.put(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
        i += 2;
    }
}

template <lanes_path way> void fold(std::span<const std::uint8_t> text, area& to) {
    writer out(to);
    std::size_t i = 0;
#if defined(KIROS_AVX2)
    if constexpr (way == lanes_path::avx2) {
        run_mode mode = run_mode::ascii;
        i = avx2::fold_big5_windows(text, i, out, mode);
        if (mode != run_mode::ascii) {
            i = copy_run<way>(text, i, out, mode);
            out.put('~', '}');
        }
    }
#endif
    while ((i = copy_plain<way>(text, i, out)) < text.size()) {
        std::uint8_t b = text[i];
        if (is_big5_lead(b) && is_big5_trail(byte_at(text, i + 1))) {
            i = copy_run<way>(text, i, out, run_mode::ascii);
            out.put('~', '}');
            continue;
        }
        if (b == '~')
            out.put('~');
        out.put(b);
        ++i;
    }
}

} // namespace

void fold_big5_text(std::span<const std::uint8_t> text, area& to) {
    on_selected_way([&](auto way) { fold<way.value>(text, to); });
}

std::int16_t fold_big5(const char* chunk, char* out, std::int16_t size) {
    area a = open_area(out, size);
    fold_big5_text(chunk_bytes(chunk), a);
    return close_area(a);
}

} // namespace convert
