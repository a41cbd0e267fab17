// The HZ-GB-2312 module for glibc's iconv: HZ to EUC-CN and back (hz.cpp), through which
// glibc reaches every charset it can convert GB2312 to, and HZ to and from glibc's internal
// form, one step less on the way to and from UTF-8 and the rest.
#include "iconv/gconv_step.h"

#include <array>

namespace iconvmod {

std::span<const conversion* const> module_conversions() {
    static constexpr std::array<const conversion*, 4> offered = {&hz_to_euc_cn, &euc_cn_to_hz,
                                                                 &hz_to_internal, &internal_to_hz};
    return offered;
}

} // namespace iconvmod
