// Texts for the tests (texts.h).
#include "iconv/tests/texts.h"

#include "iconv/tests/feed.h"

#include <cstring>
#include <random>
#include <stdexcept>

namespace iconvtest {

namespace {

// Tries every pair with a lead of A1 to FE and a trail of 40 to FE, so the result is in ascending
// byte order.
std::vector<std::string> ask_iconv(const char* name) {
    std::vector<std::string> found;
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            std::string c{static_cast<char>(lead), static_cast<char>(trail)};
            converted u = through_iconv("UTF-32BE", name, c);
            // UTF-32BE output has no byte order mark, so four bytes mean exactly one character; a
            // pair that converts to two code points is left out.
            if (u.error == 0 && u.out.size() == 4)
                found.push_back(c);
        }
    }
    return found;
}

} // namespace

const std::vector<std::string>& characters(charset set) {
    // Both tables are built on the first call, whichever set is asked for, and live until the
    // program ends, so the reference returned stays valid.
    static const std::vector<std::string> gb = ask_iconv("GB2312");
    static const std::vector<std::string> big5 = ask_iconv("BIG5");
    return set == charset::gb2312 ? gb : big5;
}

std::vector<std::string> characters_also_in(charset set, const char* other) {
    std::vector<std::string> kept;
    for (const auto& c : characters(set)) {
        if (through_iconv(other, set == charset::gb2312 ? "GB2312" : "BIG5", c).error == 0)
            kept.push_back(c);
    }
    return kept;
}

std::string random_text(charset set, std::uint64_t seed, std::size_t bytes, std::size_t longest) {
    return random_text(characters(set), seed, bytes, longest);
}

// The same seed gives the same text. The text may run one byte past `bytes`, when a pair or "\r\n"
// is added at the last free byte.
std::string random_text(const std::vector<std::string>& chars, std::uint64_t seed,
                        std::size_t bytes, std::size_t longest) {
    std::mt19937_64 random(seed);
    // `n` must not be 0, so `longest` has to be at least 1 and `chars` must not be empty.
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string text;
    std::size_t line_end = 1 + below(longest);
    std::size_t line_start = 0;
    while (text.size() < bytes) {
        if (text.size() - line_start >= line_end) {
            text += below(8) == 0 ? "\r\n" : "\n";
            line_start = text.size();
            line_end = below(4) == 0 ? below(longest) + 1 : below(80) + 1;
            continue;
        }
        // Of twelve draws, eight give a character from `chars`, two a small letter, one a tilde,
        // and one a NUL or printable ASCII.
        switch (below(12)) {
        case 0:
            text += '~';
            break;
        case 1:
            // The range ends at 0x7E and has no line feed, so lines end only where the branch
            // above ends them.
            text += static_cast<char>(below(4) == 0 ? 0 : 0x20 + below(0x5F));
            break;
        case 2:
        case 3:
            text += static_cast<char>('a' + below(26));
            break;
        default:
            text += chars[below(chars.size())];
        }
    }
    return text;
}

std::string to_utf8(charset set, const std::string& text) {
    converted u = through_iconv("UTF-8", set == charset::gb2312 ? "GB2312" : "BIG5", text);
    if (u.error != 0)
        throw std::runtime_error("the system's iconv cannot convert a test text");
    return u.out;
}

std::string ucs4(std::u32string_view text) {
    std::string bytes(text.size() * 4, '\0');
    // Copying the char32_t values as they lie in memory is what gives the host's byte order.
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // `end` is one past the line feed: "a\nb" gives "a\n" and "b", "a\n" gives one line, and
        // an empty text none.
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

bool cut_by_a_chunk(charset set, const std::string& line) {
    // Steps by whole characters, since a trail byte can look like a lead byte.
    for (std::size_t i = 0; i < line.size();) {
        auto b = static_cast<unsigned char>(line[i]);
        bool pair = set == charset::gb2312 ? b >= 0xA1 : b >= 0xA1 && b != 0xFF;
        // Offsets 0 to 253 are the first chunk: a pair at 252 fits in it, while one at 253 has its
        // second byte in the next.
        if (pair && i % 254 == 253)
            return true;
        i += pair ? 2 : 1;
    }
    return false;
}

} // namespace iconvtest
