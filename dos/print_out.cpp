// Delivering spooled files to a host folder or a print command.
#include "dos/print_out.h"

#include "dos/host_fd.h"
#include "dos/print_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace dos {

// Delivers a spooled file either as a numbered file in the print folder or as an argument to the
// user's print command. Settings come from environment variables, and the command text is cut into
// words here, so no shell is involved. print_file takes the folder and the file already opened;
// with a command set, the file is copied into a job folder, the command is run and waited for, and
// the copy is then removed.
std::vector<std::string> split_command(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // Set even for an empty pair of quotes, so that "" yields an empty word. Quotes inside
            // a word join on: a"b c"d is the one word ab cd.
            in_word = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words.push_back(word);
    return words;
}

PrintSettings print_settings_from(const std::map<std::string, std::string>& env) {
    auto get = [&](const char* key) {
        auto it = env.find(key);
        return it == env.end() ? std::string() : it->second;
    };
    PrintSettings s;
    s.command = split_command(get("KIROS_PRINT_COMMAND"));
    s.folder = get("KIROS_PRINT_DIR");
    std::string on = get("KIROS_PRINT");
    // Worked out before the default folder is filled in below; after that folder is not empty, and
    // load would be true every time.
    s.load = !s.command.empty() || !s.folder.empty() || (!on.empty() && on != "0");
    if (s.folder.empty()) {
        std::error_code ec;
        std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        // One folder per user, so that no one else's folder of the same name is printed into.
        const std::string name = "kiros-print-" + std::to_string(getuid());
        s.folder = ((ec ? std::filesystem::path("/tmp") : tmp) / name).string();
    }
    return s;
}

PrintSettings print_settings_from_environment() {
    std::map<std::string, std::string> env;
    for (const char* key : {"KIROS_PRINT", "KIROS_PRINT_DIR", "KIROS_PRINT_COMMAND"})
        if (const char* v = std::getenv(key))
            env[key] = v;
    return print_settings_from(env);
}

namespace {

// Runs the command on the copy `name` in the job folder on `job`, which the command gets as
// its descriptor 3; its output goes to standard error, its input is /dev/null.
bool run_print_command(const std::vector<std::string>& command, int job, const std::string& name) {
    std::vector<std::string> words = command;
    words.push_back("/dev/fd/3/" + name);
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here to execvp.
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The command's own chatter must not mix into the program's output.
        int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0) {
            dup2(null_in, 0);
            close(null_in);
        }
        dup2(2, 1);
        // dup2 gives a copy without close-on-exec, but dup2 of 3 onto itself would leave that flag
        // as it was and could lose the folder at execvp; so in that case the flag is cleared
        // directly.
        if (job == 3 ? fcntl(3, F_SETFD, 0) != 0 : dup2(job, 3) != 3)
            _exit(127);
        execvp(argv[0], argv.data());
        // Reached only when execvp failed. _exit skips the exit handlers and buffers inherited
        // from the parent, and 127 makes the parent return false.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool print_with_command(const std::vector<std::string>& command, int folder, int file,
                        const std::string& host_name) {
    std::string job_name;
    host::ScratchHold job_held;
    const HostFd job = make_job_folder(folder, job_name, job_held);
    if (!job.valid())
        return false;
    bool printed = false;
    host::ScratchHold copy_held;
    if (copy_as(job.get(), file, host_name, copy_held)) {
        printed = run_print_command(command, job.get(), host_name);
        // The copy goes first, since a folder can be removed only when empty.
        unlinkat(job.get(), host_name.c_str(), 0);
        copy_held.release();
    }
    unlinkat(folder, job_name.c_str(), AT_REMOVEDIR);
    return printed;
}

} // namespace

bool print_file(const PrintSettings& settings, int folder, int file, const std::string& host_name,
                const std::string& dos_name) {
    if (folder < 0 || file < 0)
        return false;
    // A command takes precedence; the print folder then only holds the job folder, and the copy
    // carries the host name rather than a numbered DOS name.
    if (!settings.command.empty())
        return print_with_command(settings.command, folder, file, host_name);
    return copy_into_folder(folder, file, dos_name);
}

} // namespace dos
