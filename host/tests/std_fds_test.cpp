// Closed standard descriptors come back on /dev/null, in a child process each.
#include "host/std_fds.h"

#include "tests/support/child_process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptors in `closed` in a child, calls open_std_fds and reports, as the exit
// status, whether every standard descriptor is then open on /dev/null so that reading a closed
// standard input and writing a closed standard output fail as on the closed descriptor, while
// messages to a closed standard error go nowhere without a fault; or (for the ones left open)
// still on what it was.
int child_status(std::initializer_list<int> closed) {
    struct stat null_st {};
    stat("/dev/null", &null_st);
    return testsupport::in_child([&] {
        for (int fd : closed)
            close(fd);
        host::ClosedStdFds was;
        if (!host::open_std_fds(&was))
            return 10;
        const bool seen[3] = {was.in, was.out, was.err};
        for (int fd = 0; fd <= 2; ++fd)
            if (seen[fd] != (std::find(closed.begin(), closed.end(), fd) != closed.end()))
                return 50 + fd;
        for (int fd : closed) {
            struct stat st {};
            if (fstat(fd, &st) != 0 || st.st_rdev != null_st.st_rdev)
                return 20 + fd;
            char byte = 'x';
            const bool refused = fd == 0   ? read(0, &byte, 1) < 0 && errno == EBADF
                                 : fd == 1 ? write(1, &byte, 1) < 0 && errno == EBADF
                                           : write(2, &byte, 1) == 1;
            if (!refused)
                return 30 + fd;
        }
        for (int fd = 0; fd <= 2; ++fd)
            if (fcntl(fd, F_GETFD) == -1)
                return 40 + fd;
        return 0;
    });
}

TEST(StdFds, ClosedOnesAreOpenedOnDevNull) {
    const std::initializer_list<int> cases[] = {{},     {0},    {1},    {2},
                                                {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const auto& closed : cases)
        EXPECT_EQ(child_status(closed), 0) << "closed: " << closed.size();
}

TEST(StdFds, TheNextFileOpenedGetsANumberAboveTwo) {
    const int status = testsupport::in_child([] {
        close(2);
        host::open_std_fds();
        const int fd = open("/dev/null", O_RDONLY);
        return fd > 2 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(StdFds, AFileIsWrittenIntoOnlyWhenItIsTheSameRegularFile) {
    const testsupport::TempDir dir;
    testsupport::write_file(dir.file("a"), "a");
    testsupport::write_file(dir.file("b"), "b");
    const int a = open(dir.file("a").c_str(), O_WRONLY);
    const int b = open(dir.file("b").c_str(), O_RDONLY);
    const int a_again = open(dir.file("a").c_str(), O_RDONLY);
    const int null_a = open("/dev/null", O_WRONLY);
    const int null_b = open("/dev/null", O_RDONLY);
    EXPECT_TRUE(host::writes_into(a, a_again));
    EXPECT_FALSE(host::writes_into(a, b));
    EXPECT_FALSE(host::writes_into(null_a, null_b)); // one device, but nothing is kept there
    for (const int fd : {a, b, a_again, null_a, null_b})
        close(fd);
}

} // namespace
