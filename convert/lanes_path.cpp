// Which way the routines go: the fastest the processor offers, or the one selected.
#include "convert/avx2_lanes.h"
#include "convert/lanes.h"
#include "convert/routines.h"

#include <atomic>
#include <vector>

namespace convert {

namespace {

std::vector<lanes_path> offered() {
    std::vector<lanes_path> paths{lanes_path::plain};
    if constexpr (have_lanes) {
        paths.push_back(lanes_path::sse2);
        if (have_avx2_lanes) {
            __builtin_cpu_init();
            if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"))
                paths.push_back(lanes_path::avx2);
        }
    }
    return paths;
}

const std::vector<lanes_path>& paths() {
    static const std::vector<lanes_path> all = offered();
    return all;
}

// The way selected; read by every routine call. Relaxed: a selection made on one thread is
// for the calls that thread makes after it.
std::atomic<lanes_path>& selected() {
    static std::atomic<lanes_path> path{paths().back()};
    return path;
}

} // namespace

std::span<const lanes_path> available_lanes_paths() {
    return paths();
}

lanes_path best_lanes_path() {
    return paths().back();
}

bool select_lanes_path(lanes_path path) {
    for (lanes_path offered_path : paths())
        if (offered_path == path) {
            selected().store(path, std::memory_order_relaxed);
            return true;
        }
    return false;
}

lanes_path selected_lanes_path() {
    return selected().load(std::memory_order_relaxed);
}

} // namespace convert
