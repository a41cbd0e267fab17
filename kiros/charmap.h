// What each cell of the screen shows, as Unicode characters: code page 437 for single-byte
// cells (with the PC's glyphs for the control codes 00h-1Fh and 7Fh), GB2312 for a double-byte
// pair in Chinese mode; both through the C library's iconv. The text renderer and the picture
// share it.
#pragma once

#include "kiros/services.h"

#include <cstdint>
#include <iconv.h>
#include <optional>
#include <vector>

namespace kiros {

constexpr char32_t replacement_char = 0xFFFD;

// The converters from the screen's two character sets to Unicode.
class Charmap {
  public:
    Charmap(); // throws std::runtime_error when the C library lacks one of them
    ~Charmap();
    Charmap(const Charmap&) = delete;
    Charmap& operator=(const Charmap&) = delete;

    // The character a single-byte cell shows.
    char32_t single(std::uint8_t ch);
    // The character of a GB2312 pair, or nothing for a pair that is no GB2312 character.
    std::optional<char32_t> pair(std::uint8_t first, std::uint8_t second);

  private:
    iconv_t cp437_;
    iconv_t gb2312_;
};

// One character as the screen shows it.
struct Shown {
    int col = 0;       // its first column
    int width = 1;     // columns: 1, or 2 for a double-byte character
    char32_t code = 0; // what it shows
    bool known = true; // false for a double-byte pair that is no GB2312 character
    std::uint8_t attr = 0x07;
};

// A row from column 0 to `end` (exclusive) as the characters it shows, left to right, each
// column covered once. In Chinese mode a lead cell and its trail are one character.
std::vector<Shown> shown_row(Charmap& cm, const State& state, int row, int end = screen_cols);

} // namespace kiros
