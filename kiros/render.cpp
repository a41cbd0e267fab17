// The renderer: cells as Unicode (kiros/charmap.h), written in the chosen character set through
// iconv, PC attributes as ANSI colours.
#include "kiros/render.h"

#include "kiros/charmap.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <iconv.h>
#include <stdexcept>

namespace kiros {

namespace {

// The range of c sets the number of bytes; each byte after the first carries six bits. U+4E2D
// takes the three-byte branch and gives E4 B8 AD.
void append_utf8(char32_t c, std::string& out) {
    auto byte = [&](std::uint32_t b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | c >> 6);
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | c >> 12);
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | c >> 18);
        byte(0x80 | (c >> 12 & 0x3F));
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

// A box-drawing character (U+2500-U+257F) in ASCII: its lines' direction, or a crossing.
char box_in_ascii(char32_t c) {
    switch (c) {
    case U'─':
    case U'━':
    case U'┄':
    case U'┅':
    case U'┈':
    case U'┉':
    case U'╌':
    case U'╍':
    case U'═':
    case U'╴':
    case U'╶':
    case U'╸':
    case U'╺':
    case U'╼':
    case U'╾':
        return '-';
    case U'│':
    case U'┃':
    case U'┆':
    case U'┇':
    case U'┊':
    case U'┋':
    case U'╎':
    case U'╏':
    case U'║':
    case U'╵':
    case U'╷':
    case U'╹':
    case U'╻':
    case U'╽':
    case U'╿':
        return '|';
    case U'╱':
        return '/';
    case U'╲':
        return '\\';
    default:
        // Corners, tees and crossings end up here as '+'. The 0 tells append() that c is no
        // box-drawing character.
        return c >= 0x2500 && c <= 0x257F ? '+' : 0;
    }
}

// Writes characters in the target set; UTF-8 is encoded here, anything else through iconv.
class Encoder {
  public:
    explicit Encoder(const std::string& codeset) : utf8_(is_utf8(codeset)) {
        // cd_ keeps its "none open" value for UTF-8, and the destructor then closes nothing.
        if (utf8_)
            return;
        // The byte order is spelled out to match the low-byte-first buffer that convert() fills.
        cd_ = iconv_open(codeset.c_str(), "UTF-32LE");
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            cd_ = iconv_open("ASCII", "UTF-32LE");
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert to " + codeset);
    }
    ~Encoder() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    // A copy would hold the same descriptor, and both destructors would close it.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    void append(const Shown& s, std::string& out) {
        if (utf8_) {
            // A known character is written once even when it is two cells wide; an unknown pair
            // repeats its code for each cell.
            for (int i = 0; i < (s.known ? 1 : s.width); ++i)
                append_utf8(s.code, out);
            return;
        }
        std::string bytes;
        // The byte count must equal the cell width or the columns after it would shift. In GB2312
        // a single-cell '│' converts to two bytes, so it is turned down here and becomes '|'
        // below.
        if (s.known && convert(s.code, bytes) && bytes.size() == static_cast<std::size_t>(s.width))
            out += bytes;
        else if (char box = box_in_ascii(s.code); s.width == 1 && box != 0)
            out += box;
        else
            out.append(static_cast<std::size_t>(s.width), '?');
    }

  private:
    bool convert(char32_t c, std::string& bytes) {
        // Puts the descriptor back in its initial state, so nothing from an earlier or failed
        // conversion leaks into this character.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in_buf[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF),
                          static_cast<char>(c >> 16 & 0xFF), static_cast<char>(c >> 24 & 0xFF)};
        char out_buf[16];
        char* in = in_buf;
        char* put = out_buf;
        std::size_t in_left = sizeof in_buf, out_left = sizeof out_buf;
        if (iconv(cd_, &in, &in_left, &put, &out_left) == static_cast<std::size_t>(-1) ||
            in_left != 0)
            return false;
        // A set with shift states may need bytes to end the character cleanly.
        if (iconv(cd_, nullptr, nullptr, &put, &out_left) == static_cast<std::size_t>(-1))
            return false;
        bytes.assign(out_buf, static_cast<std::size_t>(put - out_buf));
        return true;
    }

    bool utf8_;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

// Half of a double-byte pair never counts as blank, whatever its byte, so trimming cannot cut a
// pair in two.
bool blank(const Cell& c) {
    return c.half == Half::single && (c.ch == ' ' || c.ch == 0);
}

// PC colour numbers (blue = 1, red = 4) in ANSI order (red = 1, blue = 4).
constexpr std::array<int, 8> ansi_colour{0, 4, 2, 6, 1, 5, 3, 7};

// Attribute 0x1E gives "0;93;44": colour 6 maps to 3, plus 90 for the bright bit, and background 1
// maps to 4, plus 40. The leading 0 clears what the previous attribute set, or blinking would
// carry on into later cells.
std::string sgr(std::uint8_t attr) {
    int fg = ansi_colour[attr & 0x07] + ((attr & 0x08) != 0 ? 90 : 30);
    int bg = ansi_colour[(attr >> 4) & 0x07] + 40;
    char buf[40];
    std::snprintf(buf, sizeof buf, "\x1b[0;%d;%d%sm", fg, bg, (attr & 0x80) != 0 ? ";5" : "");
    return buf;
}

std::string render_row(Charmap& cm, Encoder& enc, const State& state, int row, RenderMode mode) {
    // Trailing blanks are trimmed; on a terminal only those that show nothing.
    int end = screen_cols;
    while (end > 0) {
        const Cell& c = cell_at(state.screen, row, end - 1);
        // Attribute 0x07 is grey on black, where a blank shows nothing. A blank with another
        // attribute, such as a blue background, stops the trimming in ANSI mode.
        if (!blank(c) || (mode == RenderMode::ansi && c.attr != 0x07))
            break;
        --end;
    }
    std::string out;
    // No attribute equals -1, so in ANSI mode the first character of a row always writes its
    // colours.
    int current_attr = -1;
    for (const Shown& s : shown_row(cm, state, row, end)) {
        if (mode == RenderMode::ansi && s.attr != current_attr) {
            out += sgr(s.attr);
            current_attr = s.attr;
        }
        enc.append(s, out);
    }
    // Still -1 in plain mode and for an empty row, which then get no escape. Otherwise the colours
    // end before render() adds the newline.
    if (current_attr >= 0)
        out += "\x1b[0m";
    return out;
}

} // namespace

bool is_utf8(const std::string& codeset) {
    std::string name;
    // Drops '-' and '_' and lowers the rest, so "UTF-8" and "utf_8" both become "utf8". The cast
    // keeps negative char values away from tolower, which is undefined for them.
    for (char c : codeset)
        if (c != '-' && c != '_')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "utf8";
}

std::string render(const State& state, RenderMode mode, const std::string& codeset) {
    Charmap cm;
    // One encoder serves all rows; if it cannot be set up it throws here, before any text is made.
    Encoder enc(codeset);
    std::string out;
    for (int row = 0; row < screen_rows; ++row)
        out += render_row(cm, enc, state, row, mode) + "\n";
    return out;
}

} // namespace kiros
