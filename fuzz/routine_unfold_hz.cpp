// Fuzz target: the conversion routine unfold_hz, HZ to GB2312 (simpunfold's routine), with every
// output-area size; what it checks is in convert_routine.h.
#include "fuzz/convert_routine.h"

#include "convert/routines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::check_routine(convert::unfold_hz, converttest::model_unfold_hz, true, data, size);
    return 0;
}
