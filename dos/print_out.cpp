// Delivering spooled files to a host folder or a print command.
#include "dos/print_out.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace dos {

std::vector<std::string> split_command(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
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

bool run_print_command(const std::vector<std::string>& command, const std::string& host_path) {
    std::vector<std::string> words = command;
    words.push_back(host_path);
    std::vector<char*> argv;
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
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool copy_to_folder(const std::string& folder, const std::string& host_path,
                    const std::string& dos_name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_regular_file(host_path, ec))
        return false;
    // The copy is made under a scratch name and only a whole one is given a job's name, so a
    // copy that fails part way leaves no job behind.
    fs::path scratch =
        fs::path(folder) / (".printing-" + std::to_string(getpid()) + "-" + dos_name);
    if (!fs::copy_file(host_path, scratch, fs::copy_options::overwrite_existing, ec) || ec) {
        fs::remove(scratch, ec);
        return false;
    }
    // A new name per job, so that printing a file twice keeps both copies.
    for (int job = 1; job <= 9999; ++job) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%04d-", job);
        fs::path target = fs::path(folder) / (prefix + dos_name);
        if (renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    fs::remove(scratch, ec);
    return false;
}

} // namespace

bool print_host_file(const PrintSettings& settings, const std::string& host_path,
                     const std::string& dos_name) {
    if (!settings.command.empty())
        return run_print_command(settings.command, host_path);
    return copy_to_folder(settings.folder, host_path, dos_name);
}

} // namespace dos
