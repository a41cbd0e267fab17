// Whole writes to a descriptor.
#include "host/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace host {

namespace {

// Writes with `put` (write or pwrite at the place reached) until every byte is out.
template <class Put> bool write_until_done(std::span<const std::uint8_t> bytes, Put put) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = put(bytes.subspan(done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    return write_until_done(bytes, [fd](std::span<const std::uint8_t> rest, std::size_t) {
        return write(fd, rest.data(), rest.size());
    });
}

bool write_all_at(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    return write_until_done(
        bytes, [fd, offset](std::span<const std::uint8_t> rest, std::size_t done) {
            return pwrite(fd, rest.data(), rest.size(), offset + static_cast<off_t>(done));
        });
}

} // namespace host
