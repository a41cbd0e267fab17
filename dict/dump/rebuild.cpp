// Compiles a source text in memory, as the compiler's driver does, and compares the file it
// gives with another.
#include "dict/dump/rebuild.h"

#include "dict/compile.h"

namespace lexdump {

std::string check_round_trip(std::string_view source, std::span<const std::uint8_t> file) {
    const lex::Compiled c = lex::compile_source(source);
    if (!c.written)
        return "the compiler writes no file from the source: " + c.failure.message;
    std::size_t n = std::min(c.bytes.size(), file.size());
    for (std::size_t i = 0; i < n; i++)
        if (c.bytes[i] != file[i])
            return "the compiler would write a different file from the source (first at byte " +
                   std::to_string(i) + ")";
    if (c.bytes.size() != file.size())
        return "the compiler would write " + std::to_string(c.bytes.size()) +
               " bytes from the source, not " + std::to_string(file.size());
    return {};
}

} // namespace lexdump
