// Names for files made exclusively (O_CREAT | O_EXCL, mkdirat, linkat): six random letters or
// digits after a prefix, short whatever the prefix follows, and tried again when taken.
#pragma once

#include <string>

namespace host {

// Six random letters and digits.
std::string fresh_tail();

} // namespace host
