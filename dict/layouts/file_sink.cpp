// dict/layouts/: the file writers and their sinks.
// The output file, replaced whole through the host's replacing file.
#include "dict/layouts/file_sink.h"

#include <cstdio>

namespace lex {

bool FileSink::open() {
    return file_.open(name_);
}

bool FileSink::write(std::span<const std::uint8_t> bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_.stream()) == bytes.size();
}

bool FileSink::commit() {
    return file_.commit();
}

void FileSink::discard() {
    file_.discard();
}

} // namespace lex
