// A regular input file read through a memory mapping instead of being copied into buffers, and
// reads of the mapping that survive the file shrinking under them.
//
// A page of the mapping past the file's end, after someone truncated it, cannot be read: the read
// raises SIGBUS (and so does a page the disk cannot deliver). The handler that map_input installs
// puts zeros in place of that page and of the rest of the mapping, counts it, and lets the read go
// on; nothing jumps out of the code that was reading. A read of the mapping is then good only when
// nothing was replaced since it began and the file still holds every byte it read (a file cut
// inside its last page shows zeros past its new end without a fault); otherwise the caller reads
// the file instead, from where that read began, as if it had read it so all along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace convert {

// The rest of a regular file from the offset it was open at, mapped. One at a time.
struct mapped_input {
    int fd = -1;
    std::uint64_t offset = 0; // the file offset of bytes[0]
    std::span<const std::uint8_t> bytes;
    std::uint8_t* base = nullptr; // the mapping, from a page boundary
    std::size_t base_size = 0;
    std::size_t unmapped = 0; // base[0, unmapped) is no longer mapped
};

// Maps the rest of the file open on `fd` when it is a regular file of at least `least` more
// bytes (and no other input is mapped); false, with nothing mapped, otherwise.
bool map_input(int fd, std::size_t least, mapped_input& in);
// Unmaps the whole pages before bytes[upto] (32 MiB at a time); they are not read again.
void release_input(mapped_input& in, std::size_t upto);
void unmap_input(mapped_input& in);

// How many times pages of a mapping have been replaced by zeros so far: taken before a read of
// the mapping begins.
std::uint64_t replaced_pages();
// Whether a read of the mapping up to bytes[upto], begun when replaced_pages() gave `before`,
// read the file: nothing was replaced since, and the file still holds every byte up to there.
bool read_whole(const mapped_input& in, std::uint64_t before, std::size_t upto);

} // namespace convert
