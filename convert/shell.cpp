// The converter shell. The input is read in large blocks and the output gathered and written in
// large blocks; memory stays the same for any input and any line length.
//
// Fold programs cut the input into chunks as a line read of 254 bytes would, and hand the
// routine as many whole chunks at once as fold the same together. Unfold programs take every
// whole line as one chunk, however long: the routine is fed the input block by block and carries
// its state over. Both keep NUL bytes, each chunk being converted in pieces between its NULs.
#include "shell.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {

namespace {

constexpr std::size_t block_size = std::size_t{1} << 20;
constexpr std::size_t chunk_max = 254; // a fold program's chunk, as a line read of 255 takes
constexpr std::size_t stretch_most = 64 * 1024; // the most a fold program folds at once
constexpr std::size_t out_size = block_size + 4096;
constexpr char maker_notice[] = " (C) 2026 Kiros Authors.";
static_assert(sizeof maker_notice - 1 == 24);

struct streams {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    bool open_failed = false;
};

bool is_directory(std::FILE* file) {
    struct stat st {};
    return fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether `name` is the regular file that `in` reads, however it is spelled.
bool is_input_file(std::FILE* in, const char* name) {
    struct stat input {};
    struct stat named {};
    return fstat(fileno(in), &input) == 0 && S_ISREG(input.st_mode) && stat(name, &named) == 0 &&
           input.st_dev == named.st_dev && input.st_ino == named.st_ino;
}

// A directory opens but cannot be read: it counts as an input that cannot be opened.
std::FILE* open_input(const char* name) {
    std::FILE* file = std::fopen(name, "r");
    if (file != nullptr && is_directory(file)) {
        std::fclose(file);
        file = nullptr;
    }
    return file;
}

// Opening the input itself for writing would truncate it before it is read.
std::FILE* open_output(const char* name, std::FILE* in) {
    if (is_input_file(in, name))
        return nullptr;
    return std::fopen(name, "w");
}

streams open_files(int argc, char** argv) {
    streams files;
    int position = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (position == 0) {
            position = 1;
            if (std::FILE* file = open_input(arg)) {
                files.in = file;
            } else {
                std::fprintf(stderr, "Can't open input file %s\n", arg);
                files.open_failed = true;
            }
        } else if (position == 1) {
            position = 2;
            if (std::FILE* file = open_output(arg, files.in)) {
                files.out = file;
            } else {
                std::fprintf(stderr, "Can't open output file %s\n", arg);
                files.open_failed = true;
            }
        } else {
            std::fprintf(stderr, "Unknow parameter %s\n", arg);
        }
    }
    return files;
}

// Gives the output stream's closing result.
bool close_files(streams& files) {
    std::fclose(files.in);
    return std::fclose(files.out) == 0;
}

// Reads what is there, up to `room` bytes: the count, 0 at end of input, -1 on an error.
ssize_t read_some(int fd, std::span<std::uint8_t> room) {
    for (;;) {
        ssize_t got = read(fd, room.data(), room.size());
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

// Converted bytes on their way to the output stream.
struct output {
    int fd = -1;
    std::span<std::uint8_t> buffer;
    std::size_t used = 0;
    bool failed = false;

    // Writes what is gathered. After a failure the bytes are let go, and the loops stop.
    void flush() {
        if (used != 0 && !failed)
            failed = !write_all(fd, buffer.first(used));
        used = 0;
    }
    // An area of `room` bytes at the end of what is gathered.
    area tail(std::size_t room) {
        if (buffer.size() - used < room)
            flush();
        area a;
        a.bytes = buffer.data() + used;
        a.room = room;
        return a;
    }
    void commit(const area& a) { used += a.stored; }
};

// The next stretch of a fold program's input that folds at once: the whole lines as far as no
// line is longer than 254 bytes (up to `most` bytes), or else the first 254 bytes of a longer
// line, the chunk it is cut into; 0 when the input must be read further first.
std::size_t fold_stretch_length(std::span<const std::uint8_t> rest, std::size_t most, bool at_end) {
    std::size_t length = 0;
    while (length < most) {
        std::size_t limit = std::min(rest.size() - length, chunk_max);
        const void* line_feed = memrchr(rest.data() + length, '\n', limit);
        if (line_feed == nullptr) {
            if (length == 0 && (limit == chunk_max || at_end))
                return limit;
            break;
        }
        length =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(line_feed) - rest.data()) + 1;
    }
    return length;
}

// Gives false when the input could not be read.
bool fold_input(int in_fd, output& out, fold_text_fn fold) {
    static std::uint8_t block[block_size];
    std::size_t kept = 0; // the start of a chunk that the last read did not complete
    bool at_end = false;
    bool read_failed = false;
    while (!at_end && !out.failed) {
        ssize_t got = read_some(in_fd, std::span(block).subspan(kept));
        read_failed = got < 0;
        at_end = got <= 0;
        std::span<const std::uint8_t> rest(block,
                                           kept + (got > 0 ? static_cast<std::size_t>(got) : 0));
        while (!rest.empty()) {
            std::size_t length = fold_stretch_length(rest, stretch_most, at_end);
            if (length == 0)
                break;
            area a = out.tail(fold_room(length));
            fold(rest.first(length), a);
            out.commit(a);
            rest = rest.subspan(length);
        }
        std::memmove(block, rest.data(), rest.size());
        kept = rest.size();
        out.flush();
    }
    return !read_failed;
}

// An unfold routine writes no more than it reads, but for a byte of the slice before that was
// waiting for its partner, and a NUL it pairs with.
constexpr std::size_t unfold_margin = 4;

// Whatever room is asked of the output buffer, it holds.
static_assert(fold_room(stretch_most) <= out_size && block_size + unfold_margin <= out_size);

bool unfold_input(int in_fd, output& out, const converter& program) {
    static std::uint8_t block[block_size];
    unfold_state state;
    bool read_failed = false;
    while (!out.failed) {
        ssize_t got = read_some(in_fd, block);
        if (got <= 0) {
            read_failed = got < 0;
            break;
        }
        auto length = static_cast<std::size_t>(got);
        area a = out.tail(length + unfold_margin);
        program.unfold_stream(state, std::span(block, length), a);
        out.commit(a);
        out.flush();
    }
    // The last line, when it has no line feed.
    area a = out.tail(unfold_margin);
    program.unfold_end(state, a);
    out.commit(a);
    out.flush();
    return !read_failed;
}

} // namespace

int run_converter(const converter& program, int argc, char** argv) {
    std::fprintf(stderr, "%s%s\n", program.name, maker_notice);
    streams files = open_files(argc, argv);

    static std::uint8_t out_block[out_size];
    output out;
    out.fd = fileno(files.out);
    out.buffer = out_block;
    bool read_ok = program.fold != nullptr ? fold_input(fileno(files.in), out, program.fold)
                                           : unfold_input(fileno(files.in), out, program);
    out.flush();
    bool closed = close_files(files);
    if (out.failed || !closed)
        return exit_write_failed;
    if (files.open_failed || !read_ok)
        return exit_trouble;
    return exit_ok;
}

} // namespace convert
