// The standard descriptors of a program. A program started with 0, 1 or 2 closed would hand
// that number to the first file it opens, and its messages or its output would land in that
// file; each program opens the closed ones on /dev/null before anything else.
#pragma once

namespace host {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (0 for reading, 1 and 2 for
// writing). False when one of them could not be opened; the program should then end at once.
bool open_std_fds();

} // namespace host
