// Fuzz target: the four converter programs on inputs larger than the blocks they map and
// convert at once (1 MiB, converted by several threads), so that the input is cut inside
// whatever the fuzzer chose.
// Input: a byte that picks the program (bits 0-1) and the slicing of the unfold routines'
// check, a byte that moves the block ends, then a piece of text; the input file is the piece
// repeated up to past the first block end.
// Holds: as for the program's own target (convert_program.h): the output is the model's line
// loop; a fold program's output unfolds back to the input; an unfold routine fed the input in
// slices gives the same as the program.
#include "fuzz/convert_program.h"

namespace {

constexpr size_t past_a_block = (size_t{1} << 20) + 4096;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::make_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const uint8_t choice = in.byte();
    const uint8_t shift = in.byte();
    const std::span<const uint8_t> piece = in.rest();
    if (piece.empty()) {
        return 0;
    }
    // The slicing byte first, then the file: the unfold checks take their input so.
    model::Bytes input{choice};
    input.resize(1 + shift);
    std::fill(input.begin() + 1, input.end(), 'x');
    while (input.size() < past_a_block) {
        input.insert(input.end(), piece.begin(), piece.end());
    }
    switch (choice & 3) {
    case 0:
        fuzz::check_fold_program(fuzz::tradfold, converttest::model_fold_big5, fuzz::tradunfold,
                                 input.data() + 1, input.size() - 1);
        break;
    case 1:
        fuzz::check_fold_program(fuzz::simpfold, converttest::model_fold_gb, fuzz::simpunfold,
                                 input.data() + 1, input.size() - 1);
        break;
    case 2:
        fuzz::check_unfold_program(fuzz::tradunfold, converttest::model_unfold_big5, input.data(),
                                   input.size());
        break;
    default:
        fuzz::check_unfold_program(fuzz::simpunfold, converttest::model_unfold_hz, input.data(),
                                   input.size());
        break;
    }
    return 0;
}
