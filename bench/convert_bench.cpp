// Whole-program throughput of the four converters, file to file, beside `cat` copying the same
// file in the same run. The inputs (GB2312 and Big5 text, and their folded forms) are made in
// a scratch folder at start and removed at the end; nothing is kept.
//
//   build/bin/convert_bench [benchmark flags]
//   KIROS_BENCH_MB (default 128) sets the input size, KIROS_BENCH_DIR the scratch parent.
#include "scratch.h"
#include "text_maker.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string scratch;

// Runs argv with standard output into `stdout_path` and standard error discarded.
void run(const std::vector<std::string>& args, const std::string& stdout_path) {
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
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
}

std::string program(const std::string& name) {
    return std::string(KIROS_BIN_DIR) + "/" + name;
}

// One run of `name` (a converter, or cat) over the input file, into a fresh output file.
void file_to_file(benchmark::State& state, const std::string& name, const std::string& input) {
    std::string in = scratch + "/" + input;
    std::string out = scratch + "/out";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(out);
        state.ResumeTiming();
        if (name == "cat")
            run({"cat", in}, out);
        else
            run({program(name), in, out}, "/dev/null");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(in)));
    std::filesystem::remove(out);
}

void make_inputs(std::size_t bytes) {
    bench::make_text(scratch + "/text.gb", bench::encoding::gb2312, bytes, 1);
    bench::make_text(scratch + "/text.big5", bench::encoding::big5, bytes, 2);
    run({program("simpfold"), scratch + "/text.gb", scratch + "/text.hz"}, "/dev/null");
    run({program("tradfold"), scratch + "/text.big5", scratch + "/text.b7"}, "/dev/null");
}

} // namespace

int main(int argc, char** argv) {
    scratch = bench::make_scratch_dir();
    if (scratch.empty()) {
        return 1;
    }
    const char* mb = std::getenv("KIROS_BENCH_MB");
    make_inputs(static_cast<std::size_t>(mb != nullptr ? std::atol(mb) : 128) << 20);

    const std::pair<const char*, const char*> runs[] = {
        {"cat", "text.gb"},        {"simpfold", "text.gb"},   {"cat", "text.hz"},
        {"simpunfold", "text.hz"}, {"cat", "text.big5"},      {"tradfold", "text.big5"},
        {"cat", "text.b7"},        {"tradunfold", "text.b7"},
    };
    for (const auto& [name, input] : runs) {
        std::string label = std::string(name) + "/" + input;
        benchmark::RegisterBenchmark(label.c_str(), file_to_file, std::string(name),
                                     std::string(input))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch);
    return 0;
}
