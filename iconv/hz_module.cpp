// The HZ-GB-2312 module for glibc's iconv: HZ to EUC-CN and back (hz.cpp), through which
// glibc reaches every charset it can convert GB2312 to, and HZ to and from glibc's internal
// form, one step less on the way to and from UTF-8 and the rest.
#include "iconv/gconv_step.h"

#include <array>

namespace {

constexpr std::array<const iconvmod::conversion*, 4> offered = {
    &iconvmod::hz_to_euc_cn, &iconvmod::euc_cn_to_hz, &iconvmod::hz_to_internal,
    &iconvmod::internal_to_hz};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int gconv_init(__gconv_step* step) {
    return iconvmod::init_step(step, offered);
}

__attribute__((visibility("default"))) int
gconv(__gconv_step* step, __gconv_step_data* data, const unsigned char** inbuf,
      const unsigned char* inbufend, unsigned char** outbufstart, std::size_t* irreversible,
      int do_flush, int consume_incomplete) {
    return iconvmod::run_step(step, data, inbuf, inbufend, outbufstart, irreversible, do_flush,
                              consume_incomplete);
}
}
