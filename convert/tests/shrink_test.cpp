// A mapped input that shrinks or grows while it is converted. The conversion routine cuts the
// input file short (or adds to it) the first time it is called, before it reads a byte: every
// block is then read after the change, pages past the new end fault (or, in the last page, read
// as zeros), and the run must go on as reading the file would have: the conversion of what the
// file now holds, read without error.
#include "convert/pipeline.h"
#include "convert/tests/program_model.h"
#include "convert/tests/random_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// The change the routines make before their first conversion: the file cut to `size`, or
// `added` written at its end.
struct pending_cut {
    std::mutex mutex;
    bool done = false;
    std::string path;
    off_t size = 0;
    std::string added;
};

pending_cut& cut() {
    static pending_cut c;
    return c;
}

void arm_cut(const std::string& path, off_t size, const std::string& added = "") {
    std::lock_guard lock(cut().mutex);
    cut().done = false;
    cut().path = path;
    cut().size = size;
    cut().added = added;
}

void cut_once() {
    std::lock_guard lock(cut().mutex);
    if (cut().done)
        return;
    cut().done = true;
    if (cut().added.empty()) {
        ASSERT_EQ(truncate(cut().path.c_str(), cut().size), 0);
        return;
    }
    int fd = open(cut().path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, cut().added.data(), cut().added.size()),
              static_cast<ssize_t>(cut().added.size()));
    close(fd);
}

void shrinking_fold_gb(std::span<const std::uint8_t> text, convert::area& out) {
    cut_once();
    convert::fold_gb_text(text, out);
}

void shrinking_unfold_hz(convert::unfold_state& state, std::span<const std::uint8_t> bytes,
                         convert::area& out) {
    cut_once();
    convert::unfold_hz_stream(state, bytes, out);
}

const convert::converter fold{.name = "simpfold", .fold = shrinking_fold_gb};
const convert::converter unfold{.name = "simpunfold",
                                .unfold_stream = shrinking_unfold_hz,
                                .unfold_end = convert::unfold_hz_end};

// Runs the program over the file at `path` into `out_path`, `threads` converting.
convert::stream_result run_on_file(const convert::converter& program, const std::string& path,
                                   const std::string& out_path, unsigned threads) {
    int in = open(path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(in, 0);
    EXPECT_GE(out, 0);
    convert::stream_options options;
    options.threads = threads;
    options.map_from = 1;
    convert::stream_result r = convert::convert_stream(program, in, out, options);
    close(in);
    close(out);
    return r;
}

TEST(ShrinkingInput, ConvertsWhatTheFileStillHolds) {
    converttest::random_source rng{41};
    converttest::text_shape shape;
    shape.length = 6 << 20;
    const std::string input = converttest::random_text(rng, shape);
    TempDir dir;
    // Inside the first block (later pages fault), in its last page before the block ends (reads
    // as zeros, no fault), inside a later block, at a page boundary, and nothing left.
    for (std::size_t size : {std::size_t{300001}, (std::size_t{1} << 20) - 4000,
                             (std::size_t{4} << 20) + 3, std::size_t{2} << 20, std::size_t{0}}) {
        for (unsigned threads : {1u, 4u}) {
            for (const convert::converter* program : {&fold, &unfold}) {
                SCOPED_TRACE(std::string(program->name) + " cut to " + std::to_string(size) +
                             ", threads " + std::to_string(threads));
                write_file(dir.file("in"), input);
                arm_cut(dir.file("in"), static_cast<off_t>(size));
                convert::stream_result r =
                    run_on_file(*program, dir.file("in"), dir.file("out"), threads);
                EXPECT_TRUE(r.read_ok);
                EXPECT_TRUE(r.write_ok);
                EXPECT_TRUE(read_file(dir.file("out")) ==
                            converttest::converted(program->name, input.substr(0, size)));
            }
        }
    }
}

// A file that grows while it is read is read to its new end, as reading it would.
TEST(ShrinkingInput, AGrowingFileIsReadToItsNewEnd) {
    converttest::random_source rng{43};
    converttest::text_shape shape;
    shape.length = 3 << 20;
    const std::string input = converttest::random_text(rng, shape);
    shape.length = 100000;
    const std::string added = converttest::random_text(rng, shape);
    TempDir dir;
    for (unsigned threads : {1u, 4u}) {
        for (const convert::converter* program : {&fold, &unfold}) {
            SCOPED_TRACE(std::string(program->name) + ", threads " + std::to_string(threads));
            write_file(dir.file("in"), input);
            arm_cut(dir.file("in"), 0, added);
            convert::stream_result r =
                run_on_file(*program, dir.file("in"), dir.file("out"), threads);
            EXPECT_TRUE(r.read_ok);
            EXPECT_TRUE(read_file(dir.file("out")) ==
                        converttest::converted(program->name, input + added));
        }
    }
}

} // namespace
