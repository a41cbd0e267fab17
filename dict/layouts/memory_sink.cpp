// dict/layouts/: the file writers and their sinks.
// The file a writer writes, kept in memory.
#include "dict/layouts/sink.h"

namespace lex {

bool MemorySink::open() {
    bytes_.clear();
    committed_ = false;
    return true;
}

bool MemorySink::write(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
}

bool MemorySink::commit() {
    committed_ = true;
    return true;
}

void MemorySink::discard() {
    bytes_.clear();
    committed_ = false;
}

} // namespace lex
