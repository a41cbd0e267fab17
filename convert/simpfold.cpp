// simpfold: GB2312 text to HZ, a filter from its input file (or standard input) to its output file
// (or standard output).
#include "convert/shell.h"

int main(int argc, char** argv) {
    constexpr convert::converter program{.name = "simpfold", .fold = convert::fold_gb_text};
    return convert::run_converter(program, argc, argv);
}
