// An environment variable of the test process set for a while, for code under test that reads
// the environment itself (a time zone, a temporary folder, a resident service's settings).
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Sets the variable `name` to `value` while it lives; then it is as it was, set or not.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace testsupport
