// The KIROS-BIG5-7BIT module for glibc's iconv: the seven-bit Big5 form to BIG5 and back
// (big5_form.cpp), through which glibc reaches every charset it can convert BIG5 to, and the
// form to and from glibc's internal form, one step less on the way to and from UTF-8.
#include "iconv/gconv_step.h"

#include <array>

namespace iconvmod {

std::span<const conversion* const> module_conversions() {
    static constexpr std::array<const conversion*, 4> offered = {
        &big5_form_to_big5, &big5_to_big5_form, &big5_form_to_internal, &internal_to_big5_form};
    return offered;
}

} // namespace iconvmod
