// Reads a dictionary file whole, after making sure the output never lands on it, and
// writes the output with every failure seen.
#include "dict/dump/program_io.h"

#include "dict/dump/read_image.h"

#include "host/close_stream.h"
#include "host/same_file.h"

#include <cerrno>
#include <cstring>

namespace lexdump {

int file_error(std::FILE* err, const char* name, const std::string& what) {
    std::fprintf(err, "ERROR: %s: %s\n", name, what.c_str());
    return 1;
}

bool read_input_file(const char* name, const char* what, std::size_t limit,
                     std::vector<std::uint8_t>& bytes, std::FILE* err) {
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
        std::fprintf(err, "ERROR: Could not open %s file: %s\n", what, name);
        return false;
    }
    // Written to, the file would be damaged by what is read out of it.
    if (host::is_regular(fileno(f)) && host::same_file(fileno(f), 1)) {
        std::fclose(f);
        file_error(err, name, "standard output is this file; nothing written");
        return false;
    }
    // In blocks, and never more than one byte past the limit.
    constexpr std::size_t kBlock = 1 << 20;
    bytes.clear();
    std::size_t n = 0;
    do {
        const std::size_t room = limit - n; // n never passes the limit here
        const std::size_t want = room >= kBlock ? kBlock : room + 1;
        bytes.resize(n + want);
        const std::size_t got = std::fread(bytes.data() + n, 1, want, f);
        n += got;
        if (got < want)
            break;
    } while (n <= limit);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    bytes.resize(n);
    if (failed) {
        std::fprintf(err, "ERROR: Could not read %s file: %s\n", what, name);
        return false;
    }
    if (n > limit) {
        file_error(err, name,
                   "larger than the " + std::to_string(limit) + " bytes of the largest " + what +
                       " file");
        return false;
    }
    return true;
}

bool read_dictionary_file(const char* name, std::vector<std::uint8_t>& bytes, Dictionary& d,
                          std::FILE* err) {
    if (!read_input_file(name, "dictionary", kMaxFileSize, bytes, err))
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
