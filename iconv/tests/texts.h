// Texts for the tests: the characters of GB2312 and BIG5 as the system's iconv has them, and
// random texts made of them mixed with ASCII, tildes, line feeds and NULs, in lines short and
// long; text in glibc's internal form; and a text's lines beside the fold programs' chunks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace iconvtest {

enum class charset { gb2312, big5 };

// Every character of two bytes that the system's iconv converts from the charset.
const std::vector<std::string>& characters(charset set);

// Those of them that the system's iconv also converts to charset `other`.
std::vector<std::string> characters_also_in(charset set, const char* other);

// About `bytes` bytes of text in the 8-bit charset (its characters, or those given); lines up
// to `longest` bytes.
std::string random_text(charset set, std::uint64_t seed, std::size_t bytes,
                        std::size_t longest = 600);
std::string random_text(const std::vector<std::string>& chars, std::uint64_t seed,
                        std::size_t bytes, std::size_t longest = 600);

// The text in UTF-8, through the system's own conversion of the charset.
std::string to_utf8(charset set, const std::string& text);

// Text in glibc's internal form: UCS-4 in the host's order.
std::string ucs4(std::u32string_view text);

// The lines of a text, each with its line feed (the last one without, if the text ends so).
std::vector<std::string> lines_of(const std::string& text);

// Whether a fold program cuts a character of the 8-bit line apart: one whose first byte is the
// last of a chunk of 254 bytes. (All other lines it folds as the modules encode them.)
bool cut_by_a_chunk(charset set, const std::string& line);

} // namespace iconvtest
