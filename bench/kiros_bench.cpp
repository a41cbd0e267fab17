// KIROS calls per second, from one program and from four programs at once in one session.
//
//   build/bin/kiros_bench [calls [rounds]]
//
// Starts a session with `kiros run` (its folder a scratch folder, removed at the end) and, inside
// it, forks programs that each boot a machine with KIROS on INT 2Fh and make `calls` calls
// (default 20000): drawing calls (subfunction 5, a character at a moving position) and
// installation checks (subfunction 0). The programs boot first and start together; the time runs
// from their start to the end of the last one. Each figure is the median of `rounds` rounds
// (default 5). An installation check that does not answer with the signature is counted.
#include "kiros/resident.h"
#include "kiros/services.h"

#include "dos/interrupts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Kind { draw, check };

struct Round {
    double calls_per_second = 0;
    long failed_checks = 0;
};

// One program's calls; gives the number of installation checks that failed.
long make_calls(dos::Machine& m, Kind kind, long calls) {
    long failed = 0;
    for (long i = 0; i < calls; ++i) {
        dos::Regs r;
        r.ax = kiros::multiplex_ax;
        if (kind == Kind::draw) {
            r.bx = kiros::fn_put_single;
            r.cx = static_cast<std::uint16_t>((i / 80 % 25) << 8 | i % 80);
            r.dx = static_cast<std::uint16_t>(0x4E00 | ('A' + i % 26));
        } else {
            r.bx = kiros::fn_install_check;
            r.dx = kiros::installation_signature;
        }
        dos::interrupt(m, 0x2F, r);
        if (kind == Kind::check && r.ax != kiros::installation_signature)
            ++failed;
    }
    return failed;
}

bool read_byte(int fd) {
    char c;
    return read(fd, &c, 1) == 1;
}

// `programs` forked programs of the session, each making `calls` calls of `kind`.
Round run_round(Kind kind, int programs, long calls) {
    int ready[2], start[2], results[2];
    if (pipe(ready) != 0 || pipe(start) != 0 || pipe(results) != 0) {
        std::perror("kiros_bench: pipe");
        std::exit(1);
    }
    std::vector<pid_t> children;
    for (int p = 0; p < programs; ++p) {
        pid_t pid = fork();
        if (pid < 0) {
            std::perror("kiros_bench: fork");
            std::exit(1);
        }
        if (pid == 0) {
            close(start[1]);
            dos::Machine m;
            if (!kiros::load_kiros(m)) {
                std::fputs("kiros_bench: KIROS is not loaded in the session\n", stderr);
                _exit(1);
            }
            if (write(ready[1], "r", 1) != 1 || read_byte(start[0]))
                _exit(1);
            long failed = make_calls(m, kind, calls);
            _exit(write(results[1], &failed, sizeof failed) == sizeof failed ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(ready[1]);
    close(results[1]);
    close(start[0]);
    for (int p = 0; p < programs; ++p) {
        if (!read_byte(ready[0])) {
            std::fputs("kiros_bench: a program did not start\n", stderr);
            std::exit(1);
        }
    }
    auto t0 = std::chrono::steady_clock::now();
    close(start[1]); // every program reads end of file: go
    bool ok = true;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    auto t1 = std::chrono::steady_clock::now();
    Round round;
    long failed = 0;
    while (read(results[0], &failed, sizeof failed) == sizeof failed)
        round.failed_checks += failed;
    close(ready[0]);
    close(results[0]);
    if (!ok) {
        std::fputs("kiros_bench: a program failed\n", stderr);
        std::exit(1);
    }
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    round.calls_per_second = static_cast<double>(calls) * programs / seconds;
    return round;
}

// Inside the session: the table goes to `table`, since `kiros run` writes its screen after it.
int inside(long calls, int rounds, const char* table) {
    std::FILE* out = std::fopen(table, "w");
    if (out == nullptr) {
        std::perror(table);
        return 1;
    }
    std::fprintf(out, "%-24s %10s %16s %14s\n", "calls", "programs", "calls/s (all)",
                 "failed checks");
    for (Kind kind : {Kind::draw, Kind::check}) {
        for (int programs : {1, 4}) {
            std::vector<double> speeds;
            long failed = 0;
            for (int i = 0; i < rounds; ++i) {
                Round r = run_round(kind, programs, calls);
                speeds.push_back(r.calls_per_second);
                failed += r.failed_checks;
            }
            std::sort(speeds.begin(), speeds.end());
            std::fprintf(out, "%-24s %10d %16.0f %14ld\n",
                         kind == Kind::draw ? "draw (subfunction 5)" : "check (subfunction 0)",
                         programs, speeds[speeds.size() / 2], failed);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--inside")
        return inside(std::atol(argv[2]), std::atoi(argv[3]), argv[4]);
    long calls = argc >= 2 ? std::atol(argv[1]) : 20000;
    int rounds = argc >= 3 ? std::atoi(argv[2]) : 5;
    if (calls <= 0 || rounds <= 0) {
        std::fputs("usage: kiros_bench [calls [rounds]]\n", stderr);
        return 2;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "kiros-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror("kiros_bench: mkdtemp");
        return 1;
    }
    setenv("KIROS_SESSION_DIR", (dir + "/sessions").c_str(), 1);
    unsetenv("KIROS_SESSION");
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::string table = dir + "/table";
    std::string command = "'" KIROS_BIN_DIR "/kiros' run '" + self + "' --inside " +
                          std::to_string(calls) + " " + std::to_string(rounds) + " '" + table +
                          "' >/dev/null";
    int status = std::system(command.c_str());
    if (std::FILE* f = std::fopen(table.c_str(), "r")) {
        char buf[4096];
        for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;)
            std::fwrite(buf, 1, got, stdout);
        std::fclose(f);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status == 0 ? 0 : 1;
}
