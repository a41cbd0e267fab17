// Fuzz target: the whole simpunfold program (HZ to GB2312): command line, line loop and files, in
// this process. Input: a byte that picks slice sizes, then the input file's bytes.
// Holds: the output is the model's line loop (every line one chunk, however long, NULs
// carried, a last line without a line end converted too); the routine fed the same bytes in
// slices of other sizes, its state carried over, gives the same.
#include "fuzz/convert_program.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::make_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::check_unfold_program(fuzz::simpunfold, converttest::model_unfold_hz, data, size);
    return 0;
}
