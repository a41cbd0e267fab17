// Benchmark scratch folders.
#include "bench/scratch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench {

// Makes a uniquely named folder for a benchmark's files and deletes it once the registered
// benchmarks have run; the caller carries the path between the two calls and must stop when it is
// empty.
std::string make_scratch_dir() {
    const char* parent = std::getenv("KIROS_BENCH_DIR");
    std::string pattern = (parent != nullptr ? std::string(parent)
                                             : std::filesystem::temp_directory_path().string()) +
                          "/kiros-bench-XXXXXX";
    // mkdtemp fills in the X's inside the string's own buffer, so pattern then holds the real
    // path.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return {};
    }
    return pattern;
}

int run_and_remove(int argc, char** argv, const std::string& dir) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace bench
