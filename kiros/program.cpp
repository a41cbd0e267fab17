// `kiros run [--utf8] PROGRAM [ARG...]`, `kiros show [--plain|--ansi] [--utf8] [--png FILE]`,
// `kiros end`.
#include "kiros/program.h"

#include "kiros/charmap.h"
#include "kiros/command_exec.h"
#include "kiros/hex_font.h"
#include "kiros/picture.h"
#include "kiros/png_file.h"
#include "kiros/render.h"
#include "kiros/session_file.h"

#include "host/replace_file.h"
#include "host/same_file.h"
#include "host/std_fds.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <langinfo.h>
#include <new>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kiros {

namespace {

constexpr const char* usage_text =
    "usage: kiros run PROGRAM [ARG...]   start a session, run PROGRAM in it, show its screen\n"
    "       kiros show [--plain|--ansi]  show the screen of the current or last session\n"
    "       kiros show --png FILE        write that screen as a 640 by 400 PNG picture\n"
    "       kiros end                    end the current or last session and delete it\n"
    "       kiros help                   this text, on standard output\n"
    "       --utf8 after run or show: the screen in UTF-8, whatever the locale;\n"
    "       -- ends the options (kiros run -- -PROGRAM, kiros show --png -- -FILE)\n";

// Exit statuses of kiros itself; `kiros run` otherwise ends with its program's.
constexpr int status_refused = 1;       // no sound session to act on, or an output failed
constexpr int status_usage = 2;         // a bad command line
constexpr int status_setup = 125;       // the session folder or a new session cannot be had
constexpr int status_cannot_exec = 126; // PROGRAM is there but cannot be run
constexpr int status_not_found = 127;   // PROGRAM is not there, or no process for it

int usage() {
    std::fputs(usage_text, stderr);
    return status_usage;
}

void complain(const std::string& message) {
    std::fprintf(stderr, "kiros: %s\n", message.c_str());
}

std::string folder() {
    std::string dir =
        session_folder(std::getenv(session_dir_env), std::getenv("XDG_RUNTIME_DIR"), geteuid());
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    std::string path = ec ? dir : absolute.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

const char* env_session() {
    const char* path = std::getenv(session_env);
    return path != nullptr && *path != '\0' ? path : nullptr;
}

std::string reach_text(Reach reach, const std::string& path) {
    switch (reach) {
    case Reach::ok:
        break;
    case Reach::missing:
        return "there is no session " + path;
    case Reach::not_private:
        return "the session " + path + " is not private to you; it is not used";
    case Reach::damaged:
        return "the session " + path + " is damaged; it is not used";
    case Reach::stale:
        return "the session " + path + " has ended";
    }
    return {};
}

// How the screen is written as text.
struct TextForm {
    bool ansi = false;
    bool utf8 = false; // UTF-8 whatever the locale says
};

bool auto_ansi() {
    const char* term = std::getenv("TERM");
    return isatty(STDOUT_FILENO) == 1 && (term == nullptr || std::string_view(term) != "dumb");
}

std::string codeset(const TextForm& form) {
    const char* locale_set = nl_langinfo(CODESET);
    return form.utf8 || locale_set == nullptr || *locale_set == '\0' ? "UTF-8" : locale_set;
}

bool write_stdout(const std::string& text) {
    bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    ok = std::fflush(stdout) == 0 && ok && !std::ferror(stdout);
    if (!ok)
        complain(std::string("cannot write the screen: ") + std::strerror(errno));
    return ok;
}

std::optional<State> screen_of(const SessionFile& file) {
    std::optional<State> state = read_session(file);
    if (!state)
        complain("the session " + file.path() + " is damaged; its screen cannot be shown");
    return state;
}

int show_screen(const SessionFile& file, const TextForm& form) {
    std::optional<State> state = screen_of(file);
    if (!state)
        return status_refused;
    std::string text;
    try {
        text = render(*state, form.ansi ? RenderMode::ansi : RenderMode::plain, codeset(form));
    } catch (const std::bad_alloc&) {
        complain("out of memory");
        return status_refused;
    } catch (const std::exception& e) {
        complain(e.what());
        return status_refused;
    }
    return write_stdout(text) ? 0 : status_refused;
}

// Whether the descriptor `fd` writes into what a command reads: the session, and the folder's
// note of the last session when the session was found through it.
bool writes_into_session(const SessionFile& file, int fd) {
    return host::writes_into(fd, file.fd()) ||
           (env_session() == nullptr && host::is_regular(fd) && is_last_note(file, fd));
}

// Whether the command may go on with `file`: standard error on it gets no message at all (the
// command ends with status 1 and does nothing), and the screen is never written over it.
bool streams_spare(const SessionFile& file, bool writes_screen) {
    if (writes_into_session(file, STDERR_FILENO))
        return false;
    if (writes_screen && writes_into_session(file, STDOUT_FILENO)) {
        complain("the screen cannot be written over its own input: standard output");
        return false;
    }
    return true;
}

// Whether `out` is one of what the picture is made from: the session, the font, and the
// folder's note of the last session when the session was found through it.
bool is_picture_input(const SessionFile& file, const std::string& font_path,
                      const std::string& out) {
    return host::same_file(file.fd(), out.c_str()) ||
           host::same_file(font_path.c_str(), out.c_str()) ||
           (env_session() == nullptr && is_last_note(file, out));
}

// The screen as a PNG in `out`, replacing what is there only once it is whole.
int write_picture(const SessionFile& file, const std::string& out,
                  const host::ClosedStdFds& closed) {
    const char* env_font = std::getenv(font_env);
    std::string font_path = env_font != nullptr && *env_font != '\0' ? env_font : default_font_path;
    if (is_picture_input(file, font_path, out)) {
        complain("the picture cannot be written over its own input: " + out);
        return status_refused;
    }
    std::optional<State> state = screen_of(file);
    if (!state)
        return status_refused;
    std::string error;
    try {
        Charmap cm;
        std::optional<HexFont> font = load_hex_font(font_path, screen_chars(cm, *state), error);
        if (!font) {
            complain(error + " (install Debian's package unifont, or name a .hex font in " +
                     font_env + ")");
            return status_refused;
        }
        Picture picture = draw_screen(cm, *state, *font);
        host::ReplacingFile png;
        // A name of the standard output kiros was started without would throw the picture away.
        if (host::names_closed_output(closed, out.c_str())) {
            complain("cannot create " + out + ": " + std::strerror(EBADF));
            return status_refused;
        }
        if (!png.open(out)) {
            complain("cannot create " + out + ": " + std::strerror(errno));
            return status_refused;
        }
        if (!write_png(png.stream(), picture, error)) {
            complain("cannot write " + out + ": " + error);
            return status_refused;
        }
        if (!png.commit()) {
            complain("cannot write " + out + ": " + std::strerror(errno));
            return status_refused;
        }
    } catch (const std::bad_alloc&) {
        complain("out of memory");
        return status_refused;
    } catch (const std::exception& e) {
        complain(e.what());
        return status_refused;
    }
    return 0;
}

// The signals `kiros run` passes on to its program: every one that would end kiros and that a
// process can catch, but for those a fault of kiros's own raises (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGSYS, SIGABRT), which must end kiros; its program then ends of its
// parent-death signal.
std::vector<int> forwarded_signals() {
    std::vector<int> signals{SIGHUP,  SIGINT,    SIGQUIT,   SIGTERM, SIGUSR1,
                             SIGUSR2, SIGALRM,   SIGPIPE,   SIGPOLL, SIGPROF,
                             SIGPWR,  SIGSTKFLT, SIGVTALRM, SIGXCPU, SIGXFSZ};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        signals.push_back(sig);
    return signals;
}

// What the process had before `kiros run` took over its signals, given back to the program.
struct SavedSignals {
    sigset_t mask;
    struct sigaction chld;
    sigset_t waited; // the signals waited for: SIGCHLD and those not ignored at start
};

void take_signals(SavedSignals& saved) {
    sigemptyset(&saved.waited);
    sigaddset(&saved.waited, SIGCHLD);
    for (int sig : forwarded_signals()) {
        struct sigaction now {};
        // A signal ignored when kiros started (nohup, a background job) stays ignored: it is
        // neither waited for nor passed on, and the program inherits it ignored.
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
            sigaddset(&saved.waited, sig);
    }
    // An ignored SIGCHLD would have the program reaped unseen.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &dfl, &saved.chld);
    sigprocmask(SIG_BLOCK, &saved.waited, &saved.mask);
}

void give_back_signals(const SavedSignals& saved) {
    sigaction(SIGCHLD, &saved.chld, nullptr);
    sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
}

// Once the program has ended, a screen written into a pipe nobody reads ends kiros quietly, as
// it ends any program; a SIGPIPE sent meanwhile is dropped rather than taken for that.
void let_broken_pipe_end_kiros(const SavedSignals& saved) {
    if (sigismember(&saved.waited, SIGPIPE) != 1 || sigismember(&saved.mask, SIGPIPE) == 1)
        return;
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    const timespec now{};
    while (sigtimedwait(&pipe_set, nullptr, &now) == SIGPIPE) {
    }
    sigprocmask(SIG_UNBLOCK, &pipe_set, nullptr);
}

// The child's side of start_program: the program's signals as they were, ended by the kernel
// should kiros die first, then the program itself; on failure, why, through `report`.
[[noreturn]] void become_program(char** argv, const SavedSignals& saved, pid_t parent, int report) {
    give_back_signals(saved);
    ExecFailure failure;
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        failure = {errno, false};
    } else {
        // kiros may have died before the parent-death signal was asked for: its program must
        // not start then.
        if (getppid() != parent)
            raise(SIGKILL);
        failure = exec_command(argv);
    }
    (void)!write(report, &failure, sizeof failure);
    _exit(status_not_found);
}

// Starts argv with the process's signals as they were; the program's pid, or why it did not
// start (a file found that cannot be run, or none).
ExecFailure start_program(char** argv, const SavedSignals& saved, pid_t& pid) {
    // The program's exec closes the pipe; a failed exec sends its reason through it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return {errno, false};
    std::fflush(nullptr);
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        return {error, false};
    }
    if (pid == 0) {
        close(report[0]);
        become_program(argv, saved, parent, report[1]);
    }
    close(report[1]);
    ExecFailure failure;
    ssize_t got;
    do
        got = read(report[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (failure.error == 0)
            failure.error = ENOEXEC;
        return failure;
    }
    return {};
}

int exit_status_of(int wstatus) {
    if (WIFEXITED(wstatus))
        return WEXITSTATUS(wstatus);
    return WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : status_not_found;
}

// Whether the terminal sent sig to the whole foreground group (si_code SI_KERNEL): then it has
// reached the program already. Other signals the kernel sends are kiros's own (a timer it was
// started with), and are passed on like those of a process.
bool from_terminal(int sig, const siginfo_t& info) {
    return info.si_code == SI_KERNEL && (sig == SIGINT || sig == SIGQUIT || sig == SIGHUP);
}

// Waits for the program, passing on each signal sent to kiros but those of the terminal, which
// are not sent twice.
int wait_forwarding(pid_t pid, const SavedSignals& saved) {
    int wstatus = 0;
    for (;;) {
        siginfo_t info{};
        int sig = sigwaitinfo(&saved.waited, &info);
        if (sig < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (sig == SIGCHLD) {
            pid_t done = waitpid(pid, &wstatus, WNOHANG);
            if (done == pid)
                return exit_status_of(wstatus);
            continue;
        }
        if (!from_terminal(sig, info))
            kill(pid, sig);
    }
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR)
            return status_not_found;
    }
    return exit_status_of(wstatus);
}

