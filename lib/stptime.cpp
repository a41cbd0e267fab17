// stptime: the time of a clock record as text in one of eight forms.
#include "lib/dosrt.h"
#include "lib/fit_text.h"

#include <cstdio>

namespace {

// Two decimal digits to one byte, a nibble each: 59 becomes 0x59.
int bcd(int v) {
    return (v / 10) * 16 + v % 10;
}

} // namespace

int stptime_n(std::span<char> out, std::int16_t mode, const std::uint8_t* time) {
    // time points at the hour byte, which is k[4] in the record getclk fills, not at the record's
    // start.
    int h = time[0], mi = time[1], s = time[2], hu = time[3];
    // Goes with h % 12 in modes 6 and up: 15:07 prints as 03:07 PM in mode 7.
    const char* half = h < 12 ? "AM" : "PM";
    char text[48];
    int n = -1;
    // Every mode gives a text: negative ones share the form of mode 5, and those above 6 take the
    // last branch.
    if (mode < 0 || mode == 5)
        n = std::snprintf(text, sizeof text, "%02d:%02d", h, mi);
    else if (mode == 0)
        n = std::snprintf(text, sizeof text, "%c%c%c%c", bcd(h), bcd(mi), bcd(s), bcd(hu));
    else if (mode == 1)
        n = std::snprintf(text, sizeof text, "%02d%02d%02d", h, mi, s);
    else if (mode == 2)
        n = std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, mi, s);
    else if (mode == 3)
        n = std::snprintf(text, sizeof text, "%02d%02d%02d%02d", h, mi, s, hu);
    else if (mode == 4)
        n = std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", h, mi, s, hu);
    else if (mode == 6)
        n = std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", h % 12, mi, s, half);
    else
        n = std::snprintf(text, sizeof text, "%02d:%02d %s", h % 12, mi, half);
    // Mode 0 makes raw bytes that may be zero, so the copy must go by n: midnight can be four zero
    // bytes with n still 4.
    return fit_text(out, text, n);
}

char* stptime(char* p, std::int16_t mode, const std::uint8_t* time) {
    stptime_n(std::span<char>(p, stptime_max_bytes), mode, time);
    return p;
}
