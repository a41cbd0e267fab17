// Reads a dictionary file whole, after making sure the output never lands on it, and
// writes the output with every failure seen.
#include "dict/dump/program_io.h"

#include "dict/dump/read_image.h"

#include "host/close_stream.h"
#include "host/same_file.h"
#include "host/std_fds.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace lexdump {

namespace {

// The size of a regular file, where `fd` is one.
bool regular_size(int fd, std::size_t& size) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<std::size_t>(st.st_size);
    return true;
}

// Reads `f` in blocks, never more than one byte past `limit`: an endless input (a device, a
// FIFO) is read no further. A regular file of `expected` bytes is read into one block of its
// size. False on a read error.
bool read_at_most(std::FILE* f, std::size_t limit, std::size_t expected,
                  std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kBlock = 1 << 20;
    bytes.clear();
    bytes.reserve(std::min(expected, limit) + 1);
    std::size_t n = 0;
    do {
        const std::size_t room = limit - n; // n never passes the limit here
        std::size_t want = room >= kBlock ? kBlock : room + 1;
        if (bytes.capacity() > n) // within the block, which a copy to a larger one would double
            want = std::min(want, bytes.capacity() - n);
        bytes.resize(n + want);
        const std::size_t got = std::fread(bytes.data() + n, 1, want, f);
        n += got;
        if (got < want)
            break;
    } while (n <= limit);
    bytes.resize(n);
    return std::ferror(f) == 0;
}

} // namespace

int file_error(std::FILE* err, const char* name, const std::string& what) {
    std::fprintf(err, "ERROR: %s: %s\n", name, what.c_str());
    return 1;
}

bool read_input_file(const InputFile& in, std::vector<std::uint8_t>& bytes, std::FILE* err) {
    std::FILE* f = std::fopen(in.name, "rb");
    if (f == nullptr) {
        std::fprintf(err, "ERROR: Could not open %s file: %s\n", in.what, in.name);
        return false;
    }
    const int fd = fileno(f);
    bool ok = false;
    std::size_t size = 0;
    if (host::writes_into(2, fd)) {
        // Not a word: it would land in the file.
    } else if (host::reads_closed_input(in.closed, fd)) {
        std::fprintf(err, "ERROR: Could not read %s file: %s\n", in.what, in.name);
    } else if (host::is_regular(fd) && host::same_file(fd, 1)) {
        // Written to, the file would be damaged by what is read out of it.
        file_error(err, in.name, "standard output is this file; nothing written");
    } else if (regular_size(fd, size) && size > in.limit) {
        file_error(err, in.name, in.too_large);
    } else if (!read_at_most(f, in.limit, size, bytes)) {
        std::fprintf(err, "ERROR: Could not read %s file: %s\n", in.what, in.name);
    } else if (bytes.size() > in.limit) {
        file_error(err, in.name, in.too_large);
    } else {
        ok = true;
    }
    std::fclose(f);
    if (!ok)
        bytes.clear();
    return ok;
}

bool read_dictionary_file(const char* name, const host::ClosedStdFds& closed,
                          std::vector<std::uint8_t>& bytes, Dictionary& d, std::FILE* err) {
    const InputFile in{name, "dictionary", kMaxFileSize,
                       "larger than the " + std::to_string(kMaxFileSize) +
                           " bytes of the largest dictionary file",
                       closed};
    if (!read_input_file(in, bytes, err))
        return false;
    ReadResult r = read_dictionary(bytes);
    if (!r.ok) {
        file_error(err, name, "damaged or not a dictionary file: " + r.error);
        return false;
    }
    d = std::move(r.dict);
    return true;
}

int write_output(const std::string& text, std::FILE* err) {
    bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    int reason = errno;
    if (!host::close_stream(stdout) && ok) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        std::fprintf(err, "ERROR: Could not write output: %s\n", std::strerror(reason));
        return 1;
    }
    return std::fflush(err) == 0 && !std::ferror(err) ? 0 : 1;
}

} // namespace lexdump
