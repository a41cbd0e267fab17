// A program started by name as a shell starts it.
#include "kiros/command_exec.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kiros {

namespace {

// execv, and a file the kernel cannot run (no #! line) given to /bin/sh, as execvp does.
void exec_file(const std::string& path, char** argv) {
    execv(path.c_str(), argv);
    if (errno != ENOEXEC)
        return;
    std::vector<char*> shell_argv{const_cast<char*>("/bin/sh"), const_cast<char*>(path.c_str())};
    for (char** a = argv + 1; *a != nullptr; ++a)
        shell_argv.push_back(*a);
    shell_argv.push_back(nullptr);
    execv("/bin/sh", shell_argv.data());
    errno = ENOEXEC;
}

// Errors that mean there is no file to run at this path.
bool nothing_there(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG ||
           error == ESTALE || error == ENODEV || error == ETIMEDOUT;
}

// After EACCES: whether a file is there (the folder could be searched), and what it is.
bool file_there(const std::string& path, bool folders_count) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (folders_count || !S_ISDIR(st.st_mode));
}

std::string search_path() {
    if (const char* path = getenv("PATH"))
        return path;
    std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
    if (!fallback.empty())
        confstr(_CS_PATH, fallback.data(), fallback.size());
    if (!fallback.empty() && fallback.back() == '\0')
        fallback.pop_back();
    return fallback.empty() ? "/bin:/usr/bin" : fallback;
}

} // namespace

ExecFailure exec_command(char** argv) {
    const std::string name = argv[0];
    if (name.empty())
        return {ENOENT, false};
    if (name.find('/') != std::string::npos) {
        exec_file(name, argv);
        const int error = errno;
        if (error == EACCES)
            return {error, file_there(name, true)};
        return {error, !nothing_there(error)};
    }
    ExecFailure failure{ENOENT, false};
    const std::string path = search_path();
    for (std::size_t start = 0;;) {
        const std::size_t colon = path.find(':', start);
        const std::string dir =
            path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty entry is the current folder.
        const std::string candidate = dir.empty() ? name : dir + "/" + name;
        exec_file(candidate, argv);
        const int error = errno;
        if (error == EACCES) {
            // Denied: either a folder on the way cannot be searched (nothing found), or the
            // file is there and may not be run, which counts unless a later one can be.
            if (!failure.found && file_there(candidate, false))
                failure = {EACCES, true};
        } else if (!nothing_there(error)) {
            return {error, true};
        }
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return failure;
}

} // namespace kiros
