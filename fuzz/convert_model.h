// A plain model of the four conversion routines and of the converters' line loops, byte by
// byte as the routines are described, for the converter fuzz targets to hold the real ones to.
// Only the fold and unfold of one chunk are modelled here; the storing rule and the output area
// are the targets' concern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace model {

using Bytes = std::vector<uint8_t>;

inline uint8_t at(std::span<const uint8_t> s, size_t i) {
    return i < s.size() ? s[i] : 0; // the chunk's NUL after its last byte
}

inline bool big5_lead(uint8_t b) {
    return b >= 0xA1 && b <= 0xFE;
}
inline bool big5_trail(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}
inline bool gb_byte(uint8_t b) {
    return b >= 0xA1 && b <= 0xFE;
}

inline Bytes fold_big5(std::span<const uint8_t> s) {
    Bytes out;
    int plane = 0;
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = s[i];
        const uint8_t c = at(s, i + 1);
        if (big5_lead(b) && big5_trail(c)) {
            const int wanted = b <= 0xC8 ? 1 : 2;
            const int base = wanted == 1 ? 0xA1 : 0xC9;
            if (plane != wanted) {
                out.push_back('~');
                out.push_back(wanted == 1 ? '>' : '<');
            }
            const int t = c < 0x80 ? c - 0x40 : c - 0x62;
            const int index = (b - base) * 157 + t;
            out.push_back(static_cast<uint8_t>(index / 94 + 0x21));
            out.push_back(static_cast<uint8_t>(index % 94 + 0x21));
            plane = wanted;
            i += 2;
            continue;
        }
        if (plane != 0) {
            out.push_back('~');
            out.push_back('}');
            plane = 0;
        }
        if (b == '~') {
            out.push_back('~');
        }
        out.push_back(b);
        ++i;
    }
    if (plane != 0) {
        out.push_back('~');
        out.push_back('}');
    }
    return out;
}

inline Bytes unfold_big5(std::span<const uint8_t> s) {
    Bytes out;
    int plane = 0;
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = s[i];
        const uint8_t c = at(s, i + 1);
        if (plane == 0) {
            if (b == '~' && (c == '>' || c == '<')) {
                plane = c == '>' ? 1 : 2;
                i += 2;
            } else if (b == '~' && c == '~') {
                out.push_back('~');
                i += 2;
            } else {
                out.push_back(b);
                ++i;
            }
            continue;
        }
        if (b == '~' && (c == '}' || c == (plane == 1 ? '<' : '>'))) {
            plane = c == '}' ? 0 : 3 - plane;
            i += 2;
            continue;
        }
        // A pair, whatever its bytes; 16-bit arithmetic, division truncating toward zero.
        const int index = (b - 0x21) * 94 + (c - 0x21);
        const int t = index % 157;
        const int lead = index / 157 + (plane == 1 ? 0xA1 : 0xC9);
        const int trail = t <= 62 ? t + 0x40 : t + 0x62;
        out.push_back(static_cast<uint8_t>(lead));
        out.push_back(static_cast<uint8_t>(trail));
        i += 2;
    }
    return out;
}

// FE FD would fold to "~}", which ends a run: those two bytes are copied as they are.
inline Bytes fold_gb(std::span<const uint8_t> s) {
    Bytes out;
    bool run = false;
    const auto close = [&] {
        if (run) {
            out.push_back('~');
            out.push_back('}');
            run = false;
        }
    };
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = s[i];
        const uint8_t c = at(s, i + 1);
        if (gb_byte(b) && gb_byte(c) && !(b == 0xFE && c == 0xFD)) {
            if (!run) {
                out.push_back('~');
                out.push_back('{');
                run = true;
            }
            out.push_back(b & 0x7F);
            out.push_back(c & 0x7F);
            i += 2;
        } else if (b == 0xFE && c == 0xFD) {
            close();
            out.push_back(b);
            out.push_back(c);
            i += 2;
        } else {
            close();
            if (b == '~') {
                out.push_back('~');
            }
            out.push_back(b);
            ++i;
        }
    }
    close();
    return out;
}

inline Bytes unfold_hz(std::span<const uint8_t> s) {
    Bytes out;
    bool run = false;
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = s[i];
        const uint8_t c = at(s, i + 1);
        if (!run) {
            if (b == '~' && c == '{') {
                run = true;
                i += 2;
            } else if (b == '~' && c == '~') {
                out.push_back('~');
                i += 2;
            } else {
                out.push_back(b);
                ++i;
            }
        } else if (b == '~' && c == '}') {
            run = false;
            i += 2;
        } else {
            out.push_back(b | 0x80);
            out.push_back(c | 0x80);
            i += 2;
        }
    }
    return out;
}

using Routine = Bytes (*)(std::span<const uint8_t>);

// A chunk as the programs convert it: the pieces between its NULs each on their own, the NULs
// copied.
inline void convert_chunk(Routine routine, std::span<const uint8_t> chunk, Bytes& out) {
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < chunk.size() && chunk[end] != 0) {
            ++end;
        }
        const Bytes piece = routine(chunk.subspan(start, end - start));
        out.insert(out.end(), piece.begin(), piece.end());
        if (end == chunk.size()) {
            return;
        }
        out.push_back(0);
        start = end + 1;
    }
}

// A whole input through a program's line loop. A fold program reads chunks as a line read of
// 254 bytes does (a line, or 254 bytes of a longer one); an unfold program whole lines.
inline Bytes line_loop(Routine routine, std::span<const uint8_t> input, size_t chunk_limit) {
    Bytes out;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = start;
        while (end < input.size() && end - start < chunk_limit) {
            if (input[end++] == '\n') {
                break;
            }
        }
        convert_chunk(routine, input.subspan(start, end - start), out);
        start = end;
    }
    return out;
}

constexpr size_t fold_chunk = 254;
constexpr size_t whole_lines = SIZE_MAX;

} // namespace model
