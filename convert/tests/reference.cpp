// The plain model of the four conversions.
#include "convert/tests/reference.h"

#include <algorithm>
#include <cstdint>

namespace converttest {

namespace {

// Past the end this reads as 0, which is neither a trail byte nor part of an escape, so looking
// ahead from the last byte needs no test of its own.
std::uint8_t at(std::string_view s, std::size_t i) {
    return i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0;
}

bool in(std::uint8_t b, int from, int to) {
    return b >= from && b <= to;
}

void put(std::string& out, int byte) {
    out.push_back(static_cast<char>(byte & 0xFF));
}

// A Big5 character and its pair in the plane whose leads begin at `base`: the character's index
// in the plane (157 trails to a lead) laid out in rows of 94 from 0x21. The way back is given any
// bytes: its int arithmetic truncates toward zero, and only the low 8 bits are kept.
void put_pair(std::string& out, std::uint8_t lead, std::uint8_t trail, int base) {
    // Trails 0x40..0x7E give 0..62 and 0xA1..0xFE give 63..156, closing the gap between the two
    // ranges. With base 0xA1, the pair A4 40 has index 3 * 157 + 0 = 471, row 5 and column 1, and
    // is written 26 22.
    int t = trail < 0x80 ? trail - 0x40 : trail - 0x62;
    int index = (lead - base) * 157 + t;
    put(out, index / 94 + 0x21);
    put(out, index % 94 + 0x21);
}

void put_big5(std::string& out, std::uint8_t first, std::uint8_t second, int base) {
    // 26 22 gives 5 * 94 + 1 = 471 again, hence A4 40. A line feed paired with 0 gives -2195:
    // quotient -13, remainder -154, and with base 0xA1 the bytes 94 A6.
    int index = (first - 0x21) * 94 + (second - 0x21);
    int t = index % 157;
    put(out, index / 157 + base);
    put(out, t <= 62 ? t + 0x40 : t + 0x62);
}

std::string convert_pieces(model_routine routine, std::string_view chunk) {
    std::string out;
    for (;;) {
        std::size_t nul = chunk.find('\0');
        // Each piece starts the routine afresh in its ASCII state, so no run carries over a NUL.
        // Without a NUL, substr takes all that is left, possibly nothing.
        out += routine(chunk.substr(0, nul));
        if (nul == std::string_view::npos)
            return out;
        out.push_back('\0');
        chunk.remove_prefix(nul + 1);
    }
}

} // namespace

std::string model_fold_big5(std::string_view chunk) {
    std::string out;
    int state = 0; // 0 ASCII, 1 plane 1, 2 plane 2
    std::size_t i = 0;
    while (i < chunk.size()) {
        std::uint8_t b = at(chunk, i), c = at(chunk, i + 1);
        if (in(b, 0xA1, 0xFE) && (in(c, 0x40, 0x7E) || in(c, 0xA1, 0xFE))) {
            if (b <= 0xC8) {
                // An escape is written only where the plane changes; one plane's run passes
                // straight to the other's without "~}" between them.
                if (state != 1)
                    out += "~>";
                put_pair(out, b, c, 0xA1);
                state = 1;
            } else {
                if (state != 2)
                    out += "~<";
                put_pair(out, b, c, 0xC9);
                state = 2;
            }
            i += 2;
        } else {
            // The run must be closed before the byte goes out, or an unfold would take it for half
            // of a pair. A lead without a valid trail also comes here, alone; the byte after it is
            // then examined afresh.
            if (state != 0)
                out += "~}";
            if (b == '~')
                out += '~';
            put(out, b);
            state = 0;
            i += 1;
        }
    }
    if (state != 0)
        out += "~}";
    return out;
}

std::string model_unfold_big5(std::string_view chunk) {
    std::string out;
    int state = 0;
    std::size_t i = 0;
    while (i < chunk.size()) {
        std::uint8_t b = at(chunk, i), c = at(chunk, i + 1);
        if (state == 0) {
            if (b == '~' && (c == '>' || c == '<')) {
                state = c == '>' ? 1 : 2;
                i += 2;
            } else if (b == '~' && c == '~') {
                out += '~';
                i += 2;
            } else {
                // A tilde that starts no escape is copied alone, so the next byte is still judged
                // by itself.
                put(out, b);
                i += 1;
            }
            continue;
        }
        if (b == '~' && c == '}') {
            state = 0;
        } else if (b == '~' && c == (state == 1 ? '<' : '>')) {
            state = 3 - state;
        } else {
            // A last byte without a partner is paired with the 0 from at(); i then ends one past
            // the size, which the loop test allows.
            put_big5(out, b, c, state == 1 ? 0xA1 : 0xC9);
        }
        i += 2;
    }
    return out;
}

std::string model_fold_gb(std::string_view chunk) {
    std::string out;
    bool run = false;
    std::size_t i = 0;
    while (i < chunk.size()) {
        std::uint8_t b = at(chunk, i), c = at(chunk, i + 1);
        bool pair = in(b, 0xA1, 0xFE) && in(c, 0xA1, 0xFE);
        // With bit 7 cleared, FE FD would become 7E 7D, the "~}" that ends a run.
        if (pair && !(b == 0xFE && c == 0xFD)) {
            if (!run)
                out += "~{";
            run = true;
            put(out, b & 0x7F);
            put(out, c & 0x7F);
            i += 2;
        } else {
            if (run)
                out += "~}";
            run = false;
            if (b == '~')
                out += '~';
            put(out, b);
            i += 1;
            if (pair) { // FE FD: both bytes copied
                put(out, c);
                i += 1;
            }
        }
    }
    if (run)
        out += "~}";
    return out;
}

std::string model_unfold_hz(std::string_view chunk) {
    std::string out;
    bool run = false;
    std::size_t i = 0;
    while (i < chunk.size()) {
        std::uint8_t b = at(chunk, i), c = at(chunk, i + 1);
        if (!run) {
            if (b == '~' && c == '{') {
                run = true;
                i += 2;
            } else if (b == '~' && c == '~') {
                out += '~';
                i += 2;
            } else {
                put(out, b);
                i += 1;
            }
            continue;
        }
        if (b == '~' && c == '}') {
            run = false;
        } else {
            // Any two bytes count as a character here: a line feed left alone at the end comes out
            // as 8A 80.
            put(out, b | 0x80);
            put(out, c | 0x80);
        }
        i += 2;
    }
    return out;
}

std::string model_fold_program(model_routine fold, std::string_view input) {
    std::string out;
    while (!input.empty()) {
        // The cut ignores character boundaries: a lead in byte 254 is converted without its trail,
        // which opens the next chunk.
        std::size_t length = std::min<std::size_t>(input.size(), 254);
        std::size_t line_feed = input.substr(0, length).find('\n');
        if (line_feed != std::string_view::npos)
            length = line_feed + 1;
        out += convert_pieces(fold, input.substr(0, length));
        input.remove_prefix(length);
    }
    return out;
}

std::string model_unfold_program(model_routine unfold, std::string_view input) {
    std::string out;
    while (!input.empty()) {
        std::size_t line_feed = input.find('\n');
        // A last line without a line feed is still a chunk. The length is at least 1, so the loop
        // always advances.
        std::size_t length = line_feed == std::string_view::npos ? input.size() : line_feed + 1;
        out += convert_pieces(unfold, input.substr(0, length));
        input.remove_prefix(length);
    }
    return out;
}

} // namespace converttest
