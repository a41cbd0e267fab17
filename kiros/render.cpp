// The renderer: GB2312 and code page 437 through iconv, PC attributes as ANSI colours.
#include "kiros/render.h"

#include <array>
#include <cstdio>
#include <iconv.h>
#include <stdexcept>

namespace kiros {

namespace {

// iconv gives the control codes for 00h-1Fh and 7Fh; a PC screen shows these glyphs.
constexpr std::array<const char*, 32> low_glyphs{
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
constexpr const char* glyph_7f = "⌂";
constexpr const char* replacement = "\xEF\xBF\xBD"; // U+FFFD

class Converter {
  public:
    explicit Converter(const char* from) : cd_(iconv_open("UTF-8", from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Appends the UTF-8 form of the whole of bytes, or returns false.
    bool append(const char* bytes, std::size_t size, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in_buf[4];
        char out_buf[16];
        std::copy(bytes, bytes + size, in_buf);
        char* in = in_buf;
        char* put = out_buf;
        std::size_t in_left = size, out_left = sizeof out_buf;
        if (iconv(cd_, &in, &in_left, &put, &out_left) == static_cast<std::size_t>(-1) ||
            in_left != 0)
            return false;
        out.append(out_buf, static_cast<std::size_t>(put - out_buf));
        return true;
    }

  private:
    iconv_t cd_;
};

struct Converters {
    Converter cp437{"CP437"};
    Converter gb2312{"GB2312"};
};

void append_single(Converters& cv, std::uint8_t ch, std::string& out) {
    if (ch < 0x20) {
        out += low_glyphs[ch];
    } else if (ch == 0x7F) {
        out += glyph_7f;
    } else {
        char b = static_cast<char>(ch);
        if (!cv.cp437.append(&b, 1, out))
            out += replacement;
    }
}

// A two-column character as the text of two columns: an invalid code shows as two
// replacement marks, so that the columns after it stay where they are.
void append_double(Converters& cv, std::uint8_t first, std::uint8_t second, std::string& out) {
    char b[2] = {static_cast<char>(first), static_cast<char>(second)};
    if (!cv.gb2312.append(b, 2, out)) {
        out += replacement;
        out += replacement;
    }
}

bool blank(const Cell& c) {
    return c.half == Half::single && (c.ch == ' ' || c.ch == 0);
}

// PC colour numbers (blue = 1, red = 4) in ANSI order (red = 1, blue = 4).
constexpr std::array<int, 8> ansi_colour{0, 4, 2, 6, 1, 5, 3, 7};

std::string sgr(std::uint8_t attr) {
    int fg = ansi_colour[attr & 0x07] + ((attr & 0x08) != 0 ? 90 : 30);
    int bg = ansi_colour[(attr >> 4) & 0x07] + 40;
    char buf[40];
    std::snprintf(buf, sizeof buf, "\x1b[0;%d;%d%sm", fg, bg, (attr & 0x80) != 0 ? ";5" : "");
    return buf;
}

std::string render_row(Converters& cv, const State& state, int row, RenderMode mode) {
    // Trailing blanks are trimmed; on a terminal only those that show nothing.
    int end = screen_cols;
    while (end > 0) {
        const Cell& c = cell_at(state.screen, row, end - 1);
        if (!blank(c) || (mode == RenderMode::ansi && c.attr != 0x07))
            break;
        --end;
    }
    std::string out;
    int current_attr = -1;
    for (int col = 0; col < end; ++col) {
        const Cell& c = cell_at(state.screen, row, col);
        if (mode == RenderMode::ansi && c.attr != current_attr) {
            out += sgr(c.attr);
            current_attr = c.attr;
        }
        if (state.chinese && c.half == Half::lead && col + 1 < screen_cols) {
            append_double(cv, c.ch, cell_at(state.screen, row, col + 1).ch, out);
            ++col;
        } else {
            append_single(cv, c.ch, out);
        }
    }
    if (current_attr >= 0)
        out += "\x1b[0m";
    return out;
}

} // namespace

std::string render(const State& state, RenderMode mode) {
    Converters cv;
    std::string out;
    for (int row = 0; row < screen_rows; ++row)
        out += render_row(cv, state, row, mode) + "\n";
    return out;
}

} // namespace kiros
