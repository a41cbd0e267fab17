// The `kiros` program as a user runs it: sessions started, joined, shown and ended; planted
// files refused; the program's start, signals and end.
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::run_program;
using testsupport::TempDir;

// Runs the built kiros program as a child process and judges it by exit status, output and the
// files it leaves. Each test that needs sessions has its own TempDir, whose sessions folder
// carries state from one command to the next. Most tests go through kiros(), which waits for the
// end; the signal test uses start_kiros(), wait_for_file() and exit_status(), because it must act
// while the program runs. The programs run here mostly echo KIROS_SESSION, so the first output
// line names the session file and the screen follows it.
const std::string blank_screen(25, '\n');

// Runs kiros with its sessions in the scratch folder, outside any session.
testsupport::RunResult kiros(const TempDir& tmp, const std::vector<std::string>& args,
                             std::map<std::string, std::string> env = {}) {
    // A test that puts KIROS_SESSION into env makes the command act on that session file.
    return run_program("kiros", args, testsupport::session_options(tmp, std::move(env)));
}

mode_t mode_of(const std::string& path) {
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
}

TEST(KirosProgram, RunGivesTheProgramAPrivateSessionAndShowsItsScreen) {
    TempDir tmp;
    // Status 3 is the shell's own, which run must hand back unchanged.
    auto r = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\"; exit 3"});
    EXPECT_EQ(r.status, 3) << r.err;
    std::string path = r.out.substr(0, r.out.find('\n'));
    // rfind at position 0 is a prefix test: it matches at the very start or not at all.
    EXPECT_EQ(path.rfind(tmp.file("sessions") + "/session-", 0), 0u) << r.out;
    // Skips the path and its newline. The program drew nothing, so what is left is 25 empty rows.
    EXPECT_EQ(r.out.substr(path.size() + 1), blank_screen);
    EXPECT_EQ(mode_of(tmp.file("sessions")), 0700u);
    EXPECT_EQ(mode_of(path), 0600u);

    // The session file outlives the run, so a later command can still show its screen.
    auto shown = kiros(tmp, {"show"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, blank_screen);
}

