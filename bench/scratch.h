// The scratch folder of a benchmark run: made at start in $KIROS_BENCH_DIR (default: the host's
// temporary folder), removed with all it holds at the end.
#pragma once

#include <string>

namespace bench {

// A new folder kiros-bench-XXXXXX; "" (with a message on standard error) when none can be made.
std::string make_scratch_dir();

} // namespace bench
