// Fuzz target: the conversion routine fold_gb, GB2312 to HZ (simpfold's routine), with every
// output-area size; what it checks is in convert_routine.h.
#include "fuzz/convert_routine.h"

#include "convert/routines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::check_routine(convert::fold_gb, converttest::model_fold_gb, false, data, size);
    return 0;
}
