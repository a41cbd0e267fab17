// Cutting a text into lines.
#include "tests/support/text_lines.h"

#include <sstream>

namespace testsupport {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace testsupport
