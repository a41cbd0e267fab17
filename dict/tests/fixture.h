// Shared helpers for the compiler's in-process tests: a fresh compile per test, captured
// output and message streams, hex byte strings, sources read from memory, an output file and
// files read back.
#pragma once

#include "dict/compiler.h"
#include "dict/layouts/file_sink.h"
#include "dict/memory_stream.h"
#include "dict/source/reader.h"
#include "dict/store/store.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace lextest {

using Bytes = std::vector<std::uint8_t>;

// "61 E2 02" -> {0x61, 0xE2, 0x02}
inline Bytes hex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline std::string str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// The bytes of a file; empty when there is none.
inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file header that every compiled dictionary begins with, as hex.
inline constexpr const char* kFileHeader =
    "4B 52 4C 58  32 2E 33 30"
    "  0A 0D 28 43 29 20 32 30 32 36 20 4B 69 72 6F 73 20 41 75"
    "  74 68 6F 72 73 2E 0A 0D 00 00 00 00 00"
    "  1A 00 30 02 30 00 00 00";

class DictTest : public ::testing::Test {
  protected:
    void SetUp() override {
        compiler = lex::Compiler{};
        lex::alloc_store(compiler);
        out.clear();
        err.clear();
        compiler.out = out.file();
        compiler.err = err.file();
    }

    // The writers write to the file `path`, as lexforge's do.
    void output_to(const std::string& path) {
        output_name = path;
        sink = std::make_unique<lex::FileSink>(output_name);
        compiler.outfilename = output_name.c_str();
        compiler.sink = sink.get();
    }

    // Runs the source reader over `source` as the driver would; returns what it returns.
    int read_source(const std::string& source) {
        std::FILE* f = std::tmpfile();
        if (f == nullptr)
            return -100;
        std::fwrite(source.data(), 1, source.size(), f);
        std::rewind(f);
        compiler.fp = f;
        compiler.infilename = "test.src";
        int end = lex::action_loop(compiler);
        std::fclose(f);
        compiler.fp = nullptr;
        return end;
    }

    // The bytes of the store in use.
    Bytes buf() const { return Bytes(compiler.BUF.begin(), compiler.BUF.begin() + compiler.ETI); }
    std::vector<std::uint16_t> index() const {
        return std::vector<std::uint16_t>(compiler.EP.begin(), compiler.EP.begin() + compiler.EPI);
    }

    lex::Compiler compiler;
    std::string output_name;
    std::unique_ptr<lex::FileSink> sink;
    lex::MemoryStream out;
    lex::MemoryStream err;
};

} // namespace lextest
