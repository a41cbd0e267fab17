// The converter shell: banner, command line, the files and the checks on them, and the run's
// messages and exit status. The conversion itself goes block by block (pipeline.h).
//
// Fold programs cut the input into chunks as a line read of 254 bytes would, and hand the
// routine as many whole chunks at once as fold the same together. Unfold programs take every
// whole line as one chunk, however long: the routine is fed the input block by block and carries
// its state over. Both keep NUL bytes, each chunk being converted in pieces between its NULs.
#include "convert/shell.h"

#include "convert/pipeline.h"
#include "host/replace_file.h"
#include "host/same_file.h"
#include "host/std_fds.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {

namespace {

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
    host::ClosedStdFds closed; // the standard descriptors the program was started without
};

const char* input_name(const streams& files) {
    return files.in_name != nullptr ? files.in_name : "standard input";
}

const char* output_name(const streams& files) {
    return files.out_name != nullptr ? files.out_name : "standard output";
}

// A directory opens but cannot be read, and a name of the standard input the program was
// started without (/dev/stdin) opens only /dev/null: each counts as an input that cannot be
// opened.
int open_input(const char* name, const host::ClosedStdFds& closed) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 &&
        (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || host::reads_closed_input(closed, fd))) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// Opening the input itself for writing would truncate it before it is read, and a name of the
// standard output the program was started without (/dev/stdout) would throw the output away.
// The new file is not synced before it takes the old one's place: a failed run leaves the old
// file, and an archive of any size is not held up by the disk.
bool open_output(streams& files, const char* name) {
    if (host::same_file(files.in_fd, name) || host::names_closed_output(files.closed, name) ||
        !files.out_file.open(name, host::Sync::no))
        return false;
    files.out_fd = fileno(files.out_file.stream());
    files.out_name = name;
    return true;
}

// Walks the command line; the first argument's input was opened already, on `named_in` (-1 when
// it could not be).
void open_files(streams& files, int argc, char** argv, int named_in) {
    int position = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (position == 0) {
            position = 1;
            if (named_in >= 0) {
                files.in_fd = named_in;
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
    return files.out_name == nullptr && host::writes_into(1, files.in_fd);
}

// What becomes of a named output at the end: put in place, or let go of (the old file stays).
enum class ending : std::uint8_t { commit, discard };

// Closes the input and ends the output; gives whether the output was closed (and a named one put
// in place) without error.
bool close_files(streams& files, ending end) {
    if (files.in_name != nullptr)
        close(files.in_fd);
    if (files.out_name == nullptr) {
        // Closing a copy flushes as closing standard output itself would (a file system that
        // writes back on close reports there), and leaves descriptor 1 to the process.
        return close(dup(1)) == 0;
    }
    if (end == ending::discard) {
        files.out_file.discard();
        return true;
    }
    return files.out_file.commit();
}

} // namespace

int run_converter(const converter& program, int argc, char** argv) {
    streams files;
    host::ClosedStdFds& closed = files.closed;
    if (!host::open_std_fds(&closed))
        return exit_trouble;
    // Standard error on the file that is read: the banner and every message would be written
    // into the input. Nothing is written at all, not even the output. Standard error on a
    // terminal or a pipe cannot be that; the banner then comes first, before an input FIFO that
    // waits for its writer.
    const bool errors_to_file = host::is_regular(2);
    int named_in = argc > 1 && errors_to_file ? open_input(argv[1], closed) : -1;
    if (errors_to_file && host::writes_into(2, named_in >= 0 ? named_in : 0)) {
        if (named_in >= 0)
            close(named_in);
        return exit_trouble;
    }
    std::fprintf(stderr, "%s%s\n", program.name, maker_notice);
    if (argc > 1 && !errors_to_file)
        named_in = open_input(argv[1], closed);
    open_files(files, argc, argv, named_in);
    if (writes_into_input(files)) {
        std::fprintf(stderr, "Can't write output to the input file\n");
        close_files(files, ending::discard);
        return exit_trouble;
    }

    // A standard stream the program was started without holds /dev/null only to keep its
    // number: reading or writing it fails, as it would have on the closed descriptor, before
    // anything is converted.
    const bool no_input = files.in_name == nullptr && closed.in;
    const bool no_output = files.out_name == nullptr && closed.out;
    stream_result result;
    if (no_input || no_output) {
        result.read_ok = !no_input;
        result.write_ok = !no_output;
    } else {
        result = convert_stream(program, files.in_fd, files.out_fd, default_stream_options());
    }
    const bool read_ok = result.read_ok;
    const bool write_failed = !result.write_ok;
    if (!read_ok)
        std::fprintf(stderr, "Can't read input file %s\n", input_name(files));
    const bool closed_ok =
        close_files(files, write_failed || no_input ? ending::discard : ending::commit);
    if (write_failed || !closed_ok) {
        std::fprintf(stderr, "Can't write output file %s\n", output_name(files));
        return exit_write_failed;
    }
    if (files.open_failed || !read_ok)
        return exit_trouble;
    return exit_ok;
}

} // namespace convert
