// A second, unprivileged local user for tests of what another user of the machine can do:
// plant files in a shared folder, swap a folder for a link, run a program. Only a test process
// running as root can become it; elsewhere there is none and such a test skips, saying why.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testsupport {

struct OtherUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user "nobody" (65534 when the system has no such entry), when this process is root and
// setpriv(1) is there to start programs as it; none otherwise.
std::optional<OtherUser> other_user();

// Where setpriv(1) is; empty when it is missing.
std::string setpriv_path();

// Why other_user() gives none, for a test's skip message.
std::string why_no_other_user();

// Runs `fn` in a child process that has become `user` (its groups dropped); the result is
// fn's value as the child's exit status (126 when it cannot become the user), or 128 + the
// signal that ended it.
int as_user(const OtherUser& user, const std::function<int()>& fn);

// The path of a copy of the built program `program` that any user can run: the build folder
// may sit below a folder only root can enter. Made once per test process, in a folder of its
// own that is removed when the process ends.
std::string reachable_program(const std::string& program);

} // namespace testsupport
