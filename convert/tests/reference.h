// A plain model of the four conversions, for the property tests: each routine written byte by
// byte with one byte of look-ahead, exactly as the 7-bit forms are defined, and the way the
// programs cut their input into chunks and pieces. The routines under test reach the same bytes
// by other roads (eight or sixteen bytes at a time, streams fed in slices); the model is the
// yardstick.
#pragma once

#include <string>
#include <string_view>

namespace converttest {

// One chunk (its bytes up to the NUL) converted.
std::string model_fold_big5(std::string_view chunk);
std::string model_unfold_big5(std::string_view chunk);
std::string model_fold_gb(std::string_view chunk);
std::string model_unfold_hz(std::string_view chunk);

using model_routine = std::string (*)(std::string_view);

// A whole input as a fold program converts it: chunks of at most 254 bytes, a line feed ending
// a chunk; as an unfold program does: every line with its line feed one chunk. Each chunk is
// converted in pieces between its NULs, the NULs copied.
std::string model_fold_program(model_routine fold, std::string_view input);
std::string model_unfold_program(model_routine unfold, std::string_view input);

} // namespace converttest
