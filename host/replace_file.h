// A file written whole, so that a fault never leaves half of it.
//
// A regular file, or a name with nothing there yet, is written as a new file in the same folder
// and put in place of the name only once every byte is written (and, unless asked otherwise,
// synced to the disk) and closed without error: on any failure the old file stays exactly as it
// was and no new file remains. The new file has no name at all where the file system offers
// that (O_TMPFILE): it is linked under a short scratch name only to be renamed over the output at
// once, so that not even SIGKILL or a power loss leaves it behind. Elsewhere it is made under a
// scratch name `.kiros-XXXXXX` beside the output, which a signal that ends the program removes
// first (host/scratch_signals.h). Either name is short, so that every output name the host takes
// can be replaced. The folder is opened once and then used by its descriptor.
//
// A name that is a symbolic link replaces the file the link points to. A replaced file keeps its
// mode (and, where the user may, its owner); a new one gets the mode fopen would give it.
// Anything else (a device, a FIFO, /dev/stdout) is written directly, as fopen would. When the
// folder refuses a new file (no right to write it, a read-only mount), or would refuse it the
// name (another user's file in a sticky folder such as /tmp), but the file itself can be written,
// it is written in place, as fopen would: the old file is then not kept on a failure.
#pragma once

#include "host/scratch_signals.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// Whether a new file is on the disk before it takes the old one's place. Synced, a crash of the
// whole system leaves the old file or the new one; unsynced, a failure of the program still does,
// and large streams are not held up by the disk (as `cat in > out` is not).
enum class Sync : std::uint8_t { to_disk, no };

// How the new file is made: without a name where the file system can, or (for tests of the other
// way) under a scratch name in any case.
enum class Scratch : std::uint8_t { unnamed_where_possible, named };

class ReplacingFile {
  public:
    ReplacingFile() = default;
    ~ReplacingFile(); // what was not committed is discarded
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Opens the output for `name`. False, with errno set, when it cannot be opened.
    bool open(const std::string& name, Sync sync = Sync::to_disk,
              Scratch scratch = Scratch::unnamed_where_possible);
    // Where to write, once open.
    std::FILE* stream() const { return stream_; }
    // Whether the output is written directly (a device, or a file written in place) rather than
    // replaced.
    bool direct() const { return direct_; }
    // Flushes and closes the output and puts it in place of the name. False, with errno set,
    // when any step failed; a new file is then removed and the old one left as it was.
    bool commit();
    // Drops what was written: a new file is removed, the old one stays.
    void discard();

  private:
    bool open_direct(const std::string& name);
    int create_unnamed();
    int create_named();
    bool open_in_place();
    bool link_unnamed(int fd);
    bool put_in_place(bool ok, int error);
    // Closes and removes a new file that could not be set up; false, errno kept.
    bool drop(int fd);
    // Ends what the output holds of its folder: the scratch name (removed first when asked;
    // otherwise it has taken the output's place), its hold, the folder.
    void let_go(bool remove_scratch);
    void forget_folder();

    std::FILE* stream_ = nullptr;
    bool direct_ = false;
    bool in_place_ = false; // a regular file written directly, its folder refusing a new one
    Sync sync_ = Sync::to_disk;
    int dir_fd_ = -1;     // the folder of the name that is replaced, links resolved
    std::string base_;    // that name in the folder
    std::string scratch_; // the new file's name in the folder; empty while it has none
    ScratchHold held_;    // the scratch name among those a signal removes
};

} // namespace host
