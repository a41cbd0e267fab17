// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// GB2312 (EUC-CN) and Big5 to and from UTF-8, through the C library's iconv.
#include "dict/port/charset.h"

#include "dict/port/table_lines.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace lexport {

namespace {

const char* iconv_name(Charset cs) {
    return cs == Charset::big5 ? "BIG5" : "GB2312";
}

iconv_t handle(void* cd) {
    return static_cast<iconv_t>(cd);
}

} // namespace

const char* charset_name(Charset cs) {
    return cs == Charset::big5 ? "big5" : "gb2312";
}

std::uint8_t code_type_of(Charset cs) {
    return cs == Charset::big5 ? 2 : 1;
}

Recoder::Recoder(Charset cs, bool to_charset) {
    const iconv_t cd =
        to_charset ? iconv_open(iconv_name(cs), "UTF-8") : iconv_open("UTF-8", iconv_name(cs));
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv has no conversion for ") + iconv_name(cs));
    cd_ = cd;
}

Recoder::~Recoder() {
    iconv_close(handle(cd_));
}

std::optional<std::string> Recoder::convert(std::string_view text) {
    // Back to the initial state: a failed conversion before may have left a shift state.
    iconv(handle(cd_), nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* to = out.data();
    std::size_t out_left = out.size();
    while (in_left > 0) {
        if (iconv(handle(cd_), &in, &in_left, &to, &out_left) != static_cast<std::size_t>(-1))
            continue;
        if (errno != E2BIG)
            return std::nullopt;
        const std::size_t used = out.size() - out_left;
        out.resize(out.size() * 2);
        to = out.data() + used;
        out_left = out.size() - used;
    }
    if (iconv(handle(cd_), nullptr, nullptr, &to, &out_left) == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

std::optional<std::string> double_byte_codes(Recoder& to, std::string_view text) {
    std::optional<std::string> codes = to.convert(text);
    // Both charsets write a character as one byte or two: two bytes for every character
    // means no single-byte one among them.
    if (codes && codes->size() != 2 * utf8_length(text))
        return std::nullopt;
    return codes;
}

} // namespace lexport
