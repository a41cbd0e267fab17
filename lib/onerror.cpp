// onerror: puts int_24 on the critical-error vector, or the vector it found back.
#include "dosrt.h"
#include "dosrt_internal.h"

#include "dos/interrupts.h"

int16_t onerror(dos::Machine& m, int16_t action) {
    DosrtState& s = dosrt_state();
    if (action != 0) {
        s.old_int24 = dos::get_vector(m, 0x24);
        dos::set_vector(m, 0x24, dos::register_handler(m, int_24));
    } else if (!s.old_int24.is_null()) {
        dos::set_vector(m, 0x24, s.old_int24);
    }
    return 0;
}
