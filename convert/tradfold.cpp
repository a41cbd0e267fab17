// tradfold: Big5 text to the seven-bit Big5 form, a filter from its input file (or standard input)
// to its output file (or standard output).
#include "convert/shell.h"

int main(int argc, char** argv) {
    constexpr convert::converter program{.name = "tradfold", .fold = convert::fold_big5_text};
    return convert::run_converter(program, argc, argv);
}
