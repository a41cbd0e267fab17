// Throughput of the four converters: each conversion routine on one thread over warm buffers
// (on every way this processor offers: plain, SSE2, AVX2), and each whole program file to file,
// beside `cat` copying the same file in the same run, with the processor time (user + system) a run
// costs. The inputs (GB2312 and Big5 text, and their folded forms) are made in a scratch folder at
// start and removed at the end; nothing is kept.
//
//   build/bin/convert_bench [benchmark flags]
//   KIROS_BENCH_MB (default 128) sets the input size, KIROS_BENCH_DIR the scratch parent;
//   KIROS_BENCH_OLD names a folder with another build of the four programs, timed beside.
//
// A program is timed twice: with the output file named on its command line (`simpfold in out`,
// which writes a new file and renames it over the name once it is written) and with its
// standard output on the file (`simpfold in > out`, written in place, as `cat in > out`).
// Run it under `taskset -c 0,1` for two cores; under `taskset -c 0` a program converts on one
// thread.
#include "bench/scratch.h"
#include "bench/text_maker.h"
#include "convert/routines.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string scratch;

// Runs argv with standard output into `stdout_path` and standard error discarded; gives the
// processor time it took, in seconds.
double run(const std::vector<std::string>& args, const std::string& stdout_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string program(const std::string& name) {
    return std::string(KIROS_BIN_DIR) + "/" + name;
}

// How a program is run: its output file named, or its standard output on the file.
enum class output_form { named, standard };

// One run of `path` (a converter, or cat) over the input file, into a fresh output file.
void file_to_file(benchmark::State& state, const std::string& path, const std::string& input,
                  output_form form) {
    std::string in = scratch + "/" + input;
    std::string out = scratch + "/out";
    double processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(out);
        state.ResumeTiming();
        if (form == output_form::named)
            processor += run({path, in, out}, "/dev/null");
        else
            processor += run({path, in}, out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(in)));
    state.counters["cpu_ms"] = benchmark::Counter(1000 * processor / state.iterations());
    std::filesystem::remove(out);
}

std::vector<std::uint8_t> read_bytes(const std::string& path, std::size_t most) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(most);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(most));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// One routine over the first 64 KiB of an input, again and again, on the way given: the text and
// what it converts to stay in the processor's cache (warm buffers).
void routine(benchmark::State& state, const std::string& input, convert::lanes_path path) {
    const std::vector<std::uint8_t> text = read_bytes(scratch + "/" + input, 64 << 10);
    std::vector<std::uint8_t> out(convert::fold_room(text.size()) + 8);
    const bool fold = input == "text.gb" || input == "text.big5";
    const bool big5 = input == "text.big5" || input == "text.b7";
    convert::select_lanes_path(path);
    for (auto _ : state) {
        convert::area a;
        a.bytes = out.data();
        a.room = out.size();
        if (fold) {
            (big5 ? convert::fold_big5_text : convert::fold_gb_text)(text, a);
        } else {
            convert::unfold_state s;
            (big5 ? convert::unfold_big5_stream : convert::unfold_hz_stream)(s, text, a);
        }
        benchmark::DoNotOptimize(a.stored);
        benchmark::ClobberMemory();
    }
    convert::select_lanes_path(convert::best_lanes_path());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void make_inputs(std::size_t bytes) {
    bench::make_text(scratch + "/text.gb", bench::encoding::gb2312, bytes, 1);
    bench::make_text(scratch + "/text.big5", bench::encoding::big5, bytes, 2);
    run({program("simpfold"), scratch + "/text.gb", scratch + "/text.hz"}, "/dev/null");
    run({program("tradfold"), scratch + "/text.big5", scratch + "/text.b7"}, "/dev/null");
}

const char* path_name(convert::lanes_path path) {
    switch (path) {
    case convert::lanes_path::plain:
        return "plain";
    case convert::lanes_path::sse2:
        return "sse2";
    case convert::lanes_path::avx2:
        return "avx2";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    scratch = bench::make_scratch_dir();
    if (scratch.empty()) {
        return 1;
    }
    const char* mb = std::getenv("KIROS_BENCH_MB");
    make_inputs(static_cast<std::size_t>(mb != nullptr ? std::atol(mb) : 128) << 20);
    const char* old = std::getenv("KIROS_BENCH_OLD");

    const std::pair<const char*, const char*> runs[] = {
        {"simpfold", "text.gb"},
        {"simpunfold", "text.hz"},
        {"tradfold", "text.big5"},
        {"tradunfold", "text.b7"},
    };
    for (const auto& [name, input] : runs) {
        for (convert::lanes_path path : convert::available_lanes_paths()) {
            std::string label = std::string("routine/") + name + "/" + path_name(path);
            benchmark::RegisterBenchmark(label.c_str(), routine, std::string(input), path)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const auto& [name, input] : runs) {
        auto add = [&](const std::string& label, const std::string& path, output_form form) {
            benchmark::RegisterBenchmark(label.c_str(), file_to_file, path, std::string(input),
                                         form)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(1.0);
        };
        add(std::string("cat/") + input, "cat", output_form::standard);
        add(std::string(name) + "/" + input + "/stdout", program(name), output_form::standard);
        add(std::string(name) + "/" + input + "/named", program(name), output_form::named);
        if (old != nullptr) {
            add(std::string("old/") + name + "/" + input + "/stdout", std::string(old) + "/" + name,
                output_form::standard);
            add(std::string("old/") + name + "/" + input + "/named", std::string(old) + "/" + name,
                output_form::named);
        }
    }
    return bench::run_and_remove(argc, argv, scratch);
}
