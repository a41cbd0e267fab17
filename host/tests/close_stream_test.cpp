// Closing a stream: a good one closes, and every way a write can fail before or at the close
// gives false, with the reason where there is one.
#include "host/close_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

TEST(CloseStream, EveryFailureHasItsReason) {
    struct Case {
        const char* what;
        std::FILE* (*open)();
        std::size_t bytes; // written before the close
        bool ok;
        int reason;
    };
    const Case cases[] = {
        {"a file", [] { return std::tmpfile(); }, 100000, true, 0},
        {"nothing written to a full device", [] { return std::fopen("/dev/full", "w"); }, 0, true,
         0},
        // The buffer holds the bytes; the flush at the close is what fails.
        {"a few bytes to a full device", [] { return std::fopen("/dev/full", "w"); }, 10, false,
         ENOSPC},
        // A write that failed before the close left no reason that the close could find.
        {"many bytes to a full device", [] { return std::fopen("/dev/full", "w"); }, 100000, false,
         EIO},
        {"a descriptor closed under the stream",
         [] {
             std::FILE* f = fdopen(dup(1), "w");
             close(fileno(f));
             return f;
         },
         10, false, EBADF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* f = c.open();
        ASSERT_NE(f, nullptr);
        const std::string bytes(c.bytes, 'x');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        errno = 0;
        EXPECT_EQ(host::close_stream(f), c.ok);
        if (!c.ok) {
            EXPECT_EQ(errno, c.reason) << std::strerror(errno);
        }
    }
}

} // namespace
