// Fuzz target: the conversion routine fold_big5, Big5 to the seven-bit Big5 form (tradfold's
// routine), with every output-area size; what it checks is in convert_routine.h.
#include "fuzz/convert_routine.h"

#include "convert/routines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::check_routine(convert::fold_big5, converttest::model_fold_big5, false, data, size);
    return 0;
}
