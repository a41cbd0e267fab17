// Run options for the tests of `kiros` sessions.
#include "tests/support/session_options.h"

#include <utility>

namespace testsupport {

RunOptions session_options(const TempDir& tmp, std::map<std::string, std::string> env) {
    RunOptions options;
    options.no_stdin = true;
    options.env = std::move(env);
    options.env["KIROS_SESSION_DIR"] = tmp.file("sessions");
    options.env.emplace("LC_ALL", "C.UTF-8");
    if (options.env.count("KIROS_SESSION") == 0)
        options.unset_env = {"KIROS_SESSION"};
    return options;
}

} // namespace testsupport
