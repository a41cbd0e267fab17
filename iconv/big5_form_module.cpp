// The KIROS-BIG5-7BIT module for glibc's iconv: the seven-bit Big5 form to BIG5 and back
// (big5_form.cpp), through which glibc reaches every charset it can convert BIG5 to, and the
// form to and from glibc's internal form, one step less on the way to and from UTF-8.
#include "iconv/gconv_step.h"

#include <array>

namespace {

constexpr std::array<const iconvmod::conversion*, 4> offered = {
    &iconvmod::big5_form_to_big5, &iconvmod::big5_to_big5_form, &iconvmod::big5_form_to_internal,
    &iconvmod::internal_to_big5_form};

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
