// Helpers for the converter tests.
#include "convert/tests/bytes.h"

#include <cstdio>
#include <stdexcept>

namespace converttest {

// Digits are taken two at a time and spaces skipped only between pairs: "A4 40" reads A4 at 0,
// skips 2, reads 40 at 3.
std::string hex(std::string_view text) {
    std::string bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

std::string show(std::string_view bytes) {
    std::string text;
    // Taken as unsigned char, since a negative char would widen to int and print A4 as FFFFFFA4.
    for (unsigned char b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", b);
        if (!text.empty())
            text.push_back(' ');
        text += two;
    }
    return text;
}

chunk_result run_chunk(chunk_routine routine, const std::string& chunk, std::int16_t size) {
    // The routine sees only c_str(), so an inner NUL would silently cut the chunk short.
    if (chunk.find('\0') != std::string::npos)
        throw std::invalid_argument("a chunk holds no NUL");
    std::vector<char> area(size > 0 ? static_cast<std::size_t>(size) : 1, '\x55');
    chunk_result result;
    result.dropped = routine(chunk.c_str(), area.data(), size);
    // For a size of 0 or less the routine writes no NUL, so the 0x55 fill must not be read as a
    // string.
    if (size > 0)
        result.stored = std::string(area.data());
    return result;
}

std::string convert_chunk(chunk_routine routine, const std::string& chunk) {
    chunk_result r = run_chunk(routine, chunk, INT16_MAX);
    // At most 32766 bytes fit beside the NUL; a longer result throws instead of coming back cut.
    if (r.dropped != 0)
        throw std::length_error("chunk too long for the area");
    return r.stored;
}

} // namespace converttest
