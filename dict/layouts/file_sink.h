// dict/layouts/: the file writers and their sinks.
// The sink of a program that writes its dictionary or table to a named file: the file is
// replaced whole (a new file beside it, renamed over the name once every byte is written),
// so a failure leaves the old file as it was. A name that is no regular file (a device, a
// FIFO) is written directly.
#pragma once

#include "dict/layouts/sink.h"

#include "host/replace_file.h"

#include <string>

namespace lex {

class FileSink : public Sink {
  public:
    explicit FileSink(std::string name) : name_(std::move(name)) {}
    bool open() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    bool commit() override;
    void discard() override;

  private:
    std::string name_;
    host::ReplacingFile file_;
};

} // namespace lex
