// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// The lines of a table, checked for UTF-8 before a reader sees them.
#include "dict/port/table_lines.h"

#include "dict/port/read_tables.h"

namespace lexport {

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            i++;
            continue;
        }
        std::size_t n;
        char32_t c;
        // Here n is the number of continuation bytes and c the lead byte's payload bits. C0 and C1
        // could only start overlong forms and F5 up lie past U+10FFFF, so they fall to the last
        // branch with stray continuation bytes.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        // The sequence takes n + 1 bytes, so n left is already one short; this keeps s[i + k] in
        // range below.
        if (s.size() - i <= n)
            return false;
        for (std::size_t k = 1; k <= n; k++) {
            const auto cont = static_cast<unsigned char>(s[i + k]);
            if ((cont & 0xC0) != 0x80)
                return false;
            // Six bits per continuation byte: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
            c = c << 6 | (cont & 0x3F);
        }
        // Overlong three- and four-byte forms, surrogates, and past the last code point.
        if ((n == 2 && c < 0x800) || (n == 3 && c < 0x10000) || (c >= 0xD800 && c <= 0xDFFF) ||
            c > 0x10FFFF)
            return false;
        i += n + 1;
    }
    return true;
}

// Counts the bytes that are not continuation bytes, which equals the characters only if the text
// is well-formed.
std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

Fields blank_fields(std::string_view s) {
    Fields f;
    std::size_t at = 0;
    while (f.count < Fields::kMost &&
           (at = s.find_first_not_of(" \t", at)) != std::string_view::npos) {
        // The last field may have no blank after it: min turns npos into the end of `s`, and the
        // next search then ends the loop.
        const std::size_t end = std::min(s.find_first_of(" \t", at), s.size());
        f.field[f.count++] = s.substr(at, end - at);
        at = end;
    }
    return f;
}

void bad_line(Table& t, std::uint32_t line, std::string_view what) {
    // Counted even when `bad` is full, so 25 bad lines give a count of 25 with 20 kept.
    t.bad_count++;
    if (t.bad.size() < kBadLinesKept)
        t.bad.push_back({line, std::string(what)});
}

void read_lines(std::string_view text, TableReader& reader, Table& t) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::uint32_t number = 0;
    while (!text.empty()) {
        // Without a final LF the rest is the last line; with one, no empty line follows, so "a\n"
        // is one line.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Numbered before the check, so lines that are not UTF-8 keep their place in the count.
        number++;
        if (!valid_utf8(line))
            bad_line(t, number, "not UTF-8");
        else
            reader.line(line, number, t);
    }
    // Runs even for an empty text, with 0.
    reader.end(number, t);
}

// Each call makes a new reader, because readers carry state from line to line.
Table read_table(TableKind kind, std::string_view text) {
    Table t;
    switch (kind) {
    case TableKind::rime: {
        RimeReader r;
        read_lines(text, r, t);
        break;
    }
    case TableKind::fcitx: {
        FcitxReader r;
        read_lines(text, r, t);
        break;
    }
    case TableKind::cin: {
        CinReader r;
        read_lines(text, r, t);
        break;
    }
    }
    return t;
}

const char* kind_name(TableKind kind) {
    switch (kind) {
    case TableKind::rime:
        return "rime";
    case TableKind::fcitx:
        return "fcitx";
    case TableKind::cin:
        return "cin";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

} // namespace lexport
