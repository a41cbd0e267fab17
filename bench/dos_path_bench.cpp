// Looking one file up through DOS by a long path: filesize of D:\d\d\…\F.TXT, to show that a
// walk costs time linear in the path's length, links included.
//   deep_path/N       a path through N plain folders named "d" (N = 2000 … 32000, so 4 KB
//                     to 64 KB of path text); the time per folder stays the same
//   linked_path/N     300 folders, then N parts "L" that each name the link L -> . in the
//                     deepest one, then F.TXT: 40 links are followed and the file is found;
//                     32000 is the 64 KB path that once took 13.6 s (each link walked up to
//                     the drive's root again), now refused at its 41st link
// Each iteration mounts the drive afresh, as a program looks its file up once. The folders
// are made in a scratch folder at start and removed at the end.
//
//   build/bin/dos_path_bench [benchmark flags]
//   KIROS_BENCH_DIR sets the scratch parent.
#include "bench/scratch.h"

#include "lib/dosfn.h"

#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/far_heap.h"
#include "dos/machine.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t file_bytes = 1234;
constexpr int linked_depth = 300;

std::string scratch;

// A chain of `levels` folders "d" below `top`, each made and entered by descriptor (the chain
// is longer than the host's limit for a path text); the descriptor of the deepest.
int make_chain(const std::string& top, int levels) {
    std::filesystem::create_directory(top);
    int at = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && at >= 0; ++i) {
        if (mkdirat(at, "d", 0700) != 0) {
            throw std::runtime_error("cannot make a folder of the chain");
        }
        const int next = openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(at);
        at = next;
    }
    if (at < 0) {
        throw std::runtime_error("cannot enter the chain");
    }
    const int file = openat(at, "F.TXT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0 || ftruncate(file, file_bytes) != 0 || close(file) != 0 ||
        symlinkat(".", at, "L") != 0) {
        throw std::runtime_error("cannot make the chain's file and link");
    }
    return at;
}

// Removes the chain from its deepest folder (on `at`) upwards, by descriptor.
void remove_chain(int at, int levels) {
    unlinkat(at, "F.TXT", 0);
    unlinkat(at, "L", 0);
    for (int i = 0; i < levels; ++i) {
        const int up = openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(at);
        at = up;
        if (at < 0 || unlinkat(at, "d", AT_REMOVEDIR) != 0) {
            break;
        }
    }
    if (at >= 0) {
        close(at);
    }
}

std::string repeated(const std::string& part, int times) {
    std::string text;
    text.reserve(part.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// filesize of `path` on a fresh mount of `folder`, in each iteration.
void look_up(benchmark::State& state, const std::string& folder, const std::string& path,
             int32_t expected) {
    if (path.size() >= dos::max_path_bytes) {
        state.SkipWithError("the path does not fit a segment");
        return;
    }
    dos::Machine m;
    dos::install_dos(m);
    for (auto _ : state) {
        dos::mount_host_folder(m, 'D', folder);
        const dos::FarBlock name(m, path);
        if (filesize(m, name.ptr()) != expected) {
            state.SkipWithError("filesize gave another size");
            break;
        }
    }
    state.counters["path_bytes"] = static_cast<double>(path.size());
}

void deep_path(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    const std::string top = scratch + "/deep" + std::to_string(levels);
    const int deepest = make_chain(top, levels);
    look_up(state, top, "D:\\" + repeated("d\\", levels) + "F.TXT", file_bytes);
    state.SetComplexityN(levels);
    remove_chain(deepest, levels);
}

void linked_path(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    const std::string top = scratch + "/linked" + std::to_string(links);
    const int deepest = make_chain(top, linked_depth);
    // Past 40 links the path names nothing: filesize gives 0.
    const int32_t expected = links <= 40 ? file_bytes : 0;
    look_up(state, top, "D:\\" + repeated("d\\", linked_depth) + repeated("L\\", links) + "F.TXT",
            expected);
    remove_chain(deepest, linked_depth);
}

} // namespace

BENCHMARK(deep_path)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(linked_path)->Arg(40)->Arg(32000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    scratch = bench::make_scratch_dir();
    if (scratch.empty()) {
        return 1;
    }
    return bench::run_and_remove(argc, argv, scratch);
}
