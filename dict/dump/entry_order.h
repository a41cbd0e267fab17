// The entries of a read dictionary in entry order, the order KIROS offers them in: the
// index's order in the plain layout, the stream's in the two-letter layout, the records'
// in a direct-translation table.
#pragma once

#include "dict/dump/image.h"

#include <vector>

namespace lexdump {

std::vector<const Entry*> entries_in_order(const Dictionary& d);

} // namespace lexdump
