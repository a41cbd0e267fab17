// The four converter programs by name, for the tests that run them: their banner, and what the
// model says each makes of a whole input.
#pragma once

#include <string>

namespace converttest {

inline const char* const programs[] = {"tradfold", "tradunfold", "simpfold", "simpunfold"};

std::string banner(const std::string& program);

// The program's output for `input`, by the model of its routine and its line loop.
std::string converted(const std::string& program, const std::string& input);

} // namespace converttest
