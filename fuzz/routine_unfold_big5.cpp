// Fuzz target: the conversion routine unfold_big5, the seven-bit Big5 form to Big5 (tradunfold's
// routine), with every output-area size; what it checks is in convert_routine.h.
#include "fuzz/convert_routine.h"

#include "convert/routines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::check_routine(convert::unfold_big5, converttest::model_unfold_big5, true, data, size);
    return 0;
}
