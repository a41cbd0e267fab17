// A limit on the size of the files this process writes, for tests of a write that fails part
// way, as on a full disk, while the rest of the test writes as usual.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

// While it lives, this process writes no file past `bytes`, and SIGXFSZ is ignored so that such
// a write fails (EFBIG) instead of ending the process; afterwards both are as they were.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit could be set.
    bool in_force() const { return in_force_; }

  private:
    rlimit before_{};
    bool signal_ignored_ = false;
    void (*signal_before_)(int) = SIG_DFL;
    bool in_force_ = false;
};

} // namespace testsupport
