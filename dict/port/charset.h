// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// The double-byte character sets of KIROS dictionaries, and text moved between them and
// UTF-8 through iconv.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexport {

enum class Charset : std::uint8_t { gb2312, big5 };

// "gb2312", "big5": the names on the command line.
const char* charset_name(Charset cs);

// The code type a dictionary of this charset gets in its header: 1 GB2312, 2 Big5.
std::uint8_t code_type_of(Charset cs);

// One direction of conversion. Not copyable: it holds an iconv descriptor.
class Recoder {
  public:
    // UTF-8 to `cs`, or `cs` to UTF-8. Throws std::runtime_error when iconv has no such
    // conversion.
    Recoder(Charset cs, bool to_charset);
    ~Recoder();
    Recoder(const Recoder&) = delete;
    Recoder& operator=(const Recoder&) = delete;

    // The whole of `text` converted, or nothing when a character has no code in the target
    // (or `text` is not whole in the source).
    std::optional<std::string> convert(std::string_view text);

  private:
    void* cd_;
};

// The double-byte codes of UTF-8 text: every character converted to one two-byte code of
// `to`'s charset, or nothing when one has no such code (a character outside the charset,
// or one it writes in a single byte, such as ASCII).
std::optional<std::string> double_byte_codes(Recoder& to, std::string_view text);

} // namespace lexport
