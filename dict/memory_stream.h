// A stream whose bytes are kept in memory and read back as text: where an in-memory compile
// sends its report and messages, and the listing its lines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace lex {

class MemoryStream {
  public:
    MemoryStream(); // throws std::bad_alloc when there is no memory for it
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    std::FILE* file() const { return f_; }
    // What was written since the last `clear`.
    std::string text();
    void clear();

  private:
    char* buf_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mark_ = 0;
    std::FILE* f_;
};

} // namespace lex
