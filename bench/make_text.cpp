// Writes the converter benchmark's Chinese text (text_maker.h) to a file, for benchmarks that
// time other programs on it. The file is replaced whole, as every program here writes one.
//   bench_make_text gb2312|big5 BYTES OUTPUT
#include "bench/text_maker.h"

#include "host/replace_file.h"
#include "host/std_fds.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (!host::open_std_fds())
        return 1;
    if (argc != 4 || (std::string(argv[1]) != "gb2312" && std::string(argv[1]) != "big5")) {
        std::fprintf(stderr, "usage: bench_make_text gb2312|big5 BYTES OUTPUT\n");
        return 2;
    }
    const bool gb = std::string(argv[1]) == "gb2312";
    host::ReplacingFile out;
    if (!out.open(argv[3], host::Sync::no)) {
        std::fprintf(stderr, "bench_make_text: cannot create %s: %s\n", argv[3],
                     std::strerror(errno));
        return 1;
    }
    try {
        if (!bench::write_text(out.stream(), gb ? bench::encoding::gb2312 : bench::encoding::big5,
                               std::strtoull(argv[2], nullptr, 10), gb ? 1 : 2) ||
            !out.commit()) {
            std::fprintf(stderr, "bench_make_text: cannot write %s: %s\n", argv[3],
                         std::strerror(errno));
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_make_text: %s\n", e.what());
        return 1;
    }
    return 0;
}
