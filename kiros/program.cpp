// `kiros run PROGRAM [ARG...]`, `kiros show [--plain|--ansi]`, `kiros end`.
#include "kiros/program.h"

#include "kiros/render.h"
#include "kiros/session_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace kiros {

namespace {

constexpr const char* usage_text =
    "usage: kiros run PROGRAM [ARG...]   start a session, run PROGRAM in it, show its screen\n"
    "       kiros show [--plain|--ansi]  show the screen of the current or last session\n"
    "       kiros end                    end the current or last session and delete it\n";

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

bool auto_ansi() {
    const char* term = std::getenv("TERM");
    return isatty(STDOUT_FILENO) == 1 && (term == nullptr || std::string_view(term) != "dumb");
}

int show_screen(const SessionFile& file, bool ansi) {
    std::optional<State> state = read_session(file);
    if (!state) {
        complain("the session " + file.path() + " is damaged; its screen cannot be shown");
        return 1;
    }
    std::string text;
    try {
        text = render(*state, ansi ? RenderMode::ansi : RenderMode::plain);
    } catch (const std::exception& e) {
        complain(e.what());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}

// Runs argv as a child with the session in its environment and returns its exit status.
int run_child(char** argv, const std::string& session_path) {
    if (setenv(session_env, session_path.c_str(), 1) != 0) {
        complain("cannot set " + std::string(session_env));
        return 127;
    }
    // Like a shell waiting for a command: an interrupt ends the program, not the session.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        execvp(argv[0], argv);
        int error = errno;
        complain(std::string("cannot run ") + argv[0] + ": " + std::strerror(error));
        _exit(error == ENOENT ? 127 : 126);
    }
    int status = 127;
    if (pid < 0)
        complain(std::string("cannot start ") + argv[0] + ": " + std::strerror(errno));
    else
        status = wait_for(pid);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

int command_run(int argc, char** argv) {
    if (argc < 1) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    SessionFile file;
    // Inside a session KIROS is resident already: the program joins it.
    const char* current = env_session();
    if (current == nullptr || open_session(current, true, file) != Reach::ok) {
        std::string dir = folder();
        std::string error;
        if (!prepare_folder(dir, error)) {
            complain(error);
            return 125;
        }
        std::optional<SessionFile> made = create_session(dir, error);
        if (!made) {
            complain(error);
            return 125;
        }
        file = std::move(*made);
        remove_finished_sessions(dir, file.path());
        if (!set_last_session(dir, file.path()))
            complain("cannot record " + file.path() + " as the last session");
    }
    int status = run_child(argv, file.path());
    if (show_screen(file, auto_ansi()) != 0 && status == 0)
        status = 1;
    return status;
}

// The session meant: the one the environment names, else the last one started here.
std::optional<std::string> chosen_session() {
    if (const char* current = env_session())
        return std::string(current);
    return last_session(folder());
}

int command_show(int argc, char** argv) {
    bool ansi = auto_ansi();
    for (int i = 0; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--plain") {
            ansi = false;
        } else if (a == "--ansi") {
            ansi = true;
        } else {
            std::fputs(usage_text, stderr);
            return 2;
        }
    }
    std::optional<std::string> path = chosen_session();
    if (!path) {
        complain("no session to show");
        return 1;
    }
    SessionFile file;
    Reach reach = open_session(*path, false, file);
    if (reach != Reach::ok) {
        complain(reach_text(reach, *path));
        return 1;
    }
    return show_screen(file, ansi);
}

int command_end(int argc) {
    if (argc != 0) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    std::optional<std::string> path = chosen_session();
    if (!path) {
        complain("no session to end");
        return 1;
    }
    SessionFile file;
    Reach reach = open_session(*path, false, file);
    // A damaged session of one's own may be ended; one that is not private is left alone.
    if (reach != Reach::ok && reach != Reach::damaged) {
        complain(reach_text(reach, *path));
        return 1;
    }
    if (unlink(path->c_str()) != 0) {
        complain("cannot delete " + *path + ": " + std::strerror(errno));
        return 1;
    }
    std::string dir = std::filesystem::path(*path).parent_path().string();
    if (last_session(dir) == *path)
        unlink((dir + "/last").c_str());
    return 0;
}

} // namespace

int kiros_main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    std::string_view command = argv[1];
    if (command == "run")
        return command_run(argc - 2, argv + 2);
    if (command == "show")
        return command_show(argc - 2, argv + 2);
    if (command == "end")
        return command_end(argc - 2);
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(usage_text, stdout);
        return 0;
    }
    std::fputs(usage_text, stderr);
    return 2;
}

} // namespace kiros
