// Writes the converter benchmark's Chinese text (text_maker.h) to a file, for benchmarks that
// time other programs on it.
//   bench_make_text gb2312|big5 BYTES OUTPUT
#include "bench/text_maker.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "gb2312" && std::string(argv[1]) != "big5")) {
        std::fprintf(stderr, "usage: bench_make_text gb2312|big5 BYTES OUTPUT\n");
        return 2;
    }
    try {
        bool gb = std::string(argv[1]) == "gb2312";
        bench::make_text(argv[3], gb ? bench::encoding::gb2312 : bench::encoding::big5,
                         std::strtoull(argv[2], nullptr, 10), gb ? 1 : 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_make_text: %s\n", e.what());
        return 1;
    }
    return 0;
}
