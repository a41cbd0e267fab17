// Closing a stream with every failure on it reported.
#include "host/close_stream.h"

#include <cerrno>

namespace host {

bool close_stream(std::FILE* f) {
    const bool failed_before = std::ferror(f) != 0;
    errno = 0;
    const bool flushed = std::fflush(f) == 0;
    int reason = errno;
    const bool closed = std::fclose(f) == 0;
    if (flushed && !failed_before && !closed)
        reason = errno;
    if (flushed && closed && !failed_before)
        return true;
    // A flush that failed says why; a write that failed earlier may have left nothing to say.
    errno = reason != 0 ? reason : EIO;
    return false;
}

} // namespace host
