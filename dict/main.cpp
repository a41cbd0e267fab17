// LEXFORGE: compiles a dictionary source text into the dictionary file KIROS loads.
//   lexforge infilename outfilename
// Exit status 1 after a compile and after every ordinary error, 2 after an invalid header
// field.
#include "file_layout.h"
#include "order.h"
#include "print_stat.h"
#include "reader.h"
#include "state.h"
#include "store.h"
#include "writer.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace lex;
    std::fprintf(G.err, "KIROS Dictionary Compilar, Ver 0.99. %s\n\n", kNotice);
    alloc_store();
    if (argc < 3) {
        std::fputs("Syntax is: LEXFORGE infilename outfilename\n", G.err);
        return 1;
    }
    G.outfilename = argv[2];
    G.infilename = argv[1];
    G.fp = std::fopen(argv[1], "r");
    if (G.fp == nullptr) {
        std::fprintf(G.err, "ERROR: File not found: %s\n", argv[1]);
        return 1;
    }
    int end = action_loop();
    std::fclose(G.fp);
    if (end != kCompile)
        return end;

    sort_entries();
    fill_headers();
    if (output_binary() == kRefused)
        return 1;
    print_stat();
    return 1;
}
