// The blocks of a converter run and the threads that convert and write them.
//
// A regular input is mapped and cut into blocks of 1 MiB where their conversion needs nothing
// that follows; other inputs (pipes, terminals), and what a mapped file holds past its size when
// it was mapped, are read 64 KiB at a time, each read handed on at once, the bytes after the cut
// put in front of the next read. A thread that converts takes the next block itself, converts it
// into a buffer of its own, and whichever thread finishes the block that is next in order writes
// it, and the blocks after it that are done: a block's bytes stay on the core that made them.
// Threads besides the caller start only once the input shows it is large.
//
// Where a mapped block cannot be read (the file shrank, or a page could not be read from disk),
// which its conversion learns afterwards from the pages replaced meanwhile and the file's size,
// the blocks from it on are let go and the file is read from that block's start with reads, as
// if it had been read so all along: the same bytes, messages and status.
#include "convert/pipeline.h"

#include "convert/lanes.h"
#include "convert/mapped_input.h"

#include "host/write_all.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace convert {

namespace {

constexpr std::size_t map_block = std::size_t{1} << 20;
constexpr std::size_t read_block = 64 * 1024;
constexpr std::size_t chunk_max = 254; // a fold program's chunk, as a line read of 255 takes
constexpr std::size_t stretch_most = 64 * 1024; // the most a fold program folds at once
// The most of a read that is put in front of the next: less than a chunk for a fold, the end of
// a line for an unfold (a longer end is converted and the next block goes on from its state).
constexpr std::size_t headroom = 16 * 1024;
static_assert(headroom >= chunk_max);
// An unfold routine writes no more than it reads, but for a byte of the slice before that was
// waiting for its partner, and a NUL it pairs with.
constexpr std::size_t unfold_margin = 4;
constexpr std::size_t block_most = std::max(map_block, headroom + read_block);
// A fold block is folded in stretches of at least one byte, each given the room it may need;
// the stretches' rooms add up to at most six bytes a byte.
constexpr std::size_t out_size = 6 * block_most + unfold_margin;
static_assert(fold_room(1) <= 6);
constexpr unsigned most_threads = 4;

// Reads what is there, up to `room` bytes: the count, 0 at end of input, -1 on an error.
ssize_t read_some(int fd, std::span<std::uint8_t> room) {
    for (;;) {
        ssize_t got = read(fd, room.data(), room.size());
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// Where the line feeds are among the sixty-four bytes at `at`: bit k for byte k.
std::uint64_t line_feeds_at(const std::uint8_t* at) {
    std::uint64_t feeds = 0;
#if defined(__SSE2__)
    for (unsigned k = 0; k < 4; ++k)
        feeds |= static_cast<std::uint64_t>(bytes_equal(load16(at + 16 * k), '\n')) << (16 * k);
#else
    for (unsigned k = 0; k < 64; ++k)
        feeds |= static_cast<std::uint64_t>(at[k] == '\n') << k;
#endif
    return feeds;
}

// The next stretch of a fold program's input that folds at once, given that `rest` is whole
// chunks (and perhaps a short last chunk of the input): whole lines as far as no line is longer
// than 254 bytes (up to `most` bytes or a little more), and the first 254 bytes of the first
// longer line, the chunk it is cut into. A chunk of 254 bytes that a line goes on after ends the
// stretch, so that nothing is folded across its end.
std::size_t fold_stretch_length(std::span<const std::uint8_t> rest, std::size_t most) {
    std::size_t line_start = 0; // after the last line feed seen
    std::size_t at = 0;
    for (; at + 64 <= rest.size(); at += 64) {
        std::uint64_t feeds = line_feeds_at(rest.data() + at);
        if (feeds != 0) {
            auto first = at + static_cast<std::size_t>(__builtin_ctzll(feeds));
            if (first - line_start >= chunk_max)
                return line_start + chunk_max;
            line_start = at + 64 - static_cast<std::size_t>(__builtin_clzll(feeds));
        }
        if (at + 64 - line_start >= chunk_max)
            return line_start + chunk_max;
        if (line_start >= most)
            return line_start;
    }
    for (; at < rest.size(); ++at) {
        if (rest[at] == '\n') {
            if (at - line_start >= chunk_max)
                return line_start + chunk_max;
            line_start = at + 1;
        } else if (at + 1 - line_start >= chunk_max) {
            return line_start + chunk_max;
        }
    }
    return rest.size();
}

std::size_t after_last_line_feed(std::span<const std::uint8_t> bytes) {
    const void* line_feed = memrchr(bytes.data(), '\n', bytes.size());
    return line_feed == nullptr ? 0
                                : static_cast<std::size_t>(
                                      static_cast<const std::uint8_t*>(line_feed) - bytes.data()) +
                                      1;
}

// How much of `bytes`, which begin where a chunk begins, folds without what follows: up to the
// last whole chunk. After a line feed the chunks are 254 bytes long until the next one.
std::size_t fold_cut(std::span<const std::uint8_t> bytes) {
    return bytes.size() - (bytes.size() - after_last_line_feed(bytes)) % chunk_max;
}

// How much of `bytes` an unfold block takes: up to the last line feed when at most `tail_most`
// bytes follow it, else all. Every line feed leaves an unfold routine in the state it starts in,
// so a block cut there converts on its own; a block cut elsewhere is followed by one that goes
// on in the state it ended in.
std::size_t unfold_cut(std::span<const std::uint8_t> bytes, std::size_t tail_most) {
    std::size_t cut = after_last_line_feed(bytes);
    return cut != 0 && bytes.size() - cut <= tail_most ? cut : bytes.size();
}

// A block of input on its way through the program: filled, converted, written.
struct job {
    std::uint64_t number = 0;
    std::span<const std::uint8_t> input;
    bool mapped = false; // input lies in the mapping, from map_from on
    std::size_t map_from = 0;
    std::uint64_t replaced_before = 0; // replaced_pages() before the block was first read
    bool last = false;      // nothing follows: a fold takes a short last chunk, an unfold ends
    bool continues = false; // an unfold goes on in the state the block before ended in
    bool done = false;
    bool faulted = false; // a mapped block that could not be read whole
    unfold_state end_state;
    std::size_t out_length = 0;
    std::unique_ptr<std::uint8_t[]> buffer; // the bytes of a read: what was put in front, then it
    std::unique_ptr<std::uint8_t[]> output;
};

// The input, block by block, in order: the mapping first when there is one, then reads.
class source {
  public:
    source(int fd, bool fold, std::size_t map_from) : fd_(fd), fold_(fold) {
        mapped_ = map_input(fd, std::max<std::size_t>(map_from, 1), map_);
        large_ = mapped_ && map_.bytes.size() > 2 * map_block;
    }
    ~source() { unmap_input(map_); }
    source(const source&) = delete;
    source& operator=(const source&) = delete;

    bool ended() const { return ended_; }
    bool read_failed() const { return read_failed_; }
    // Whether the input has shown that it is large: more blocks follow.
    bool large() const { return large_; }
    const mapped_input& mapping() const { return map_; }

    // Fills `j` with the next block; false after the last one.
    bool fill(job& j) {
        if (ended_)
            return false;
        j.mapped = false;
        j.last = false;
        while (mapped_) {
            if (fill_mapped(j))
                return true;
        }
        fill_read(j);
        return true;
    }

    // A mapped block that could not be read: the file is read from its start on instead.
    void go_back(const job& faulted) {
        read_from(faulted.map_from);
        continues_ = faulted.continues;
        ended_ = false;
        read_failed_ = false;
    }

    // What is written from the mapping is not read again.
    void release(const job& written) {
        release_input(map_, written.map_from + written.input.size());
    }

  private:
    // Gives false when there is nothing to hand on from the mapping (any more).
    bool fill_mapped(job& j) {
        const std::span<const std::uint8_t> all = map_.bytes;
        if (position_ == all.size()) {
            read_from(position_);
            return false;
        }
        std::span<const std::uint8_t> piece =
            all.subspan(position_, std::min(map_block, all.size() - position_));
        const bool final = position_ + piece.size() == all.size();
        // Where to cut is read from the mapping too; a page found gone meanwhile has the file read
        // from here on. The end of the mapping is handled as the end of a read: what follows the
        // cut is put in front of the next read.
        const std::uint64_t before = replaced_pages();
        const std::size_t cut =
            fold_ ? fold_cut(piece) : unfold_cut(piece, final ? headroom : piece.size());
        const bool line_ended = cut != 0 && piece[cut - 1] == '\n';
        if (final) {
            carried_ = piece.size() - cut;
            std::memcpy(carry_, piece.data() + cut, carried_);
        }
        if (!read_whole(map_, before, position_ + piece.size())) {
            read_from(position_);
            return false;
        }
        if (cut != 0) {
            j.input = piece.first(cut);
            j.mapped = true;
            j.map_from = position_;
            j.replaced_before = before;
            j.continues = continues_;
            continues_ = !fold_ && !line_ended;
        }
        position_ += final ? piece.size() : cut;
        if (final)
            read_from_end();
        return cut != 0;
    }

    void fill_read(job& j) {
        if (!j.buffer)
            j.buffer = std::make_unique_for_overwrite<std::uint8_t[]>(headroom + read_block);
        std::uint8_t* start = j.buffer.get() + headroom - carried_;
        std::memcpy(start, carry_, carried_);
        ssize_t got = read_some(fd_, std::span(j.buffer.get() + headroom, read_block));
        std::size_t length = carried_ + (got > 0 ? static_cast<std::size_t>(got) : 0);
        j.input = std::span<const std::uint8_t>(start, length);
        j.continues = continues_;
        j.last = got <= 0;
        if (j.last) {
            ended_ = true;
            read_failed_ = got < 0;
            carried_ = 0;
            return;
        }
        std::size_t cut = fold_ ? fold_cut(j.input) : unfold_cut(j.input, headroom);
        carried_ = length - cut;
        std::memcpy(carry_, start + cut, carried_);
        j.input = j.input.first(cut);
        if (cut != 0)
            continues_ = !fold_ && start[cut - 1] != '\n';
        if (static_cast<std::size_t>(got) == read_block)
            large_ = true;
    }

    // Reads go on from bytes[at] of the mapping, nothing put in front.
    void read_from(std::size_t at) {
        mapped_ = false;
        carried_ = 0;
        lseek(fd_, static_cast<off_t>(map_.offset + at), SEEK_SET);
    }

    // Reads go on past the mapping, which ended with carried_ bytes put aside: a file that grew
    // since it was mapped is read to its new end.
    void read_from_end() {
        mapped_ = false;
        lseek(fd_, static_cast<off_t>(map_.offset + map_.bytes.size()), SEEK_SET);
    }

    int fd_;
    bool fold_;
    mapped_input map_;
    bool mapped_ = false;
    std::size_t position_ = 0; // in the mapping
    std::uint8_t carry_[headroom];
    std::size_t carried_ = 0;
    bool continues_ = false;
    bool ended_ = false;
    bool read_failed_ = false;
    bool large_ = false;
};

class pipeline {
  public:
    pipeline(const converter& program, int out_fd, source& in, unsigned threads)
        : program_(program), out_fd_(out_fd), in_(in), threads_(std::max(threads, 1u)),
          jobs_(threads_ + 3) {}
    pipeline(const pipeline&) = delete;
    pipeline& operator=(const pipeline&) = delete;

    // Converts and writes the whole input; gives whether every write went through.
    bool run() {
        work(true);
        for (std::thread& t : helpers_)
            t.join();
        return !write_failed_.load(std::memory_order_relaxed);
    }

  private:
    job& slot(std::uint64_t number) { return jobs_[number % jobs_.size()]; }

    void work(bool main) {
        for (;;) {
            bool large = false;
            job* j = take(large);
            if (j == nullptr)
                return;
            if (main && large && helpers_.empty())
                for (unsigned k = 1; k < threads_; ++k)
                    helpers_.emplace_back([this] { work(false); });
            convert(*j);
            finish(*j);
        }
    }

    // The next block to convert, filled; nullptr when the input is done or the output failed.
    job* take(bool& large) {
        std::lock_guard input(input_mutex_);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                // One block fewer than there are is in flight, so that the block before one that
                // goes on from it stays in place until that one is converted.
                changed_.wait(lock, [&] {
                    return fault_.has_value() || write_failed_ || in_.ended() ||
                           filled_ - written_ + 1 < jobs_.size();
                });
                if (fault_.has_value())
                    go_back(lock);
                if (write_failed_ || in_.ended())
                    return nullptr;
            }
            job& j = slot(filled_);
            if (!j.output)
                j.output = std::make_unique_for_overwrite<std::uint8_t[]>(out_size);
            if (!in_.fill(j))
                return nullptr;
            large = in_.large();
            std::lock_guard lock(mutex_);
            j.number = filled_++;
            j.done = false;
            j.faulted = false;
            return &j;
        }
    }

    // Lets go of the blocks from the one that faulted on, once every block in flight is done and
    // the ones before it written, and has the input read from that block on.
    void go_back(std::unique_lock<std::mutex>& lock) {
        changed_.wait(lock, [&] {
            if (written_ != *fault_ && !write_failed_)
                return false;
            for (std::uint64_t n = written_; n < filled_; ++n)
                if (!slot(n).done)
                    return false;
            return true;
        });
        in_.go_back(slot(*fault_));
        filled_ = written_ = *fault_;
        fault_.reset();
    }

    void convert(job& j) {
        unfold_state state;
        if (j.continues) {
            const job& before = slot(j.number - 1);
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return before.done; });
            state = before.end_state;
        }
        convert_bytes(j, state);
        // A page replaced since the block was first read may have been read as zeros, by this
        // block or by one beside it that shares the page.
        j.faulted =
            j.mapped && !read_whole(in_.mapping(), j.replaced_before, j.map_from + j.input.size());
    }

    void convert_bytes(job& j, unfold_state state) const {
        std::span<const std::uint8_t> rest = j.input;
        std::size_t used = 0;
        if (program_.fold != nullptr) {
            // The block is whole chunks, or the input's last bytes.
            while (!rest.empty()) {
                std::size_t length = fold_stretch_length(rest, stretch_most);
                area a;
                a.bytes = j.output.get() + used;
                a.room = fold_room(length);
                program_.fold(rest.first(length), a);
                used += a.stored;
                rest = rest.subspan(length);
            }
        } else {
            area a;
            a.bytes = j.output.get();
            a.room = rest.size() + unfold_margin;
            program_.unfold_stream(state, rest, a);
            used = a.stored;
            if (j.last) {
                // The last line, when it has no line feed.
                area end;
                end.bytes = j.output.get() + used;
                end.room = unfold_margin;
                program_.unfold_end(state, end);
                used += end.stored;
            }
        }
        j.end_state = state;
        j.out_length = used;
    }

    // Marks the block done; the thread that finds the next block in order done writes it, and
    // the ones after it that are done too.
    void finish(job& j) {
        std::unique_lock lock(mutex_);
        j.done = true;
        if (j.faulted && (!fault_.has_value() || j.number < *fault_))
            fault_ = j.number;
        changed_.notify_all();
        if (writing_)
            return;
        writing_ = true;
        while (written_ < filled_ && slot(written_).done &&
               (!fault_.has_value() || written_ < *fault_)) {
            job& w = slot(written_);
            lock.unlock();
            if (!write_failed_ &&
                !host::write_all(out_fd_, std::span(w.output.get(), w.out_length)))
                write_failed_ = true;
            if (w.mapped)
                in_.release(w);
            lock.lock();
            ++written_;
            changed_.notify_all();
        }
        writing_ = false;
    }

    const converter& program_;
    int out_fd_;
    source& in_;
    unsigned threads_;
    std::vector<job> jobs_;
    std::mutex input_mutex_; // held while a block is filled: the input is taken in order
    std::mutex mutex_;       // over the counts and the blocks' state
    std::condition_variable changed_;
    std::uint64_t filled_ = 0;
    std::uint64_t written_ = 0;
    bool writing_ = false;
    std::atomic<bool> write_failed_ = false;
    std::optional<std::uint64_t> fault_; // the first block that faulted
    std::vector<std::thread> helpers_;
};

} // namespace

stream_options default_stream_options() {
    stream_options options;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    unsigned count = 1;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        count = static_cast<unsigned>(CPU_COUNT(&cpus));
    options.threads = std::clamp(count, 1u, most_threads);
    options.map_from = read_block;
    return options;
}

stream_result convert_stream(const converter& program, int in_fd, int out_fd,
                             const stream_options& options) {
    source in(in_fd, program.fold != nullptr, options.map_from);
    pipeline p(program, out_fd, in, options.threads);
    stream_result result;
    result.write_ok = p.run();
    result.read_ok = !in.read_failed();
    return result;
}

} // namespace convert
