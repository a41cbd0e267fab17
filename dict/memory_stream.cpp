// Streams into memory, through the C library's memory streams.
#include "dict/memory_stream.h"

#include <cstdlib>
#include <new>

namespace lex {

MemoryStream::MemoryStream() : f_(open_memstream(&buf_, &size_)) {
    if (f_ == nullptr)
        throw std::bad_alloc();
}

MemoryStream::~MemoryStream() {
    std::fclose(f_);
    std::free(buf_);
}

std::string MemoryStream::text() {
    std::fflush(f_);
    return std::string(buf_ + mark_, size_ - mark_);
}

void MemoryStream::clear() {
    std::fflush(f_);
    mark_ = size_;
}

} // namespace lex
