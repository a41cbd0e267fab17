// File-size limits for tests.
#include "tests/support/file_size_limit.h"

namespace testsupport {

// Lowers only the soft limit, so the destructor can raise it again without privileges. Two
// separate flags record which of the signal handler and the limit were changed and need restoring.
FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &before_) != 0)
        return;
    signal_before_ = std::signal(SIGXFSZ, SIG_IGN);
    signal_ignored_ = true;
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    in_force_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    if (in_force_)
        setrlimit(RLIMIT_FSIZE, &before_);
    if (signal_ignored_)
        std::signal(SIGXFSZ, signal_before_);
}

} // namespace testsupport
