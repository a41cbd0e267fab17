// Texts for the tests: the characters of GB2312 and BIG5 as the system's iconv has them, and
// random texts made of them mixed with ASCII, tildes, line feeds and NULs, in lines short and
// long.
#pragma once

#include <cstdint>
#include <string>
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

} // namespace iconvtest
