// The converter shell. The input is read in large blocks, which are converted side by side by a
// few threads and written in order by another; memory is bounded for any input and any line
// length.
//
// Fold programs cut the input into chunks as a line read of 254 bytes would, and hand the
// routine as many whole chunks at once as fold the same together. Unfold programs take every
// whole line as one chunk, however long: the routine is fed the input block by block and carries
// its state over. Both keep NUL bytes, each chunk being converted in pieces between its NULs.
#include "shell.h"

#include "replace_file.h"
#include "same_file.h"
#include "std_fds.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace convert {

namespace {

constexpr std::size_t block_size = std::size_t{1} << 18;
constexpr std::size_t chunk_max = 254; // a fold program's chunk, as a line read of 255 takes
constexpr std::size_t stretch_most = 64 * 1024; // the most a fold program folds at once
// The most of a block that is handed to the next: less than a chunk for a fold, the end of a
// line for an unfold (a longer end is not handed on).
constexpr std::size_t headroom = 16 * 1024;
static_assert(headroom >= chunk_max);
// An unfold routine writes no more than it reads, but for a byte of the slice before that was
// waiting for its partner, and a NUL it pairs with.
constexpr std::size_t unfold_margin = 4;
// A fold block is folded in stretches of at least one byte, each given the room it may need;
// the stretches' rooms add up to at most six bytes a byte.
constexpr std::size_t out_size = 6 * (headroom + block_size) + unfold_margin;
static_assert(fold_room(1) <= 6);
constexpr char maker_notice[] = " (C) 2026 Kiros Authors.";
static_assert(sizeof maker_notice - 1 == 24);

// The run's input and output. The input is standard input unless a named file opened; the
// output is standard output unless a named file opened, which is then written beside its old
// self and put in its place once every byte is written.
struct streams {
    int in_fd = 0;
    const char* in_name = nullptr; // nullptr: standard input
    int out_fd = 1;
    const char* out_name = nullptr; // nullptr: standard output
    host::ReplacingFile out_file;
    bool open_failed = false;
};

const char* input_name(const streams& files) {
    return files.in_name != nullptr ? files.in_name : "standard input";
}

const char* output_name(const streams& files) {
    return files.out_name != nullptr ? files.out_name : "standard output";
}

// A directory opens but cannot be read: it counts as an input that cannot be opened.
int open_input(const char* name) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// Opening the input itself for writing would truncate it before it is read.
bool open_output(streams& files, const char* name) {
    if (host::same_file(files.in_fd, name) || !files.out_file.open(name))
        return false;
    files.out_fd = fileno(files.out_file.stream());
    files.out_name = name;
    return true;
}

void open_files(streams& files, int argc, char** argv) {
    int position = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (position == 0) {
            position = 1;
            int fd = open_input(arg);
            if (fd >= 0) {
                files.in_fd = fd;
                files.in_name = arg;
            } else {
                std::fprintf(stderr, "Can't open input file %s\n", arg);
                files.open_failed = true;
            }
        } else if (position == 1) {
            position = 2;
            if (!open_output(files, arg)) {
                std::fprintf(stderr, "Can't open output file %s\n", arg);
                files.open_failed = true;
            }
        } else {
            std::fprintf(stderr, "Unknow parameter %s\n", arg);
        }
    }
}

// Standard output appended to (or truncated onto) the very file that is read: every block
// written would be read again.
bool writes_into_input(const streams& files) {
    return files.out_name == nullptr && host::is_regular(1) && host::same_file(files.in_fd, 1);
}

