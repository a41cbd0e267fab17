// Closed standard descriptors reopened on /dev/null.
#include "host/std_fds.h"

#include "host/same_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace host {

bool open_std_fds(ClosedStdFds* closed) {
    bool* const was[3] = {closed ? &closed->in : nullptr, closed ? &closed->out : nullptr,
                          closed ? &closed->err : nullptr};
    for (int fd = 0; fd <= 2; ++fd) {
        if (was[fd] != nullptr)
            *was[fd] = false;
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (was[fd] != nullptr)
            *was[fd] = true;
        // Every lower descriptor is open by now, so open() gives this very number. A closed
        // standard input is held for writing only and a closed standard output for reading
        // only, so that a read or a write fails (EBADF) as it would have on the closed
        // descriptor; standard error takes the messages and drops them.
        const int null = open("/dev/null", fd == 1 ? O_RDONLY : O_WRONLY);
        if (null == -1)
            return false;
        if (null != fd) {
            const bool moved = dup2(null, fd) == fd;
            close(null);
            if (!moved)
                return false;
        }
    }
    return true;
}

bool reads_closed_input(const ClosedStdFds& closed, int fd) {
    return closed.in && same_file(fd, 0);
}

bool names_closed_output(const ClosedStdFds& closed, const char* path) {
    return closed.out && same_file(1, path);
}

bool writes_into(int out, int in) {
    return is_regular(out) && same_file(out, in);
}

} // namespace host
