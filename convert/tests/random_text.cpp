// Random inputs for the converter tests.
#include "convert/tests/random_text.h"

namespace converttest {

// The state is a counter moved by a fixed odd step, wrapping modulo 2^64, and the shifts and
// multiplications scramble a copy of it. The seed alone decides the sequence, and a seed of 0
// works too.
std::uint64_t random_source::next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

namespace {

char byte(unsigned b) {
    return static_cast<char>(b);
}

void gb_character(random_source& rng, std::string& out) {
    out += byte(0xA1 + rng.below(94));
    out += byte(0xA1 + rng.below(94));
}

// The leads drawn are lead_from to lead_from + leads - 1: 0xA1 with 40 stays in plane 1, up to
// 0xC8, and 0xC9 with 54 in plane 2, up to 0xFE.
void big5_character(random_source& rng, std::string& out, unsigned lead_from, unsigned leads) {
    out += byte(lead_from + rng.below(leads));
    unsigned t = rng.below(157);
    out += byte(t < 63 ? 0x40 + t : 0x62 + t);
}

// The range 0x21 to 0x7E includes the tilde, so a run may meet an escape in its middle.
void printable_pairs(random_source& rng, std::string& out, unsigned count) {
    for (unsigned k = 0; k < 2 * count; ++k)
        out += byte(0x21 + rng.below(94));
}

} // namespace

std::string random_text(random_source& rng, const text_shape& shape) {
    static const char* const escapes[] = {"~{", "~}", "~>", "~<", "~~"};
    std::string out;
    // The last piece is not cut, so the result can pass the length by up to 71 bytes. A case that
    // is switched off adds nothing and the loop draws again.
    while (out.size() < shape.length) {
        switch (rng.below(16)) {
        case 0:
        case 1:
            // This byte can still be a line feed when shape.line_feeds is false, but never a NUL
            // when shape.nuls is false.
            out += byte(shape.nuls ? rng.below(256) : 1 + rng.below(255));
            break;
        case 2:
            out += byte('a' + rng.below(26));
            out += ' ';
            break;
        case 3:
            out += '~';
            break;
        case 4:
            if (shape.line_feeds)
                out += '\n';
            break;
        case 5:
            if (shape.nuls)
                out += '\0';
            break;
        case 6:
            out += escapes[rng.below(5)];
            break;
        case 7:
        case 8:
            gb_character(rng, out);
            break;
        case 9:
        case 10:
            big5_character(rng, out, 0xA1, 94);
            break;
        case 11:
            for (unsigned n = 5 + rng.below(30); n > 0; --n)
                gb_character(rng, out);
            break;
        case 12: {
            // The plane is drawn once for the whole run, so folding it needs no change of escape.
            bool plane2 = rng.below(2) != 0;
            for (unsigned n = 5 + rng.below(30); n > 0; --n)
                big5_character(rng, out, plane2 ? 0xC9 : 0xA1, plane2 ? 54 : 40);
            break;
        }
        case 13:
            out += "~{";
            printable_pairs(rng, out, 5 + rng.below(30));
            // One run in three stays open, so that what follows is read as part of it.
            if (rng.below(3) != 0)
                out += "~}";
            break;
        default:
            out += rng.below(2) != 0 ? "~>" : "~<";
            printable_pairs(rng, out, 5 + rng.below(30));
            if (rng.below(3) != 0)
                out += "~}";
            break;
        }
    }
    return out;
}

} // namespace converttest