// Closes the input and puts the output in place; gives whether the output was closed (and a
// named one put in place) without error. A named output is let go after a failed write.
bool close_files(streams& files, bool write_failed) {
    if (files.in_name != nullptr)
        close(files.in_fd);
    if (files.out_name == nullptr) {
        // Closing a copy flushes as closing standard output itself would (a file system that
        // writes back on close reports there), and leaves descriptor 1 to the process.
        return close(dup(1)) == 0;
    }
    if (write_failed) {
        files.out_file.discard();
        return false;
    }
    return files.out_file.commit();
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

// A block of input on its way through the program: read, cut where its conversion does not
// depend on what follows, converted, written. The bytes before the cut that the block before
// left over are put in front of what was read; the bytes after the cut go to the next block.
struct job {
    std::uint8_t input[headroom + block_size];
    std::size_t from = 0; // input[from, to) is converted
    std::size_t to = 0;
    bool last = false;      // nothing follows: a fold takes a short last chunk, an unfold ends
    bool continues = false; // an unfold goes on in the state the block before ended in
    bool converted = false;
    unfold_state end_state;
    std::size_t out_length = 0;
    std::uint8_t output[out_size];
};

// Where a fold block is cut: after its last whole chunk. A block begins where a chunk begins,
// and after a line feed the chunks are 254 bytes long until the next one.
std::size_t fold_cut(const job& j) {
    const void* line_feed = memrchr(j.input + j.from, '\n', j.to - j.from);
    std::size_t chunks_from =
        line_feed == nullptr
            ? j.from
            : static_cast<std::size_t>(static_cast<const std::uint8_t*>(line_feed) - j.input) + 1;
    return j.to - (j.to - chunks_from) % chunk_max;
}

// Where an unfold block is cut: after its last line feed, when no more than `headroom` bytes
// follow it. Every line feed leaves an unfold routine in the state it starts in, so the next
// block is converted on its own; a block cut elsewhere is followed by one that goes on in the
// state it ended in.
std::size_t unfold_cut(const job& j) {
    const void* line_feed = memrchr(j.input + j.from, '\n', j.to - j.from);
    if (line_feed == nullptr)
        return j.to;
    auto cut = static_cast<std::size_t>(static_cast<const std::uint8_t*>(line_feed) - j.input) + 1;
    return j.to - cut <= headroom ? cut : j.to;
}

// The blocks in flight and the threads that convert and write them. The reading thread fills
// blocks in order and hands them on; a block is converted by whichever converting thread is
// free, and written by the writing thread once the blocks before it are. Once a write fails,
// the converted bytes still coming are let go.
class pipeline {
  public:
    pipeline(const converter& program, int out_fd) : program_(program), out_fd_(out_fd) {
        writer_ = std::thread([this] { write_jobs(); });
        for (std::thread& t : converters_)
            t = std::thread([this] { convert_jobs(); });
    }
    ~pipeline() { finish(); }
    pipeline(const pipeline&) = delete;
    pipeline& operator=(const pipeline&) = delete;

    bool failed() const { return failed_.load(std::memory_order_relaxed); }

    // The block to fill as the next, once it is free.
    job& next_free() {
        std::unique_lock lock(mutex_);
        // One block fewer than there are is in flight, so that the block before one that goes
        // on from it stays in place until that one is converted.
        changed_.wait(lock, [&] { return dispatched_ + 1 - written_ < slots; });
        return jobs_[dispatched_ % slots];
    }
    // Hands the block given by next_free() on.
    void dispatch() {
        std::lock_guard lock(mutex_);
        jobs_[dispatched_ % slots].converted = false;
        ++dispatched_;
        changed_.notify_all();
    }
    // Converts and writes all blocks handed on, then stops the threads.
    void finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
            changed_.notify_all();
        }
        for (std::thread& t : converters_)
            if (t.joinable())
                t.join();
        if (writer_.joinable())
            writer_.join();
    }

  private:
    static constexpr std::size_t converting_threads = 3;
    static constexpr std::size_t slots = converting_threads + 4;

    void convert_jobs() {
        for (;;) {
            std::uint64_t number = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return finished_ || taken_ < dispatched_; });
                if (taken_ == dispatched_)
                    return;
                number = taken_++;
            }
            job& j = jobs_[number % slots];
            unfold_state state;
            if (j.continues) {
                const job& before = jobs_[(number - 1) % slots];
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return before.converted; });
                state = before.end_state;
            }
            convert(j, state);
            std::lock_guard lock(mutex_);
            j.converted = true;
            changed_.notify_all();
        }
    }

    void convert(job& j, unfold_state state) const {
        std::span<const std::uint8_t> rest(j.input + j.from, j.to - j.from);
        std::size_t used = 0;
        if (program_.fold != nullptr) {
            // The block is whole chunks, or the input's last bytes.
            while (!rest.empty()) {
                std::size_t length = fold_stretch_length(rest, stretch_most, true);
                area a;
                a.bytes = j.output + used;
                a.room = fold_room(length);
                program_.fold(rest.first(length), a);
                used += a.stored;
                rest = rest.subspan(length);
            }
        } else {
            area a;
            a.bytes = j.output;
            a.room = rest.size() + unfold_margin;
            program_.unfold_stream(state, rest, a);
            used = a.stored;
            if (j.last) {
                // The last line, when it has no line feed.
                area end;
                end.bytes = j.output + used;
                end.room = unfold_margin;
                program_.unfold_end(state, end);
                used += end.stored;
            }
        }
        j.end_state = state;
        j.out_length = used;
    }

    void write_jobs() {
        for (;;) {
            std::uint64_t number = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return (finished_ && written_ == dispatched_) ||
                           (written_ < dispatched_ && jobs_[written_ % slots].converted);
                });
                if (written_ == dispatched_)
                    return;
                number = written_;
            }
            const job& j = jobs_[number % slots];
            if (!failed() && !write_all(out_fd_, std::span(j.output, j.out_length)))
                failed_.store(true, std::memory_order_relaxed);
            std::lock_guard lock(mutex_);
            ++written_;
            changed_.notify_all();
        }
    }

    static inline job jobs_[slots];
    const converter& program_;
    int out_fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t dispatched_ = 0;
    std::uint64_t taken_ = 0;
    std::uint64_t written_ = 0;
    bool finished_ = false;
    std::atomic<bool> failed_ = false;
    std::thread writer_;
    std::thread converters_[converting_threads];
};