// A session made for this run, or the one the environment names; on failure, the status.
bool session_for_run(SessionFile& file, bool& fresh, int& status) {
    fresh = false;
    // Inside a session KIROS is resident already: the program joins it.
    if (const char* current = env_session()) {
        Reach reach = open_session(current, true, file);
        if (reach != Reach::ok) {
            complain(reach_text(reach, current));
            status = status_refused;
            return false;
        }
        return true;
    }
    SessionFolder dir;
    std::string error;
    if (open_folder(folder(), true, dir, error) != FolderReach::ok) {
        complain(error);
        status = status_setup;
        return false;
    }
    std::optional<SessionFile> made = create_session(dir, error);
    if (!made) {
        complain(error);
        status = status_setup;
        return false;
    }
    file = std::move(*made);
    fresh = true;
    return true;
}

int command_run(int argc, char** argv) {
    TextForm form;
    form.ansi = auto_ansi();
    int first = 0;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        std::string_view a = argv[first];
        if (a == "--") {
            ++first;
            break;
        }
        if (a != "--utf8")
            return usage();
        form.utf8 = true;
    }
    if (first >= argc)
        return usage();
    char** program = argv + first;

    SessionFile file;
    bool fresh = false;
    int status = 0;
    if (!session_for_run(file, fresh, status))
        return status;
    if (!streams_spare(file, true))
        return status_refused;
    if (setenv(session_env, file.path().c_str(), 1) != 0) {
        complain("cannot set " + std::string(session_env));
        std::string ignored;
        if (fresh)
            delete_session(file, ignored);
        return status_setup;
    }
    SavedSignals saved{};
    take_signals(saved);
    pid_t pid = -1;
    // From here until the program has ended the forwarded signals stay blocked in kiros: one
    // that comes as the program ends must not kill kiros before it has shown the screen.
    if (ExecFailure failure = start_program(program, saved, pid); failure.error != 0) {
        complain(std::string("cannot run ") + program[0] + ": " + std::strerror(failure.error));
        // The session made for it was never used: it goes, and the last one stays the last.
        std::string ignored;
        if (fresh)
            delete_session(file, ignored);
        return failure.found ? status_cannot_exec : status_not_found;
    }
    if (fresh) {
        remove_finished_sessions(file);
        if (!set_last_session(file))
            complain("cannot record " + file.path() + " as the last session");
    }
    status = wait_forwarding(pid, saved);
    let_broken_pipe_end_kiros(saved);
    if (show_screen(file, form) != 0 && status == 0)
        status = status_refused;
    return status;
}

