// A text cut into its lines, for tests that compare output or documents line by line.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The lines of `text`, each without its '\n'; a last line without one is a line too.
std::vector<std::string> lines_of(const std::string& text);

} // namespace testsupport
