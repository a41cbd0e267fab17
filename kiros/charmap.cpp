// Screen cells to Unicode through iconv (code page 437 and GB2312 to UTF-32).
#include "kiros/charmap.h"

#include <array>
#include <stdexcept>
#include <string>

namespace kiros {

namespace {

// iconv gives the control codes for 00h-1Fh and 7Fh; a PC screen shows these glyphs.
constexpr std::array<char32_t, 32> low_glyphs{
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};
constexpr char32_t glyph_7f = U'⌂';

// iconv_open signals failure with -1 cast to iconv_t, not with null. The caller owns the result
// and must close it. Naming the byte order in UTF-32LE keeps a byte order mark out of the output.
iconv_t open_to_unicode(const char* from) {
    iconv_t cd = iconv_open("UTF-32LE", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert from ") + from);
    return cd;
}

// The one character that `size` bytes make, or nothing.
std::optional<char32_t> to_unicode(iconv_t cd, const char* bytes, std::size_t size) {
    // Puts the converter back in its initial state, so that an earlier failed conversion cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Room for two bytes, so `size` must not exceed 2.
    char in_buf[2];
    std::array<unsigned char, 8> out_buf{};
    std::copy(bytes, bytes + size, in_buf);
    char* in = in_buf;
    char* put = reinterpret_cast<char*>(out_buf.data());
    std::size_t in_left = size, out_left = out_buf.size();
    // The whole input must be used up and give exactly one four-byte unit. The output has room for
    // two, so a longer result is seen and refused.
    if (iconv(cd, &in, &in_left, &put, &out_left) == static_cast<std::size_t>(-1) || in_left != 0 ||
        out_buf.size() - out_left != 4)
        return std::nullopt;
    // Built by shifts, so the host's byte order does not matter: 92 25 00 00 gives 0x2592. The top
    // byte is widened to unsigned first, as a shift by 24 could overflow an int.
    return static_cast<char32_t>(out_buf[0] | out_buf[1] << 8 | out_buf[2] << 16 |
                                 static_cast<std::uint32_t>(out_buf[3]) << 24);
}

} // namespace

Charmap::Charmap() : cp437_(open_to_unicode("CP437")), gb2312_(nullptr) {
    // A constructor that throws gets no destructor call, so the first converter has to be closed
    // here.
    try {
        gb2312_ = open_to_unicode("GB2312");
    } catch (...) {
        iconv_close(cp437_);
        throw;
    }
}

Charmap::~Charmap() {
    iconv_close(cp437_);
    iconv_close(gb2312_);
}

char32_t Charmap::single(std::uint8_t ch) {
    if (ch < 0x20)
        return low_glyphs[ch];
    if (ch == 0x7F)
        return glyph_7f;
    char b = static_cast<char>(ch);
    return to_unicode(cp437_, &b, 1).value_or(replacement_char);
}

std::optional<char32_t> Charmap::pair(std::uint8_t first, std::uint8_t second) {
    const char b[2] = {static_cast<char>(first), static_cast<char>(second)};
    return to_unicode(gb2312_, b, 2);
}

std::vector<Shown> shown_row(Charmap& cm, const State& state, int row, int end) {
    std::vector<Shown> out;
    for (int col = 0; col < end; ++col) {
        const Cell& c = cell_at(state.screen, row, col);
        // A lead cell in the screen's last column has no trail beside it and is shown as a
        // single-byte cell.
        if (state.chinese && c.half == Half::lead && col + 1 < screen_cols) {
            std::optional<char32_t> code = cm.pair(c.ch, cell_at(state.screen, row, col + 1).ch);
            out.push_back(Shown{col, 2, code.value_or(replacement_char), code.has_value(), c.attr});
            // Steps over the trail cell, which would otherwise be shown again as a character of
            // its own.
            ++col;
        } else {
            out.push_back(Shown{col, 1, cm.single(c.ch), true, c.attr});
        }
    }
    return out;
}

} // namespace kiros
