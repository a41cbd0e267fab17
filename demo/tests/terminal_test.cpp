// `kiros run screendemo` in a real terminal: a detached tmux (its own server and socket) runs
// it in a pane, and the pane's text is read back once the program has finished.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::bin_path;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;

std::string find_in_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string rstrip(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(rstrip(line));
    return lines;
}

class Tmux {
  public:
    Tmux(const TempDir& tmp, std::string tmux) : tmux_(std::move(tmux)), tmp_(tmp) {
        socket_ = tmp.file("tmux.sock");
        // The dead pane stays to be read; no status line takes a row.
        testsupport::write_file(tmp.file("tmux.conf"), "set -g remain-on-exit on\n"
                                                       "set -g status off\n"
                                                       "set -g default-size 100x40\n"
                                                       "set -g history-limit 1000\n");
    }
    ~Tmux() { run({"kill-server"}); }

    testsupport::RunResult run(std::vector<std::string> args) const {
        RunOptions options;
        options.no_stdin = true;
        options.env["LANG"] = "C.UTF-8";
        options.env["KIROS_SESSION_DIR"] = tmp_.file("sessions");
        options.unset_env = {"TMUX", "KIROS_SESSION", "LC_ALL", "LC_CTYPE"};
        args.insert(args.begin(), {"-u", "-S", socket_, "-f", tmp_.file("tmux.conf")});
        return run_program(tmux_, args, options);
    }

  private:
    std::string tmux_;
    const TempDir& tmp_;
    std::string socket_;
};

TEST(Terminal, KirosRunScreendemoShowsTheScreenInATerminal) {
    std::string tmux = find_in_path("tmux");
    if (tmux.empty())
        GTEST_SKIP() << "tmux is not installed";
    TempDir tmp;
    Tmux t(tmp, tmux);
    // tmux does not always learn the exit status of a pane's command (its terminal can close
    // before the child is reaped), so the command line itself records it.
    const std::string status_file = tmp.file("status");
    auto started = t.run(
        {"new-session", "-d", "-s", "demo", "-x", "100", "-y", "40",
         bin_path("kiros") + " run " + bin_path("screendemo") + "; echo $? > " + status_file});
    ASSERT_EQ(started.status, 0) << started.err;

    // The pane is dead once the program has ended and tmux has read all it wrote.
    std::string state;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        state = t.run({"display-message", "-p", "-t", "demo", "#{pane_dead}"}).out;
        if (state == "1\n" && std::filesystem::exists(status_file))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(state, "1\n") << "the program did not end in time";
    EXPECT_EQ(testsupport::read_file(status_file), "0\n");

    // From the top of the history: tmux's own "Pane is dead" line may have scrolled the pane.
    auto captured = t.run({"capture-pane", "-p", "-S", "-", "-t", "demo"});
    ASSERT_EQ(captured.status, 0) << captured.err;
    std::vector<std::string> lines = lines_of(captured.out);
    ASSERT_GE(lines.size(), 25u) << captured.out;
    std::string edge;
    for (int i = 0; i < 18; ++i)
        edge += "═";
    std::vector<std::string> expected(25);
    expected[4] = std::string(31, ' ') + "╔" + edge + "╗";
    expected[5] = std::string(31, ' ') + "║好好学习，天天向上║";
    expected[6] = std::string(31, ' ') + "╚" + edge + "╝";
    expected[9] = std::string(21, ' ') + "hello测试用how are you";
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 25), expected)
        << captured.out;

    // On a terminal the attribute 4Eh is shown: bright yellow on red.
    auto coloured = t.run({"capture-pane", "-p", "-e", "-S", "-", "-t", "demo"});
    std::vector<std::string> colour_lines = lines_of(coloured.out);
    ASSERT_GE(colour_lines.size(), 6u);
    const std::string& row5 = colour_lines[5];
    EXPECT_NE(row5.find("93"), std::string::npos) << row5;
    EXPECT_NE(row5.find("41"), std::string::npos) << row5;
}

} // namespace
