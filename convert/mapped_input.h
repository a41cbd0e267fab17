// A regular input file read through a memory mapping instead of being copied into buffers, and
// reads of the mapping that survive the file shrinking under them.
//
// A page of the mapping past the file's end, after someone truncated it, cannot be read: the
// read raises SIGBUS (and so does a page the disk cannot deliver). A guarded read catches that
// and reports it, so that the caller can go on by reading the file instead, as if it had read it
// all along.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <span>

namespace convert {

// The rest of a regular file from the offset it was open at, mapped.
struct mapped_input {
    int fd = -1;
    std::uint64_t offset = 0; // the file offset of bytes[0]
    std::span<const std::uint8_t> bytes;
    std::uint8_t* base = nullptr; // the mapping, from a page boundary
    std::size_t base_size = 0;
    std::size_t unmapped = 0; // base[0, unmapped) is no longer mapped
};

// Maps the rest of the file open on `fd` when it is a regular file of at least `least` more
// bytes; false, with nothing mapped, otherwise.
bool map_input(int fd, std::size_t least, mapped_input& in);
// Unmaps the whole pages before bytes[upto] (32 MiB at a time); they are not read again.
void release_input(mapped_input& in, std::size_t upto);
void unmap_input(mapped_input& in);
// Whether the file still holds every byte up to bytes[upto]: a file cut inside a page shows
// zeros past its new end instead of faulting.
bool input_still_holds(const mapped_input& in, std::size_t upto);

// Where a guarded read jumps back to when its thread reads a page of the mapping that is gone.
struct read_guard {
    sigjmp_buf back;
    const std::uint8_t* from = nullptr;
    const std::uint8_t* to = nullptr;
};

// The guard of the calling thread's read in progress, if any. The SIGBUS handler that guarded
// reads rely on is installed by map_input.
void arm_guard(read_guard* guard);

// Runs `read()`, which reads the mapping `in`; gives false when a page it touched was gone, in
// which case `read` was left where it stood. Its frames are left without running their
// destructors, so it must own nothing that needs them (here: routines writing into an area whose
// counts are then thrown away).
template <class Read> bool guarded_read(const mapped_input& in, Read&& read) {
    read_guard guard;
    guard.from = in.base;
    guard.to = in.base + in.base_size;
    if (sigsetjmp(guard.back, 1) != 0) {
        arm_guard(nullptr);
        return false;
    }
    arm_guard(&guard);
    read();
    arm_guard(nullptr);
    return true;
}

} // namespace convert
