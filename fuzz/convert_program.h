// What the fuzz targets of the four converter programs share: running a converter's whole
// program (command line, line loop, files) in this process on bytes, and the model it is held to.
#pragma once

#include "fuzz/convert_model.h"
#include "fuzz/fuzz_support.h"

#include "convert/shell.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fuzz {

inline void write_bytes(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline model::Bytes read_bytes(const std::string& path) {
    model::Bytes bytes(std::filesystem::file_size(path));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Runs `program INPUT > OUTPUT` on `input`; checks that it ends well and gives what it wrote. Its
// banner goes nowhere. Standard output goes to the file rather than a named output, which is
// written as a new file and renamed over the old one: each run would make and rename a file.
inline model::Bytes run_program(const convert::converter& program, std::span<const uint8_t> input,
                                const char* name) {
    const std::string in_path = work_dir() + "/" + name + ".in";
    const std::string out_path = work_dir() + "/" + name + ".out";
    write_bytes(in_path, input);
    std::string arg0 = program.name;
    char* argv[] = {arg0.data(), const_cast<char*>(in_path.c_str()), nullptr};
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = dup(1);
    const int saved_err = dup(2);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    dup2(out, 1);
    dup2(null, 2);
    close(out);
    close(null);
    const int status = convert::run_converter(program, 2, argv);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    FUZZ_CHECK(status == convert::exit_ok);
    return read_bytes(out_path);
}

constexpr convert::converter tradfold{.name = "tradfold", .fold = convert::fold_big5_text};
constexpr convert::converter tradunfold{.name = "tradunfold",
                                        .unfold_stream = convert::unfold_big5_stream,
                                        .unfold_end = convert::unfold_big5_end};
constexpr convert::converter simpfold{.name = "simpfold", .fold = convert::fold_gb_text};
constexpr convert::converter simpunfold{.name = "simpunfold",
                                        .unfold_stream = convert::unfold_hz_stream,
                                        .unfold_end = convert::unfold_hz_end};

// A fold program: its output is the model's line loop, and its unfold program gives the input
// back from it.
inline void check_fold_program(const convert::converter& fold, model::Routine plain,
                               const convert::converter& unfold, const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    const model::Bytes folded = run_program(fold, input, "fold");
    FUZZ_CHECK(folded == model::fold_program(plain, input));
    const model::Bytes back = run_program(unfold, folded, "unfold");
    FUZZ_CHECK(std::equal(back.begin(), back.end(), input.begin(), input.end()));
}

// An unfold program: its output is the model's line loop; its routine fed the input in slices
// of any size (the first byte of the input picks them) gives the same.
inline void check_unfold_program(const convert::converter& unfold, model::Routine plain,
                                 const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const uint8_t slicing = in.byte();
    const std::span<const uint8_t> input = in.rest();
    const model::Bytes expected = model::unfold_program(plain, input);
    FUZZ_CHECK(run_program(unfold, input, "unfold") == expected);

    model::Bytes sliced(2 * input.size() + 16);
    convert::area out;
    out.bytes = sliced.data();
    out.room = sliced.size();
    convert::unfold_state state;
    size_t slice = 1 + slicing % 16;
    for (size_t at = 0; at < input.size(); at += slice, slice = 1 + (slice * 7 + slicing) % 23) {
        const size_t length = std::min(slice, input.size() - at);
        unfold.unfold_stream(state, input.subspan(at, length), out);
    }
    unfold.unfold_end(state, out);
    FUZZ_CHECK(out.dropped == 0);
    sliced.resize(out.stored);
    FUZZ_CHECK(sliced == expected);
}

} // namespace fuzz
