// First-fit allocation of paragraphs between far_heap_first_segment and far_heap_end_segment.
#include "dos/far_heap.h"

#include "dos/memory.h"

#include <new>

namespace dos {

// Finds room by walking the used blocks in ascending segment order and taking the first gap wide
// enough, or the space after the last block. Gaps are not recorded, so freeing just erases the
// block's entry.
FarPtr far_alloc(Machine& m, uint32_t bytes) {
    if (bytes > 0x10000) {
        throw std::bad_alloc();
    }
    // Rounds up to paragraphs: 16 bytes take 1, 17 take 2. Zero bytes still take 1, giving the
    // block its own segment.
    const uint32_t paragraphs = bytes == 0 ? 1 : (bytes + 15) / 16;
    uint32_t seg = far_heap_first_segment;
    for (const auto& [used_seg, used_paragraphs] : m.far_blocks) {
        if (used_seg >= seg + paragraphs) {
            break;
        }
        seg = used_seg + used_paragraphs;
    }
    if (seg + paragraphs > far_heap_end_segment) {
        throw std::bad_alloc();
    }
    m.far_blocks.emplace(static_cast<uint16_t>(seg), paragraphs);
    const FarPtr p{static_cast<uint16_t>(seg), 0};
    fill_bytes(m, p, paragraphs * 16, 0);
    return p;
}

void far_free(Machine& m, FarPtr p) {
    if (p.off == 0) {
        m.far_blocks.erase(p.seg);
    }
}

FarPtr far_string(Machine& m, std::string_view s) {
    const FarPtr p = far_alloc(m, static_cast<uint32_t>(s.size()) + 1);
    write_string(m, p, s);
    return p;
}

} // namespace dos
