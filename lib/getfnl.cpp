// getfnl: the names that match a pattern, as a string list in the caller's buffer.
#include "lib/dosrt.h"

#include "dos/far_heap.h"

int16_t getfnl(dos::Machine& m, dos::FarPtr filespec, char* output, int16_t size, int16_t attrb) {
    // No room even for the list's end.
    if (size < 1) {
        return 0;
    }
    int16_t n = 0;
    int i = 0;
    const int limit = size - 1;
    const dos::FarBlock info(m, sizeof(FILEINFO));
    if (dfind(m, info.ptr(), filespec, attrb) == 0) {
        do {
            const FILEINFO found = read_fileinfo(m, info.ptr());
            const int k = i;
            for (int j = 0;
                 j < static_cast<int>(sizeof found.name) && found.name[j] != 0 && i < limit; ++j) {
                output[i++] = found.name[j];
            }
            output[i] = 0;
            i += 1;
            if (i >= limit) {
                i = k; // the name that did not fit is dropped
                break;
            }
            ++n;
        } while (dnext(m, info.ptr()) == 0);
    }
    output[i] = 0;
    return n;
}
