// sqsort and its comparison fcmp: sorting 16-bit integers with the C library's quicksort.
#include "lib/dosrt.h"
#include "lib/dosrt_internal.h"

#include <cstdlib>

int fcmp(const void* m, const void* n) {
    std::int16_t a = *static_cast<const std::int16_t*>(m);
    std::int16_t b = *static_cast<const std::int16_t*>(n);
    // A difference of two 16-bit values would wrap on a 16-bit int; compare instead.
    return (a > b) - (a < b);
}

std::int16_t sqsort(std::int16_t* sa, std::int16_t n) {
    if (n > 1)
        std::qsort(sa, static_cast<std::size_t>(n), sizeof *sa, fcmp);
    return 0;
}
