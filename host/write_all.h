// Writing all of a block to a descriptor: a short write goes on where it stopped, an interrupted
// one is made again.
#pragma once

#include <cstdint>
#include <span>
#include <sys/types.h>

namespace host {

// Writes every byte of `bytes` to `fd`. False, with errno set, when a write fails.
bool write_all(int fd, std::span<const std::uint8_t> bytes);
// The same at `offset` of the file (pwrite), leaving the descriptor's offset alone.
bool write_all_at(int fd, std::span<const std::uint8_t> bytes, off_t offset);

} // namespace host
