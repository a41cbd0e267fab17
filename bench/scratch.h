// The scratch folder of a benchmark run: made at start in $KIROS_BENCH_DIR (default: the host's
// temporary folder), removed with all it holds once the benchmarks have run.
#pragma once

#include <string>

namespace bench {

// A new folder kiros-bench-XXXXXX; "" (with a message on standard error) when none can be made.
std::string make_scratch_dir();

// Runs the benchmarks registered so far, Google Benchmark's flags taken from `argc` and `argv`,
// then removes the scratch folder `dir` with all it holds: main's status.
int run_and_remove(int argc, char** argv, const std::string& dir);

} // namespace bench
