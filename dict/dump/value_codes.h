// What an entry of a read dictionary gives: the codes of its value, whatever form the file
// stores it in, for any program that takes a dictionary's entries as text.
#pragma once

#include "dict/dump/image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace lexdump {

// The codes of the value of `e`, two bytes each, as the compiler's listing prints them: a
// plain or LB_List value's codes, a compressed value's runs and groups spelt out, a seven-bit
// value with bit 7 set again on every byte, a reference's the value it shares; a
// direct-translation record's replacement text. Stops once more than `limit` bytes are
// there (a compressed value of a few bytes can stand for far more codes than any line).
std::string value_codes(const Dictionary& d, const Entry& e, std::size_t limit = SIZE_MAX);

} // namespace lexdump
