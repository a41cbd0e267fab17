// Fuzz target: the whole tradfold program (Big5 to the seven-bit Big5 form): command line, line
// loop and files, in this process. Input: the input file's bytes. Holds: the output is the model's
// line loop (chunks of a line or 254 bytes, NULs carried); and tradunfold gives the input back from
// it, whatever it holds: NULs, long lines, a last line without a line end.
#include "fuzz/convert_program.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::make_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::check_fold_program(fuzz::tradfold, converttest::model_fold_big5, fuzz::tradunfold, data,
                             size);
    return 0;
}
