// The check shared by the fuzz targets of the four conversion routines: one chunk through the
// routine with an output area of the size the fuzzer picks, against the routine with a large
// area and against the plain model.
// Input: the area's size (16 bits, signed: 0 and less included), then the chunk (up to its
// first NUL, at most 8000 bytes, so that nothing it folds to overflows the 16-bit drop count).
// Holds: with a large area nothing is dropped and the result is the model's; with any size the
// storing rule: stored = min(produced, size - 1) bytes, those of the large area's result, the
// NUL right after them, drop count = produced - stored, and not a byte written outside the
// area (an area of size 0 or less gets nothing); an unfold routine never produces more bytes
// than it reads, the NUL included.
#pragma once

#include "fuzz/convert_model.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fuzz {

using RoutineFn = int16_t (*)(const char* chunk, char* out, int16_t size);

constexpr size_t max_chunk = 8000;
constexpr int16_t large_area = 32767;

// The routine with an area of exactly `size` bytes on the heap, so that a byte written past it
// is caught; checks the storing rule against `produced`.
inline void check_area(RoutineFn routine, const char* chunk, const model::Bytes& produced,
                       int16_t size) {
    const size_t bytes = size > 0 ? static_cast<size_t>(size) : 0;
    const std::unique_ptr<char[]> area(new char[bytes]);
    std::memset(area.get(), 0x5A, bytes);
    const int16_t dropped = routine(chunk, area.get(), size);
    const size_t stored = size > 0 ? std::min(produced.size(), bytes - 1) : 0;
    FUZZ_CHECK(dropped == static_cast<int16_t>(produced.size() - stored));
    FUZZ_CHECK(std::equal(produced.begin(), produced.begin() + static_cast<ptrdiff_t>(stored),
                          reinterpret_cast<const uint8_t*>(area.get())));
    if (size > 0) {
        FUZZ_CHECK(area[stored] == 0);
    }
}

inline void check_routine(RoutineFn routine, model::Routine plain, bool unfold, const uint8_t* data,
                          size_t size) {
    Bytes in(data, size);
    const auto area_size = static_cast<int16_t>(in.word());
    const std::span<const uint8_t> rest = in.rest();
    const size_t length =
        std::min<size_t>(std::find(rest.begin(), rest.end(), 0) - rest.begin(), max_chunk);
    // The chunk alone on the heap: a read past its NUL is caught too.
    const std::unique_ptr<char[]> chunk(new char[length + 1]);
    std::memcpy(chunk.get(), rest.data(), length);
    chunk[length] = 0;

    const model::Bytes expected = model::convert(plain, rest.first(length));
    if (unfold) {
        FUZZ_CHECK(expected.size() <= length + 1);
    }
    model::Bytes produced(static_cast<size_t>(large_area));
    FUZZ_CHECK(routine(chunk.get(), reinterpret_cast<char*>(produced.data()), large_area) == 0);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), produced.begin()));
    FUZZ_CHECK(produced[expected.size()] == 0);
    produced.resize(expected.size());

    check_area(routine, chunk.get(), produced, area_size);
    // The sizes where the storing rule turns.
    for (const size_t near : {produced.size(), produced.size() + 1, produced.size() + 2}) {
        check_area(routine, chunk.get(), produced, static_cast<int16_t>(near));
    }
}

} // namespace fuzz
