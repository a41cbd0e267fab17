// The last step of writing a stream: every write before it, its flush and its close
// checked at once, with the reason of the first that failed.
#pragma once

#include <cstdio>

namespace host {

// Flushes and closes `f`. False, with errno set to the reason, when a write to it had
// failed before, or the flush or the close failed; EIO when the failed write left no reason.
bool close_stream(std::FILE* f);

} // namespace host
