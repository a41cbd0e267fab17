// The plain model of the four conversions (convert/tests/reference.h) on bytes, for the
// converter fuzz targets to hold the real routines and programs to.
#pragma once

#include "convert/tests/reference.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace model {

using Bytes = std::vector<uint8_t>;
using Routine = converttest::model_routine;

inline std::string_view chars(std::span<const uint8_t> s) {
    return {reinterpret_cast<const char*>(s.data()), s.size()};
}

inline Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// One chunk (its bytes up to the NUL) converted.
inline Bytes convert(Routine routine, std::span<const uint8_t> chunk) {
    return bytes(routine(chars(chunk)));
}

// A whole input as a fold program and as an unfold program convert it.
inline Bytes fold_program(Routine fold, std::span<const uint8_t> input) {
    return bytes(converttest::model_fold_program(fold, chars(input)));
}
inline Bytes unfold_program(Routine unfold, std::span<const uint8_t> input) {
    return bytes(converttest::model_unfold_program(unfold, chars(input)));
}

} // namespace model
