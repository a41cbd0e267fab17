// simpunfold: HZ back to GB2312, a filter from its input file (or standard input) to its output
// file (or standard output).
#include "convert/shell.h"

int main(int argc, char** argv) {
    constexpr convert::converter program{.name = "simpunfold",
                                         .unfold_stream = convert::unfold_hz_stream,
                                         .unfold_end = convert::unfold_hz_end};
    return convert::run_converter(program, argc, argv);
}
