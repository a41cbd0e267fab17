// Entry point of the `kiros` program.
#include "kiros/program.h"

int main(int argc, char** argv) {
    return kiros::kiros_main(argc, argv);
}
