// tradunfold: the seven-bit Big5 form back to Big5, a filter from its input file (or standard
// input) to its output file (or standard output).
#include "convert/shell.h"

int main(int argc, char** argv) {
    constexpr convert::converter program{.name = "tradunfold",
                                         .unfold_stream = convert::unfold_big5_stream,
                                         .unfold_end = convert::unfold_big5_end};
    return convert::run_converter(program, argc, argv);
}