// Reads the input block by block and hands the blocks on; gives false when the input could not
// be read. A block read is handed on at once, cut so that it needs nothing that follows: what
// comes out does not wait for more input.
bool read_input(int in_fd, pipeline& p, bool fold) {
    std::uint8_t carry[headroom];
    std::size_t carried = 0;
    bool continues = false;
    for (;;) {
        if (p.failed())
            return true;
        job& j = p.next_free();
        std::memcpy(j.input + headroom - carried, carry, carried);
        ssize_t got = read_some(in_fd, std::span(j.input + headroom, block_size));
        j.from = headroom - carried;
        j.to = headroom + (got > 0 ? static_cast<std::size_t>(got) : 0);
        j.last = got <= 0;
        j.continues = continues;
        if (!j.last) {
            std::size_t cut = fold ? fold_cut(j) : unfold_cut(j);
            carried = j.to - cut;
            std::memcpy(carry, j.input + cut, carried);
            j.to = cut;
            continues = !fold && j.input[cut - 1] != '\n';
        }
        p.dispatch();
        if (got <= 0)
            return got == 0;
    }
}

} // namespace

int run_converter(const converter& program, int argc, char** argv) {
    if (!host::open_std_fds())
        return exit_trouble;
    std::fprintf(stderr, "%s%s\n", program.name, maker_notice);
    streams files;
    open_files(files, argc, argv);
    if (writes_into_input(files)) {
        std::fprintf(stderr, "Can't write output to the input file\n");
        close_files(files, true);
        return exit_trouble;
    }

    bool read_ok = false;
    bool write_failed = false;
    {
        pipeline p(program, files.out_fd);
        read_ok = read_input(files.in_fd, p, program.fold != nullptr);
        p.finish();
        write_failed = p.failed();
    }
    if (!read_ok)
        std::fprintf(stderr, "Can't read input file %s\n", input_name(files));
    bool closed = close_files(files, write_failed);
    if (write_failed || !closed) {
        std::fprintf(stderr, "Can't write output file %s\n", output_name(files));
        return exit_write_failed;
    }
    if (files.open_failed || !read_ok)
        return exit_trouble;
    return exit_ok;
}

} // namespace convert
