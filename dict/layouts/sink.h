// dict/layouts/: the file writers and their sinks.
// Where a writer puts the file it writes: a sink the caller of the compile gives. The
// writer opens it, writes the parts of the file in order, and commits it once every part
// is written, or discards it after a failure; a discarded sink leaves the output as it was
// before it was opened.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lex {

class Sink {
  public:
    virtual ~Sink() = default;
    // Opens the output; false when it cannot be created.
    virtual bool open() = 0;
    // Appends `bytes`; false when they could not all be written.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    // Puts the written file in place; false when that failed, and nothing is then in place.
    virtual bool commit() = 0;
    // Drops what was written.
    virtual void discard() = 0;
};

// A file in memory: what an in-process compile gives back.
class MemorySink : public Sink {
  public:
    bool open() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    bool commit() override;
    void discard() override;
    // Whether a whole file was committed, and its bytes.
    bool committed() const { return committed_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    bool committed_ = false;
};

} // namespace lex
