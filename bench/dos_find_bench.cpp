// Listing a host folder through DOS: find first, then find next until error 18, on folders of
// 12500 to 100000 files, to show that the time per file stays the same however many there are.
// The files are named LongFileName000001.txt … so that every one needs an alias of the same
// stem, the hardest case for naming. Two cases for each size: the first listing on a fresh
// mount (the folder read and every name given), and a listing of a folder listed before (read
// afresh, names kept). The folders are made in a scratch folder at start and removed at the end.
//
//   build/bin/dos_find_bench [benchmark flags]
//   KIROS_BENCH_DIR sets the scratch parent.
#include "bench/scratch.h"

#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/far_heap.h"
#include "dos/interrupts.h"
#include "dos/machine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

std::string scratch;
std::map<int64_t, std::string> folders; // file count -> folder

const std::string& folder_of(int64_t files) {
    std::string& folder = folders[files];
    if (!folder.empty()) {
        return folder;
    }
    folder = scratch + "/" + std::to_string(files);
    std::filesystem::create_directory(folder);
    for (int64_t i = 0; i < files; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "/LongFileName%06lld.txt", static_cast<long long>(i));
        const int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || close(fd) != 0) {
            throw std::runtime_error("cannot make " + folder + name);
        }
    }
    return folder;
}

// Lists D:\*.* to its end; the number of entries found.
int64_t list_all(dos::Machine& m, dos::FarPtr pattern) {
    dos::Regs r;
    r.ax = 0x4E00;
    r.ds = pattern.seg;
    r.dx = pattern.off;
    dos::interrupt(m, 0x21, r);
    int64_t found = 0;
    while (!r.carry()) {
        ++found;
        r = dos::Regs{};
        r.ax = 0x4F00;
        dos::interrupt(m, 0x21, r);
    }
    return found;
}

void listing(benchmark::State& state, bool fresh_mount) {
    const int64_t files = state.range(0);
    const std::string& folder = folder_of(files);
    dos::Machine m;
    dos::install_dos(m);
    dos::mount_host_folder(m, 'D', folder);
    const dos::FarBlock pattern(m, "D:\\*.*");
    m.dta = dos::far_alloc(m, 128);
    list_all(m, pattern.ptr());
    for (auto _ : state) {
        if (fresh_mount) {
            dos::mount_host_folder(m, 'D', folder);
        }
        if (list_all(m, pattern.ptr()) != files) {
            state.SkipWithError("the listing missed files");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * files);
    state.SetComplexityN(files);
}

void first_listing(benchmark::State& state) {
    listing(state, true);
}

void listing_again(benchmark::State& state) {
    listing(state, false);
}

// Folders of 12500 to 100000 files, times in milliseconds, the growth fitted to N.
void sizes(benchmark::internal::Benchmark* b) {
    for (const int64_t files : {12500, 25000, 50000, 100000}) {
        b->Arg(files);
    }
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

} // namespace

BENCHMARK(first_listing)->Apply(sizes);
BENCHMARK(listing_again)->Apply(sizes);

int main(int argc, char** argv) {
    scratch = bench::make_scratch_dir();
    if (scratch.empty()) {
        return 1;
    }
    return bench::run_and_remove(argc, argv, scratch);
}
