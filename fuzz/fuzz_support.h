// What the fuzz targets share: checks that stop the run with a message, taking the fuzzer's
// bytes apart into the arguments of the code under test, and a scratch folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// A property of the code under test; failing it is a finding, like a crash.
#define FUZZ_CHECK(cond)                                                                           \
    ((cond) ? static_cast<void>(0) : fuzz::check_failed(#cond, __FILE__, __LINE__))

namespace fuzz {

[[noreturn]] inline void check_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The pieces of text between separators, empty ones included.
inline std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

// Takes bytes off the front of the input; past its end every read gives zeros.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : rest_(data, size) {}

    bool empty() const { return rest_.empty(); }
    size_t size() const { return rest_.size(); }

    uint8_t byte() {
        if (rest_.empty()) {
            return 0;
        }
        const uint8_t b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }
    uint16_t word() {
        const uint8_t lo = byte();
        return static_cast<uint16_t>(lo | byte() << 8);
    }
    std::span<const uint8_t> take(size_t n) {
        const std::span<const uint8_t> part = rest_.first(n < rest_.size() ? n : rest_.size());
        rest_ = rest_.subspan(part.size());
        return part;
    }
    std::span<const uint8_t> rest() { return take(rest_.size()); }

  private:
    std::span<const uint8_t> rest_;
};

inline std::string& work_dir() {
    static std::string dir;
    return dir;
}

inline void remove_work_dir() {
    std::error_code ec;
    std::filesystem::remove_all(work_dir(), ec);
}

// A scratch folder for the files the code under test reads and writes, gone when the process
// ends.
inline void make_work_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kiros-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    work_dir() = pattern;
    std::atexit(remove_work_dir);
}

} // namespace fuzz
