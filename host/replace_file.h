// A file written whole, so that a fault never leaves half of it.
//
// A regular file, or a name with nothing there yet, is written as a new file in the same folder
// and renamed over the name only once every byte is written (and, unless asked otherwise, synced to
// the disk) and closed without error: on
// any failure the old file stays exactly as it was and no new file remains. A name that is a
// symbolic link replaces the file the link points to. A replaced file keeps its mode (and, where
// the user may, its owner); a new one gets the mode fopen would give it. Anything else (a device,
// a FIFO, /dev/stdout) is written directly, as fopen would.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// Whether a new file is on the disk before it takes the old one's place. Synced, a crash of the
// whole system leaves the old file or the new one; unsynced, a failure of the program still does,
// and large streams are not held up by the disk (as `cat in > out` is not).
enum class Sync : std::uint8_t { to_disk, no };

class ReplacingFile {
  public:
    ReplacingFile() = default;
    ~ReplacingFile(); // what was not committed is discarded
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Opens the output for `name`. False, with errno set, when it cannot be opened.
    bool open(const std::string& name, Sync sync = Sync::to_disk);
    // Where to write, once open.
    std::FILE* stream() const { return stream_; }
    // Whether the output is written directly rather than replaced.
    bool direct() const { return direct_; }
    // Flushes and closes the output and puts it in place of the name. False, with errno set,
    // when any step failed; a new file is then removed and the old one left as it was.
    bool commit();
    // Drops what was written: a new file is removed, the old one stays.
    void discard();

  private:
    // Closes and removes a new file that could not be set up; false, errno kept.
    bool drop_scratch(int fd);

    std::FILE* stream_ = nullptr;
    bool direct_ = false;
    Sync sync_ = Sync::to_disk;
    std::string target_;  // the name that is replaced, links resolved
    std::string scratch_; // the new file beside it
};

} // namespace host
