// Reads a dictionary file whole, after making sure the output never lands on it, and
// writes the output with every failure seen.
#include "dump/program_io.h"

#include "dump/read_image.h"

#include "close_stream.h"
#include "same_file.h"

#include <cerrno>
#include <cstring>

namespace lexdump {

int file_error(std::FILE* err, const char* name, const std::string& what) {
    std::fprintf(err, "ERROR: %s: %s\n", name, what.c_str());
    return 1;
}

bool read_dictionary_file(const char* name, std::vector<std::uint8_t>& bytes, std::FILE* err) {
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
        std::fprintf(err, "ERROR: Could not open dictionary file: %s\n", name);
        return false;
    }
    // Written to, the dictionary would be damaged by what is read out of it.
    if (host::is_regular(fileno(f)) && host::same_file(fileno(f), 1)) {
        std::fclose(f);
        file_error(err, name, "standard output is this file; nothing written");
        return false;
    }
    bytes.resize(kMaxFileSize + 1);
    std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    bytes.resize(n);
    if (failed) {
        std::fprintf(err, "ERROR: Could not read dictionary file: %s\n", name);
        return false;
    }
    if (n > kMaxFileSize) {
        file_error(err, name,
                   "larger than the " + std::to_string(kMaxFileSize) +
                       " bytes of the largest dictionary file");
        return false;
    }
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
