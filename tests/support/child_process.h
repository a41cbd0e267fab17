// A piece of a test run in a child process of its own: for what ends or changes the process (a
// signal, a closed standard descriptor, a resource limit, another user's rights).
#pragma once

#include <functional>

namespace testsupport {

// Runs `fn` in a forked child: the value it returns as the child's exit status, or 128 + the
// signal that ended the child. Throws when no child can be made.
int in_child(const std::function<int()>& fn);

} // namespace testsupport
