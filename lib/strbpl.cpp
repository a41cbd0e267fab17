// strbpl: an array of pointers to the strings of a string list.
#include "lib/dosrt.h"

#include <cstring>

std::int16_t strbpl(const char** s, std::int16_t max, const char* t) {
    std::int16_t j = 0;
    std::size_t i = 0;
    while (j < max && t[i] != 0) {
        s[j] = t + i;
        i += std::strlen(t + i) + 1;
        ++j;
    }
    s[j] = nullptr;
    return t[i] == 0 ? j : -1;
}
