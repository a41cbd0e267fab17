// Finding a peer program (iconv, python3, vim) on the PATH, as a shell does.
#pragma once

#include <string>

namespace iconvtest {

// The program's path, or "" when the PATH has none.
std::string on_path(const std::string& name);

} // namespace iconvtest
