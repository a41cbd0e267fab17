// onerror: puts int_24 on the critical-error vector, or the vector it found back.
#include "lib/dosrt.h"
#include "lib/dosrt_internal.h"

#include "dos/interrupts.h"
#include "dos/module_state.h"

namespace {

// Where int_24 stands in a machine: registered there once, however often it is installed.
struct Int24Code {
    dos::FarPtr address{};
};

dos::FarPtr int_24_address(dos::Machine& m) {
    Int24Code& code = dos::module_state<Int24Code>(m);
    if (code.address.is_null()) {
        code.address = dos::register_handler(m, int_24);
    }
    return code.address;
}

} // namespace

int16_t onerror(dos::Machine& m, int16_t action) {
    DosrtState& s = dosrt_state(m);
    if (action != 0) {
        s.old_int24 = dos::get_vector(m, 0x24);
        dos::set_vector(m, 0x24, int_24_address(m));
    } else if (!s.old_int24.is_null()) {
        dos::set_vector(m, 0x24, s.old_int24);
    }
    return 0;
}
