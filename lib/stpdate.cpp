// stpdate: the date of a clock record as text in one of eight forms.
#include "lib/dosrt.h"
#include "lib/fit_text.h"

#include <cstdio>

namespace {

// Packs two decimal digits into one byte, tens in the high nibble: 95 gives 9 * 16 + 5 = 0x95.
int bcd(int v) {
    return (v / 10) * 16 + v % 10;
}

} // namespace

int stpdate_n(std::span<char> out, std::int16_t mode, const std::uint8_t* date) {
    // Byte 0 counts years from 1980: 15 is 1995, which the short forms print as y + 80 = 95 and
    // the long ones as y + 1980.
    int y = date[0], mo = date[1], d = date[2];
    bool named = mode >= 4 && mode <= 7;
    // The month is checked before either table is indexed with mo - 1; the numeric modes take any
    // month byte.
    if (named && (mo < 1 || mo > 12))
        return -1;
    const char* mon = named ? MON[mo - 1] : "";
    // Every value is a byte, so no text comes near this size.
    char text[48];
    int n = -1;
    switch (mode) {
    case 0:
        n = std::snprintf(text, sizeof text, "%c%c%c", bcd(y + 80), bcd(mo), bcd(d));
        break;
    case 1:
        n = std::snprintf(text, sizeof text, "%02d%02d%02d", y + 80, mo, d);
        break;
    case 2:
        n = std::snprintf(text, sizeof text, "%02d/%02d/%02d", mo, d, y + 80);
        break;
    case 3:
        n = std::snprintf(text, sizeof text, "%02d-%02d-%02d", mo, d, y + 80);
        break;
    case 4:
        n = std::snprintf(text, sizeof text, "%s %d, %d", mon, d, y + 1980);
        break;
    case 5:
        n = std::snprintf(text, sizeof text, "%s %d, %d", months[mo - 1], d, y + 1980);
        break;
    case 6:
        n = std::snprintf(text, sizeof text, "%02d %s %d", d, mon, y + 80);
        break;
    case 7:
        n = std::snprintf(text, sizeof text, "%02d %s %d", d, mon, y + 1980);
        break;
    default:
        return -1;
    }
    // The result is the text's length even when out was too small, so a caller detects that by
    // comparing it with out.size().
    return fit_text(out, text, n);
}

// The result of stpdate_n is dropped: p must have room for stpdate_max_bytes, and an unknown mode
// or bad month leaves it unwritten.
char* stpdate(char* p, std::int16_t mode, const std::uint8_t* date) {
    stpdate_n(std::span<char>(p, stpdate_max_bytes), mode, date);
    return p;
}
