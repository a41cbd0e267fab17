// The converter shell. The input is read in large blocks and the output gathered and written in
// large blocks; memory stays the same for any input and any line length.
//
// Fold programs cut the input into chunks as a line read of 254 bytes would, and hand the
// routine as many whole chunks at once as fold the same together. Unfold programs take every
// whole line as one chunk, however long: the routine is fed the input block by block and carries
// its state over. Both keep NUL bytes, each chunk being converted in pieces between its NULs.
#include "shell.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <thread>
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

// The order in which `slots` buffers go round between a thread that fills them and one that
// empties them: the filler takes them 0, 1, 2, ... while fewer than `slots` are waiting, the
// emptier in the same order once they are filled. Either side may stop the other.
class ring {
  public:
    explicit ring(std::size_t slots) : slots_(slots) {}

    // The slot to fill next, once it is free; false when stopped.
    bool wait_free(std::size_t& slot) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || filled_ - emptied_ < slots_; });
        slot = filled_ % slots_;
        return !stopped_;
    }
    void mark_filled() { bump(filled_); }
    // The slot to empty next, once it is filled; false when stopped, or when filling is
    // finished and every filled slot is emptied.
    bool wait_filled(std::size_t& slot) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || finished_ || emptied_ < filled_; });
        slot = emptied_ % slots_;
        return !stopped_ && emptied_ < filled_;
    }
    void mark_emptied() { bump(emptied_); }
    // No more slots will be filled.
    void finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

  private:
    void bump(std::size_t& count) {
        std::lock_guard lock(mutex_);
        ++count;
        changed_.notify_all();
    }

    std::size_t slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;
    std::size_t emptied_ = 0;
    bool finished_ = false;
    bool stopped_ = false;
};

// Converted bytes on their way to the output stream. Gathered blocks are written by a thread
// of their own, in order, while the next ones are converted; once a write fails, the bytes
// still coming are let go, and the loops stop.
class output {
  public:
    explicit output(int fd) : fd_(fd), writer_([this] { write_blocks(); }) {
        std::size_t slot = 0;
        ready_.wait_free(slot);
        buffer_ = blocks_[slot];
    }
    ~output() { close(); }
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    bool failed() const { return failed_.load(std::memory_order_relaxed); }

    // Hands what is gathered to the writer and takes the next free block.
    void flush() {
        if (used_ == 0)
            return;
        std::size_t slot = 0;
        lengths_[current_] = used_;
        ready_.mark_filled();
        used_ = 0;
        ready_.wait_free(slot);
        current_ = slot;
        buffer_ = blocks_[slot];
    }
    // An area of `room` bytes at the end of what is gathered.
    area tail(std::size_t room) {
        if (out_size - used_ < room)
            flush();
        area a;
        a.bytes = buffer_ + used_;
        a.room = room;
        return a;
    }
    void commit(const area& a) { used_ += a.stored; }

    // Writes what is gathered and waits until all is written.
    void close() {
        if (!writer_.joinable())
            return;
        flush();
        ready_.finish();
        writer_.join();
    }

  private:
    static constexpr std::size_t slots = 3;

    void write_blocks() {
        std::size_t slot = 0;
        while (ready_.wait_filled(slot)) {
            if (!failed())
                failed_.store(!write_all(fd_, std::span(blocks_[slot], lengths_[slot])),
                              std::memory_order_relaxed);
            ready_.mark_emptied();
        }
    }

    static inline std::uint8_t blocks_[slots][out_size];
    std::size_t lengths_[slots] = {};
    int fd_;
    ring ready_{slots};
    std::atomic<bool> failed_ = false;
    std::size_t current_ = 0;
    std::uint8_t* buffer_ = nullptr;
    std::size_t used_ = 0;
    std::thread writer_;
};

// The input in blocks, each with `headroom` bytes of room before it for the unconverted end of
// the block before. A regular file is read ahead by a thread of its own while the blocks before
// are converted (a read from it never waits for anyone); any other input is read when a block
// is asked for, so that nothing is left waiting on a pipe or a terminal when the program ends.
class input {
  public:
    static constexpr std::size_t headroom = chunk_max;

    explicit input(int fd) : fd_(fd) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            reader_ = std::thread([this] { read_blocks(); });
    }
    ~input() {
        if (reader_.joinable()) {
            ready_.stop();
            reader_.join();
        }
    }
    input(const input&) = delete;
    input& operator=(const input&) = delete;

    // The next block: its first byte, and what the read gave (the count, 0 at the end of the
    // input, -1 on an error). It stays valid until the next call.
    std::uint8_t* next(ssize_t& got) {
        if (!reader_.joinable()) {
            got = read_some(fd_, std::span(blocks_[0] + headroom, block_size));
            return blocks_[0] + headroom;
        }
        if (taken_)
            ready_.mark_emptied();
        std::size_t slot = 0;
        ready_.wait_filled(slot);
        taken_ = true;
        got = lengths_[slot];
        return blocks_[slot] + headroom;
    }

  private:
    static constexpr std::size_t slots = 3;

    void read_blocks() {
        std::size_t slot = 0;
        while (ready_.wait_free(slot)) {
            ssize_t got = read_some(fd_, std::span(blocks_[slot] + headroom, block_size));
            lengths_[slot] = got;
            ready_.mark_filled();
            if (got <= 0)
                break;
        }
    }

    static inline std::uint8_t blocks_[slots][headroom + block_size];
    ssize_t lengths_[slots] = {};
    int fd_;
    ring ready_{slots};
    bool taken_ = false;
    std::thread reader_;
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
bool fold_input(input& in, output& out, fold_text_fn fold) {
    std::uint8_t kept_bytes[chunk_max];
    std::size_t kept = 0; // the start of a chunk that the last block did not complete
    bool at_end = false;
    bool read_failed = false;
    while (!at_end && !out.failed()) {
        ssize_t got = 0;
        std::uint8_t* block = in.next(got);
        read_failed = got < 0;
        at_end = got <= 0;
        std::memcpy(block - kept, kept_bytes, kept);
        std::span<const std::uint8_t> rest(block - kept,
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
        // What is left is less than a chunk (a chunk is folded as soon as it is whole).
        std::memcpy(kept_bytes, rest.data(), rest.size());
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

bool unfold_input(input& in, output& out, const converter& program) {
    unfold_state state;
    bool read_failed = false;
    while (!out.failed()) {
        ssize_t got = 0;
        std::uint8_t* block = in.next(got);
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

    bool read_ok = false;
    bool write_failed = false;
    {
        input in(fileno(files.in));
        output out(fileno(files.out));
        read_ok = program.fold != nullptr ? fold_input(in, out, program.fold)
                                          : unfold_input(in, out, program);
        out.close();
        write_failed = out.failed();
    }
    bool closed = close_files(files);
    if (write_failed || !closed)
        return exit_write_failed;
    if (files.open_failed || !read_ok)
        return exit_trouble;
    return exit_ok;
}

} // namespace convert
