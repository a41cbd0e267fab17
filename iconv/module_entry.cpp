// The two functions glibc looks up in a charset module, the same in every module: gconv_init
// takes on the module's conversion that the step names (module_conversions, which each module's
// own file gives), gconv runs it.
#include "iconv/gconv_step.h"

extern "C" {

__attribute__((visibility("default"))) int gconv_init(__gconv_step* step) {
    return iconvmod::init_step(step, iconvmod::module_conversions());
}

__attribute__((visibility("default"))) int
gconv(__gconv_step* step, __gconv_step_data* data, const unsigned char** inbuf,
      const unsigned char* inbufend, unsigned char** outbufstart, std::size_t* irreversible,
      int do_flush, int consume_incomplete) {
    return iconvmod::run_step(step, data, inbuf, inbufend, outbufstart, irreversible, do_flush,
                              consume_incomplete);
}
}
