// Captured output and message streams, for the compiler's tests and its fuzz target.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lextest {

// A stream whose bytes can be read back as a string.
class Capture {
  public:
    Capture() : f_(open_memstream(&buf_, &size_)) {}
    ~Capture() {
        std::fclose(f_);
        std::free(buf_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::FILE* file() const { return f_; }
    // What was written since the last `clear`.
    std::string text() {
        std::fflush(f_);
        return std::string(buf_ + mark_, size_ - mark_);
    }
    void clear() {
        std::fflush(f_);
        mark_ = size_;
    }

  private:
    std::size_t mark_ = 0;
    char* buf_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* f_;
};

} // namespace lextest
