// Test code run in a child process.
#include "tests/support/child_process.h"

#include "tests/support/started_program.h"

#include <stdexcept>
#include <unistd.h>

namespace testsupport {

int in_child(const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        _exit(fn());
    return wait_program(pid);
}

} // namespace testsupport