// Opens the session meant for show and end: the one the environment names, else the last one
// started in the folder; every check passed, finished or not. The folder is checked before
// anything in it is read.
bool open_chosen(const char* none, SessionFile& file) {
    if (const char* current = env_session()) {
        Reach reach = open_session(current, false, file);
        if (reach != Reach::ok)
            complain(reach_text(reach, current));
        return reach == Reach::ok;
    }
    SessionFolder dir;
    std::string error;
    switch (open_folder(folder(), false, dir, error)) {
    case FolderReach::ok:
        break;
    case FolderReach::missing:
        complain(none);
        return false;
    case FolderReach::refused:
        complain(error);
        return false;
    }
    std::optional<std::string> name = last_session(dir);
    if (!name) {
        complain(none);
        return false;
    }
    Reach reach = open_session(dir, *name, false, file);
    if (reach != Reach::ok) {
        complain(reach_text(reach, dir.path() + "/" + *name));
        return false;
    }
    return true;
}

// An option's value: the next argument, or the one after `--` there; nothing when it is missing,
// empty or looks like an option. `ended` tells whether `--` was taken.
const char* option_value(int argc, char** argv, int& i, bool& ended) {
    if (i + 1 < argc && std::string_view(argv[i + 1]) == "--") {
        ended = true;
        ++i;
        if (i + 1 < argc && argv[i + 1][0] != '\0')
            return argv[++i];
        return nullptr;
    }
    if (i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-')
        return argv[++i];
    return nullptr;
}

int command_show(int argc, char** argv, const host::ClosedStdFds& closed) {
    TextForm form;
    form.ansi = auto_ansi();
    const char* png = nullptr;
    bool ended = false;
    for (int i = 0; i < argc; ++i) {
        // show takes no operands: after `--` only the value of --png may come.
        std::string_view a = argv[i];
        if (ended) {
            return usage();
        } else if (a == "--") {
            ended = true;
        } else if (a == "--plain") {
            form.ansi = false;
        } else if (a == "--ansi") {
            form.ansi = true;
        } else if (a == "--utf8") {
            form.utf8 = true;
        } else if (a == "--png") {
            png = option_value(argc, argv, i, ended);
            if (png == nullptr)
                return usage();
        } else {
            return usage();
        }
    }
    SessionFile file;
    if (!open_chosen("no session to show", file) || !streams_spare(file, png == nullptr))
        return status_refused;
    return png != nullptr ? write_picture(file, png, closed) : show_screen(file, form);
}

int command_end(int argc, char** argv) {
    if (argc > 1 || (argc == 1 && std::string_view(argv[0]) != "--"))
        return usage();
    SessionFile file;
    if (!open_chosen("no session to end", file) || !streams_spare(file, false))
        return status_refused;
    std::string error;
    if (!delete_session(file, error)) {
        complain(error);
        return status_refused;
    }
    forget_last_session(file);
    return 0;
}

} // namespace

int kiros_main(int argc, char** argv, const host::ClosedStdFds& closed) {
    std::setlocale(LC_ALL, "");
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];
    if (command == "run")
        return command_run(argc - 2, argv + 2);
    if (command == "show")
        return command_show(argc - 2, argv + 2, closed);
    if (command == "end")
        return command_end(argc - 2, argv + 2);
    if (command == "help" || command == "--help" || command == "-h") {
        if (std::fputs(usage_text, stdout) >= 0 && std::fflush(stdout) == 0)
            return 0;
        complain(std::string("cannot write the usage: ") + std::strerror(errno));
        return status_refused;
    }
    return usage();
}

} // namespace kiros