TEST(KirosProgram, ProgramsInsideASessionJoinIt) {
    TempDir tmp;
    // The inner runs show the outer session's path and screen.
    const std::string nested = "\"$KIROS\" run sh -c 'echo \"$KIROS_SESSION\"' >/dev/null; "
                               "echo \"$KIROS_SESSION\"; "
                               "\"$KIROS\" run sh -c 'echo \"$KIROS_SESSION\"'";
    // KIROS gives the inner shell the full path of the program under test, which need not be on
    // the PATH.
    auto r = kiros(tmp, {"run", "sh", "-c", nested}, {{"KIROS", testsupport::bin_path("kiros")}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string outer = r.out.substr(0, r.out.find('\n'));
    // The first inner run prints to /dev/null. What remains is the path from the outer shell, the
    // same path from the second inner run, the screen that this inner run shows at its end, and
    // the screen of the outer run.
    EXPECT_EQ(r.out, outer + "\n" + outer + "\n" + blank_screen + blank_screen);
}

TEST(KirosProgram, EachRunOutsideASessionStartsAFreshOne) {
    TempDir tmp;
    // Both runs share the folder but neither has KIROS_SESSION set, so the second has nothing to
    // join.
    auto first = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    auto second = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    std::string a = first.out.substr(0, first.out.find('\n'));
    std::string b = second.out.substr(0, second.out.find('\n'));
    EXPECT_NE(a, b);
    EXPECT_NE(access(a.c_str(), F_OK), 0) << "the finished session before is cleared away";
    EXPECT_EQ(access(b.c_str(), F_OK), 0);
}

// The session files in the folder.
std::vector<std::string> sessions_in(const TempDir& tmp) {
    std::vector<std::string> names;
    // With an error code, a sessions folder that does not exist gives an empty list and no
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(tmp.file("sessions"), ec))
        if (e.path().filename().string().rfind("session-", 0) == 0)
            names.push_back(e.path().string());
    // In the order of the directory, which is not fixed; sort before comparing more than one name.
    return names;
}

// The first line of what a run printed: the program's echo of its session.
std::string first_line(const std::string& out) {
    // Without a newline find gives npos, and the whole text is returned.
    return out.substr(0, out.find('\n'));
}

TEST(KirosProgram, AProgramThatCannotStartGetsNoScreenAndNoSession) {
    TempDir tmp;
    testsupport::write_file(tmp.file("not-executable"), "#!/bin/sh\necho ran\n");
    // Sets the exact mode, without any execute bit, whatever the umask is.
    ASSERT_EQ(chmod(tmp.file("not-executable").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(tmp.file("folder").c_str(), 0755), 0);
    // A session before: it stays the one `kiros show` shows.
    auto before = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    ASSERT_EQ(before.status, 0) << before.err;
    // The statuses follow the shell's convention: 127 for a program that is not found, whether
    // named by path or looked up on the PATH, and 126 for one that is found but cannot be run.
    const struct {
        std::string program;
        int status;
    } cases[] = {
        {tmp.file("no-such-program"), 127},
        {"no-such-program-on-the-path", 127},
        {tmp.file("not-executable"), 126},
        {tmp.file("folder"), 126},
    };
    for (const auto& c : cases) {
        auto r = kiros(tmp, {"run", c.program, "arg"});
        EXPECT_EQ(r.status, c.status) << c.program;
        // Only the start is compared; the reason after the colon is left open.
        EXPECT_EQ(r.err.rfind("kiros: cannot run " + c.program + ": ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "") << c.program << ": no screen";
        // Starting a fresh session clears the finished one away, so the old file standing alone
        // shows that the failed start went neither way.
        EXPECT_EQ(sessions_in(tmp), std::vector<std::string>{first_line(before.out)})
            << c.program << ": no session made, none cleared away";
    }
    auto shown = kiros(tmp, {"show"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, blank_screen);

    // Inside a session the same holds, and the session is left as it was.
    auto nested = kiros(tmp,
                        {"run", "sh", "-c",
                         "\"$KIROS\" run " + tmp.file("no-such-program") + "; echo \"status $?\""},
                        {{"KIROS", testsupport::bin_path("kiros")}});
    EXPECT_EQ(nested.status, 0) << nested.err;
    // The failed inner run adds no screen of its own: the one screen comes from the outer run,
    // after the shell has echoed the status.
    EXPECT_EQ(nested.out, "status 127\n" + blank_screen);
}

// 126 and 127 as a shell gives them: 126 only when a file was found on the PATH and could not be
// run; a search that found none is 127 whatever folders on the way could not be searched. The
// folder nobody may search is a folder of root's when the tests run as root (kiros then runs as
// the other user), or a folder of mode 000 of one's own otherwise.
TEST(KirosProgram, NotFoundOnThePathIs127WhateverFoldersCannotBeSearched) {
    TempDir tmp;
    std::optional<testsupport::OtherUser> user = testsupport::other_user();
    if (geteuid() == 0 && !user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    // The other user passes through the scratch folder and keeps sessions in "shared".
    ASSERT_EQ(chmod(tmp.path().c_str(), 0711), 0);
    ASSERT_EQ(mkdir(tmp.file("shared").c_str(), 0755), 0);
    if (user) {
        ASSERT_EQ(chown(tmp.file("shared").c_str(), user->uid, user->gid), 0);
    }
    for (const char* dir : {"locked", "plain", "runnable", "folders"})
        ASSERT_EQ(mkdir(tmp.file(dir).c_str(), 0755), 0);
    testsupport::write_file(tmp.file("plain/tool"), "#!/bin/sh\necho plain\n");
    ASSERT_EQ(chmod(tmp.file("plain/tool").c_str(), 0644), 0);
    testsupport::write_file(tmp.file("runnable/tool"), "#!/bin/sh\necho runnable\n");
    ASSERT_EQ(chmod(tmp.file("runnable/tool").c_str(), 0755), 0);
    // No #! line: run by /bin/sh, as a shell runs it.
    testsupport::write_file(tmp.file("runnable/bare"), "echo bare\n");
    ASSERT_EQ(chmod(tmp.file("runnable/bare").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp.file("folders/tool").c_str(), 0755), 0);
    testsupport::write_file(tmp.file("locked/tool"), "#!/bin/sh\necho locked\n");
    ASSERT_EQ(chmod(tmp.file("locked/tool").c_str(), 0755), 0);
    ASSERT_EQ(chmod(tmp.file("locked").c_str(), user ? 0700 : 0), 0);

    const std::string locked = tmp.file("locked"), plain = tmp.file("plain"),
                      runnable = tmp.file("runnable"), folders = tmp.file("folders");
    const struct {
        std::string path;
        const char* program;
        int status;
        const char* out; // the program's line, before the screen
    } cases[] = {
        {locked + ":/usr/bin:/bin", "no-such-program", 127, ""},
        {locked, "tool", 127, ""},
        {locked + ":" + folders, "tool", 127, ""},
        {locked + ":" + plain, "tool", 126, ""},
        {plain + ":" + locked, "tool", 126, ""},
        {locked + ":" + plain + ":" + runnable, "tool", 0, "runnable\n"},
        {locked + ":" + runnable + ":/usr/bin:/bin", "bare", 0, "bare\n"},
        {folders + ":" + runnable, "tool", 0, "runnable\n"},
    };
    for (const auto& c : cases) {
        testsupport::RunOptions options = testsupport::in_folder(tmp.path());
        options.env = {{"PATH", c.path},
                       {"KIROS_SESSION_DIR", tmp.file("shared/sessions")},
                       {"LC_ALL", "C.UTF-8"}};
        options.unset_env = {"KIROS_SESSION"};
        options.user = user;
        auto r = run_program("kiros", {"run", c.program}, options);
        const std::string line = std::string("PATH=") + c.path + " " + c.program;
        EXPECT_EQ(r.status, c.status) << line << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.out, c.out + blank_screen) << line;
            EXPECT_EQ(r.err, "") << line;
        } else {
            EXPECT_EQ(r.out, "") << line;
            EXPECT_EQ(r.err,
                      std::string("kiros: cannot run ") + c.program + ": " +
                          (c.status == 127 ? "No such file or directory" : "Permission denied") +
                          "\n")
                << line;
        }
    }
}

TEST(KirosProgram, EndDeletesTheSession) {
    TempDir tmp;
    // Nothing has run yet in this scratch folder, so there is no session to find.
    auto none = kiros(tmp, {"show"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "kiros: no session to show\n");

    auto run = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    std::string path = run.out.substr(0, run.out.find('\n'));
    auto end = kiros(tmp, {"end"});
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // With its only session deleted, the folder is back to the state at the start, for show and
    // for end.
    EXPECT_EQ(kiros(tmp, {"show"}).status, 1);
    EXPECT_EQ(kiros(tmp, {"end"}).status, 1);
}

// `kiros run` started in the background with default signal dispositions, its output in files.
pid_t start_kiros(const TempDir& tmp, const std::vector<std::string>& args) {
    std::vector<std::string> all{testsupport::bin_path("kiros")};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig :
             {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGCHLD})
            signal(sig, SIG_DFL);
        struct rlimit no_core {};
        setrlimit(RLIMIT_CORE, &no_core);
        int in = open("/dev/null", O_RDONLY);
        int out = open(tmp.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(tmp.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(tmp.path().c_str()) != 0)
            _exit(120);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        setenv("KIROS_SESSION_DIR", tmp.file("sessions").c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("KIROS_SESSION");
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(121);
    }
    return pid;
}

// Waits (at most a minute) for a file that the program writes once it is ready.
bool wait_for_file(const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // The shell creates the file before echo writes to it, so an empty file is not ready yet.
        // The test for existence comes first because file_size throws on a missing file.
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The exit status of kiros, or -1 (and kiros killed) when it has not ended within a minute.
int exit_status(pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int wstatus = 0;
    // With WNOHANG, waitpid returns 0 as long as the process is running, so the loop can watch the
    // clock.
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits without a limit this time, to collect the killed process and leave no zombie.
            waitpid(pid, &wstatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A death by signal becomes 128 plus its number, as in a shell: SIGTERM, 15, gives 143. A
    // kiros that exits with 143 itself gives the same result.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

TEST(KirosProgram, RunPassesSignalsOnToItsProgramThenShowsTheScreen) {
    const struct {
        int sig;
        const char* name;
        bool trapped; // the program catches it and ends with status 7
        int status;
    } cases[] = {
        {SIGTERM, "TERM", false, 128 + SIGTERM}, {SIGTERM, "TERM", true, 7},
        {SIGINT, "INT", false, 128 + SIGINT},    {SIGHUP, "HUP", true, 7},
        {SIGHUP, "HUP", false, 128 + SIGHUP},    {SIGQUIT, "QUIT", false, 128 + SIGQUIT},
        {SIGUSR1, "USR1", false, 128 + SIGUSR1}, {SIGUSR1, "USR1", true, 7},
        {SIGUSR2, "USR2", false, 128 + SIGUSR2}, {SIGALRM, "ALRM", false, 128 + SIGALRM},
        {SIGPIPE, "PIPE", false, 128 + SIGPIPE}, {SIGPIPE, "PIPE", true, 7},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        // The program writes its process number once its trap is set, then waits.
        std::string script = c.trapped
                                 ? std::string("trap 'echo caught > caught; exit 7' ") + c.name +
                                       "; echo $$ > pid; while :; do sleep 0.02; done"
                                 : "echo $$ > pid; exec sleep 60";
        pid_t kiros_pid = start_kiros(tmp, {"run", "sh", "-c", script});
        ASSERT_GT(kiros_pid, 0);
        ASSERT_TRUE(wait_for_file(tmp.file("pid"))) << c.name;
        pid_t program = std::stoi(testsupport::read_file(tmp.file("pid")));
        ASSERT_EQ(kill(kiros_pid, c.sig), 0);
        EXPECT_EQ(exit_status(kiros_pid), c.status) << c.name << " trapped " << c.trapped;
        bool orphan = kill(program, 0) == 0;
        if (orphan)
            kill(program, SIGKILL);
        EXPECT_FALSE(orphan) << c.name << ": the program outlived kiros";
        EXPECT_EQ(c.trapped, std::filesystem::exists(tmp.file("caught"))) << c.name;
        EXPECT_EQ(testsupport::read_file(tmp.file("out")), blank_screen) << c.name;
    }
}

// Whether the process pid has ended (gone, or a zombie nobody has reaped yet).
bool has_ended(pid_t pid) {
    std::string stat;
    try {
        stat = testsupport::read_file("/proc/" + std::to_string(pid) + "/stat");
    } catch (const std::exception&) {
        return true;
    }
    // "PID (COMMAND) STATE ...": the command may hold spaces and parentheses.
    std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' ||
           stat[close + 2] == 'X';
}

// SIGKILL cannot be passed on: the kernel ends the program when kiros dies (its parent-death
// signal), so no program outlives kiros holding a session nobody will show.
TEST(KirosProgram, AProgramEndsWhenKirosIsKilled) {
    TempDir tmp;
    pid_t kiros_pid = start_kiros(tmp, {"run", "sh", "-c", "echo $$ > pid; exec sleep 3600"});
    ASSERT_GT(kiros_pid, 0);
    ASSERT_TRUE(wait_for_file(tmp.file("pid")));
    pid_t program = std::stoi(testsupport::read_file(tmp.file("pid")));
    ASSERT_EQ(kill(kiros_pid, SIGKILL), 0);
    EXPECT_EQ(exit_status(kiros_pid), 128 + SIGKILL);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!has_ended(program) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool orphan = !has_ended(program);
    if (orphan)
        kill(program, SIGKILL);
    EXPECT_FALSE(orphan) << "the program outlived kiros";
}

TEST(KirosProgram, RefusesAFolderOthersCanReach) {
    TempDir tmp;
    ASSERT_EQ(mkdir(tmp.file("sessions").c_str(), 0755), 0);
    // mkdir applies the umask to its mode; chmod makes it exactly 0755, so that others can really
    // reach the folder.
    ASSERT_EQ(chmod(tmp.file("sessions").c_str(), 0755), 0);
    auto r = kiros(tmp, {"run", "true"});
    // `true` would have given 0. 125 marks a refusal by kiros itself, apart from the 126 and 127
    // of a program that cannot start.
    EXPECT_EQ(r.status, 125);
    EXPECT_NE(r.err.find("not private"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(KirosProgram, ADamagedSessionIsNeitherShownNorEnded) {
    TempDir tmp;
    auto run = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    std::string path = first_line(run.out);
    std::string bytes = testsupport::read_file(path);
    // Only this byte changes and the length stays the same, so the refusal rests on the version
    // alone.
    bytes[8] = 9; // version
    testsupport::write_file(path, bytes);
    for (const char* command : {"show", "end"}) {
        auto r = kiros(tmp, {command});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kiros: the session " + path + " is damaged; it is not used\n") << command;
        // For `end` this also shows that the damaged file was not deleted.
        EXPECT_EQ(testsupport::read_file(path), bytes) << command << ": nothing written";
    }
}

// Files planted where KIROS_SESSION points: no command acts on any of them. Each gets the
// message `show` gives and status 1; nothing is deleted or written, no program is run.
TEST(KirosProgram, PlantedSessionFilesAreLeftAlone) {
    TempDir tmp;
    auto run = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    const std::string session = first_line(run.out);
    // Kept to prove at the end that no command changed the real session through one of its other
    // names.
    const std::string session_bytes = testsupport::read_file(session);
    // A private folder holding a private key: 0600, one link, the user's own.
    const std::string p = tmp.file("p");
    ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
    testsupport::write_file(p + "/id_key", "key\n");
    ASSERT_EQ(chmod((p + "/id_key").c_str(), 0600), 0);
    // The target is a valid session, so a refusal here is about the link and not about the
    // contents.
    ASSERT_EQ(symlink(session.c_str(), (p + "/link").c_str()), 0);
    // Opening a FIFO for reading normally waits for a writer; a command that did so would hang
    // here.
    ASSERT_EQ(mkfifo((p + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((p + "/dir").c_str(), 0700), 0);
    // The key file has a private mode, a single link and the right owner, so only its contents
    // give it away, hence the other message. The rest are turned down for what they are.
    const struct {
        std::string path;
        const char* reason;
    } plants[] = {
        {p + "/id_key", "is damaged; it is not used"},
        {p + "/link", "is not private to you; it is not used"},
        {p + "/hard", "is not private to you; it is not used"},
        {p + "/fifo", "is not private to you; it is not used"},
        {p + "/dir", "is not private to you; it is not used"},
    };
    for (const auto& plant : plants) {
        // A second name of the real session makes both names refused.
        if (plant.path == p + "/hard") {
            // Made only when its turn comes, because the second link affects the real session as
            // well.
            ASSERT_EQ(link(session.c_str(), plant.path.c_str()), 0);
        }
        std::map<std::string, std::string> env{{"KIROS_SESSION", plant.path}};
        const std::string message = "kiros: the session " + plant.path + " " + plant.reason + "\n";
        for (std::vector<std::string> args :
             {std::vector<std::string>{"show"}, {"end"}, {"run", "sh", "-c", "echo ran"}}) {
            auto r = kiros(tmp, args, env);
            EXPECT_EQ(r.status, 1) << plant.path << " " << args[0];
            EXPECT_EQ(r.err, message) << plant.path << " " << args[0];
            EXPECT_EQ(r.out, "") << plant.path << " " << args[0];
        }
        struct stat st;
        // lstat looks at the planted name itself; stat would follow the symbolic link to the
        // session.
        EXPECT_EQ(lstat(plant.path.c_str(), &st), 0) << plant.path << " is still there";
        if (plant.path == p + "/hard") {
            // Brings the real session back to one link, without which the last `show` of this test
            // would be refused.
            ASSERT_EQ(unlink(plant.path.c_str()), 0);
        }
    }
    EXPECT_EQ(testsupport::read_file(p + "/id_key"), "key\n");
    EXPECT_EQ(testsupport::read_file(session), session_bytes);
    EXPECT_EQ(kiros(tmp, {"show"}).out, blank_screen) << "the real session is untouched";
}

TEST(KirosProgram, RunRefusesASessionThatHasEnded) {
    TempDir tmp;
    auto first = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    std::string path = first_line(first.out);
    // The file is still there but its run is over. Joining works only while the outer run is
    // alive, as in ProgramsInsideASessionJoinIt.
    auto r = kiros(tmp, {"run", "sh", "-c", "echo ran"}, {{"KIROS_SESSION", path}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiros: the session " + path + " has ended\n");
    EXPECT_EQ(r.out, "");
    // show and end still act on it.
    EXPECT_EQ(kiros(tmp, {"show"}, {{"KIROS_SESSION", path}}).out, blank_screen);
    EXPECT_EQ(kiros(tmp, {"end"}, {{"KIROS_SESSION", path}}).status, 0);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A command line for a failure's message, each argument in brackets: " [show] [--png] []".
std::string bracketed(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += " [" + a + "]";
    return line;
}

TEST(KirosProgram, BadCommandLinesGiveTheUsage) {
    TempDir tmp;
    for (const auto& args :
         std::vector<std::vector<std::string>>{{},
                                               {"run"},
                                               {"run", "--utf8"},
                                               {"run", "--colour", "true"},
                                               {"run", "-x"},
                                               {"run", "--"},
                                               {"run", "--utf8", "--"},
                                               {"bogus"},
                                               {"show", "--colour"},
                                               {"show", "--png"},
                                               {"show", "--png", ""},
                                               {"show", "--png", "-x"},
                                               {"show", "--png", "--plain"},
                                               {"show", "--png", "--"},
                                               {"show", "--png", "--", ""},
                                               {"show", "--png", "--", "a.png", "b.png"},
                                               {"show", "--", "--png", "a.png"},
                                               {"show", "--", "x"},
                                               {"show", "x"},
                                               {"end", "x"},
                                               {"end", "--", "x"},
                                               {"end", "-x"}}) {
        auto r = kiros(tmp, args);
        const std::string line = bracketed(args);
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_EQ(r.err.rfind("usage: kiros run", 0), 0u) << line << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(tmp.file("sessions"))) << line << ": nothing made";
    }
    EXPECT_EQ(kiros(tmp, {"help"}).status, 0);
}

// `--` ends the options: after it any name goes, one that begins with `-` too.
TEST(KirosProgram, TwoDashesEndTheOptions) {
    TempDir tmp;
    ASSERT_EQ(kiros(tmp, {"run", "true"}).status, 0);
    // A font for the blank screen of the session: a space and U+FFFD.
    const std::string font = tmp.file("font.hex");
    testsupport::write_file(font, "0020:" + std::string(32, '0') +
                                      "\nFFFD:" + std::string(32, 'F') + "\n");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;     // the start of standard error
        const char* out;     // standard output, "screen" for the blank screen
        const char* written; // the file it writes, or nothing
    } cases[] = {
        {{"show", "--png", "--", "-x"}, 0, "", "", "-x"},
        {{"show", "--utf8", "--png", "--", "--plain"}, 0, "", "", "--plain"},
        {{"show", "--png", "pic.png"}, 0, "", "", "pic.png"},
        {{"show", "--plain", "--"}, 0, "", "screen", nullptr},
        {{"show", "--"}, 0, "", "screen", nullptr},
        {{"run", "--", "-no-such-program"},
         127,
         "kiros: cannot run -no-such-program: ",
         "",
         nullptr},
        {{"run", "--utf8", "--", "true"}, 0, "", "screen", nullptr},
        {{"run", "--", "--utf8"}, 127, "kiros: cannot run --utf8: ", "", nullptr},
    };
    for (const auto& c : cases) {
        const std::string line = bracketed(c.args);
        testsupport::RunOptions options = testsupport::session_options(tmp, {{"KIROS_FONT", font}});
        options.cwd = tmp.path();
        auto r = run_program("kiros", c.args, options);
        EXPECT_EQ(r.status, c.status) << line << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << line << ": " << r.err;
        EXPECT_EQ(r.out, std::string(c.out) == "screen" ? blank_screen : c.out) << line;
        if (c.written != nullptr) {
            EXPECT_EQ(testsupport::read_file(tmp.file(c.written)).substr(1, 3), "PNG") << line;
            std::filesystem::remove(tmp.file(c.written));
        }
    }
}

// A picture named by the standard output kiros was started without would go to the /dev/null
// that holds its number: it is a picture that cannot be created.
TEST(KirosProgram, APictureForAClosedStandardOutputCannotBeCreated) {
    TempDir tmp;
    ASSERT_EQ(kiros(tmp, {"run", "true"}).status, 0);
    const std::string font = tmp.file("font.hex");
    testsupport::write_file(font, "0020:" + std::string(32, '0') +
                                      "\nFFFD:" + std::string(32, 'F') + "\n");
    auto r = run_program(
        "/bin/sh", {"-c", "exec \"$0\" show --png /dev/stdout >&-", testsupport::bin_path("kiros")},
        testsupport::session_options(tmp, {{"KIROS_FONT", font}}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiros: cannot create /dev/stdout: Bad file descriptor\n");
}

TEST(KirosProgram, HelpThatCannotBeWrittenSaysSo) {
    // sh takes the first argument after the script as $0, so the path of kiros needs no quoting
    // inside the script. Output to /dev/full fails with "No space left on device".
    auto r =
        run_program("/bin/sh", {"-c", "\"$0\" help >/dev/full", testsupport::bin_path("kiros")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiros: cannot write the usage: No space left on device\n");
}

// A screen that cannot be written is a message; `show` ends with status 1, and so does `run`
// unless its program ended with a status of its own.
TEST(KirosProgram, AScreenThatCannotBeWrittenSaysSo) {
    TempDir tmp;
    // Leaves a session behind, so that `show` fails on writing and not for want of a session.
    ASSERT_EQ(kiros(tmp, {"run", "true"}).status, 0);
    // `true` ends with 0, so the failed write turns the status into 1; the 3 of the last command
    // is kept.
    const struct {
        const char* command;
        int status;
    } cases[] = {{"show --plain", 1}, {"run true", 1}, {"run sh -c 'exit 3'", 3}};
    for (const auto& c : cases) {
        auto r = run_program("/bin/sh",
                             {"-c", std::string("\"$0\" ") + c.command + " >/dev/full",
                              testsupport::bin_path("kiros")},
                             testsupport::session_options(tmp));
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_EQ(r.err, "kiros: cannot write the screen: No space left on device\n") << c.command;
    }
}

// What a command reads never gets its output or its messages: standard error on the session
// (or on the folder's note of the last session, when the session is found through it) gets
// nothing at all and the command ends with 1; the screen is never written over them.
TEST(KirosProgram, NothingIsWrittenIntoTheSessionOrItsNote) {
    TempDir tmp;
    const struct {
        const char* command; // with $S the session, $N the note, kiros as "$0"
        const char* message; // on standard error (which is not the file); "" for none at all
    } cases[] = {
        {"\"$0\" show >> \"$S\"",
         "kiros: the screen cannot be written over its own input: standard output\n"},
        {"\"$0\" show 2>> \"$S\"", ""},
        {"\"$0\" show --png \"$T/p.png\" 2>> \"$S\"", ""},
        {"\"$0\" end 2>> \"$S\"", ""},
        // Found through the note, outside the session.
        {"env -u KIROS_SESSION \"$0\" show >> \"$N\"",
         "kiros: the screen cannot be written over its own input: standard output\n"},
        {"env -u KIROS_SESSION \"$0\" end 2>> \"$N\"", ""},
        {"KIROS_SESSION=\"$S\" \"$0\" run true >> \"$S\"",
         "kiros: the screen cannot be written over its own input: standard output\n"},
        {"KIROS_SESSION=\"$S\" \"$0\" run touch \"$T/ran\" 2>> \"$S\"", ""},
    };
    for (const auto& c : cases) {
        // Each case runs inside a session that a kiros run holds, so that run can join it.
        const std::string script =
            "S=$KIROS_SESSION N=$KIROS_SESSION_DIR/last T=$1; "
            // kiros notes the session as the last one once its program has started.
            "i=0; while [ \"$(cat \"$N\" 2>/dev/null)\" != \"${S##*/}\" ] && [ $i -lt 1000 ]; do "
            "sleep 0.01; i=$((i + 1)); done; "
            "before=$(cksum < \"$S\"; cksum < \"$N\"); (" +
            std::string(c.command) +
            ") 2>&1; echo \"status $?\"; "
            "[ \"$before\" = \"$(cksum < \"$S\"; cksum < \"$N\")\" ] || echo changed";
        auto r =
            kiros(tmp, {"run", "sh", "-c", script, testsupport::bin_path("kiros"), tmp.path()});
        ASSERT_EQ(r.status, 0) << c.command << ": " << r.err;
        const std::string said = r.out.substr(0, r.out.find("status "));
        EXPECT_EQ(said, c.message) << c.command;
        EXPECT_NE(r.out.find("status 1\n"), std::string::npos) << c.command << ": " << r.out;
        EXPECT_EQ(r.out.find("changed"), std::string::npos) << c.command;
        EXPECT_NE(access(tmp.file("ran").c_str(), F_OK), 0) << c.command << ": nothing is run";
    }
}

} // namespace
