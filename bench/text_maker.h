// Makes large Chinese text files for the converter benchmark: GB2312 or Big5 text whose
// characters follow the frequencies of real text (Zipf's law over the commonly used characters,
// which make 99% of the text, and the rare ones now and then), runs of 1 to 16 characters
// mixed with ASCII words, numbers and the odd tilde (about one token in seven), in lines of 20
// to 120 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

enum class encoding { gb2312, big5 };

// Writes about `bytes` bytes of text to `path`; the same seed gives the same file.
void make_text(const std::string& path, encoding enc, std::size_t bytes, std::uint64_t seed);
// The same text written to `out`; false when a write failed.
bool write_text(std::FILE* out, encoding enc, std::size_t bytes, std::uint64_t seed);

} // namespace bench
