// `kiros run [--utf8] PROGRAM [ARG...]`, `kiros show [--plain|--ansi] [--utf8] [--png FILE]`,
// `kiros end`.
#include "kiros/program.h"

#include "kiros/charmap.h"
#include "kiros/hex_font.h"
#include "kiros/picture.h"
#include "kiros/png_file.h"
#include "kiros/render.h"
#include "kiros/session_file.h"

#include "host/replace_file.h"
#include "host/same_file.h"

#include <array>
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
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace kiros {

namespace {

constexpr const char* usage_text =
    "usage: kiros run PROGRAM [ARG...]   start a session, run PROGRAM in it, show its screen\n"
    "       kiros show [--plain|--ansi]  show the screen of the current or last session\n"
    "       kiros show --png FILE        write that screen as a 640 by 400 PNG picture\n"
    "       kiros end                    end the current or last session and delete it\n"
    "       kiros help                   this text, on standard output\n"
    "       --utf8 after run or show: the screen in UTF-8, whatever the locale\n";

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
    return ec ? dir : absolute.lexically_normal().string();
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
    } catch (const std::exception& e) {
        complain(e.what());
        return status_refused;
    }
    return write_stdout(text) ? 0 : status_refused;
}

// Whether `out` is one of what the picture is made from: the session, the font, and the
// folder's note of the last session when the session was found through it.
bool is_picture_input(const SessionFile& file, const std::string& font_path,
                      const std::string& out) {
    std::string dir = std::filesystem::path(file.path()).parent_path().string();
    return host::same_file(file.fd(), out.c_str()) ||
           host::same_file(font_path.c_str(), out.c_str()) ||
           (env_session() == nullptr &&
            host::same_file(last_session_file(dir).c_str(), out.c_str()));
}

// The screen as a PNG in `out`, replacing what is there only once it is whole.
int write_picture(const SessionFile& file, const std::string& out) {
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
    } catch (const std::exception& e) {
        complain(e.what());
        return status_refused;
    }
    return 0;
}

// The signals `kiros run` passes on to its program.
constexpr std::array<int, 4> forwarded_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the process had before `kiros run` took over its signals, given back to the program.
struct SavedSignals {
    sigset_t mask;
    struct sigaction chld;
    sigset_t waited; // the signals waited for: SIGCHLD and those not ignored at start
};

void take_signals(SavedSignals& saved) {
    sigemptyset(&saved.waited);
    sigaddset(&saved.waited, SIGCHLD);
    for (int sig : forwarded_signals) {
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

// Starts argv with the process's signals as they were; 0 or the errno of the failed start.
int start_program(char** argv, const SavedSignals& saved, pid_t& pid) {
    // The program's exec closes the pipe; a failed exec sends its errno through it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;
    std::fflush(nullptr);
    pid = fork();
    if (pid < 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (pid == 0) {
        close(report[0]);
        give_back_signals(saved);
        execvp(argv[0], argv);
        int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(status_not_found);
    }
    close(report[1]);
    int error = 0;
    ssize_t got;
    do
        got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return error != 0 ? error : ENOEXEC;
    }
    return 0;
}

int exit_status_of(int wstatus) {
    if (WIFEXITED(wstatus))
        return WEXITSTATUS(wstatus);
    return WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : status_not_found;
}

// Waits for the program, passing on each signal a process sent to kiros. One the terminal sent
// to the whole foreground group (si_code SI_KERNEL) has reached the program already and is not
// sent twice.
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
        if (info.si_code != SI_KERNEL)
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
    std::string dir = folder();
    std::string error;
    if (!prepare_folder(dir, error)) {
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
    // From here to the end the forwarded signals stay blocked in kiros: one that comes after
    // the program has ended must not kill kiros before it has shown the screen.
    if (int error = start_program(program, saved, pid); error != 0) {
        complain(std::string("cannot run ") + program[0] + ": " + std::strerror(error));
        // The session made for it was never used: it goes, and the last one stays the last.
        std::string ignored;
        if (fresh)
            delete_session(file, ignored);
        return error == ENOENT || pid < 0 ? status_not_found : status_cannot_exec;
    }
    if (fresh) {
        std::string dir = std::filesystem::path(file.path()).parent_path().string();
        remove_finished_sessions(dir, file.path());
        if (!set_last_session(dir, file.path()))
            complain("cannot record " + file.path() + " as the last session");
    }
    status = wait_forwarding(pid, saved);
    if (show_screen(file, form) != 0 && status == 0)
        status = status_refused;
    return status;
}

// The session meant: the one the environment names, else the last one started here.
std::optional<std::string> chosen_session() {
    if (const char* current = env_session())
        return std::string(current);
    return last_session(folder());
}

// Opens the session meant for show and end: every check passed, finished or not.
bool open_chosen(const char* none, SessionFile& file) {
    std::optional<std::string> path = chosen_session();
    if (!path) {
        complain(none);
        return false;
    }
    Reach reach = open_session(*path, false, file);
    if (reach != Reach::ok) {
        complain(reach_text(reach, *path));
        return false;
    }
    return true;
}

int command_show(int argc, char** argv) {
    TextForm form;
    form.ansi = auto_ansi();
    const char* png = nullptr;
    for (int i = 0; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--plain") {
            form.ansi = false;
        } else if (a == "--ansi") {
            form.ansi = true;
        } else if (a == "--utf8") {
            form.utf8 = true;
        } else if (a == "--png" && i + 1 < argc && argv[i + 1][0] != '\0') {
            png = argv[++i];
        } else {
            return usage();
        }
    }
    SessionFile file;
    if (!open_chosen("no session to show", file))
        return status_refused;
    return png != nullptr ? write_picture(file, png) : show_screen(file, form);
}

int command_end(int argc) {
    if (argc != 0)
        return usage();
    SessionFile file;
    if (!open_chosen("no session to end", file))
        return status_refused;
    std::string error;
    if (!delete_session(file, error)) {
        complain(error);
        return status_refused;
    }
    std::string dir = std::filesystem::path(file.path()).parent_path().string();
    if (last_session(dir) == file.path())
        unlink(last_session_file(dir).c_str());
    return 0;
}

} // namespace

int kiros_main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];
    if (command == "run")
        return command_run(argc - 2, argv + 2);
    if (command == "show")
        return command_show(argc - 2, argv + 2);
    if (command == "end")
        return command_end(argc - 2);
    if (command == "help" || command == "--help" || command == "-h") {
        if (std::fputs(usage_text, stdout) >= 0 && std::fflush(stdout) == 0)
            return 0;
        complain(std::string("cannot write the usage: ") + std::strerror(errno));
        return status_refused;
    }
    return usage();
}

} // namespace kiros
