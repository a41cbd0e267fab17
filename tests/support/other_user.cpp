// Becoming a second local user in tests.
#include "tests/support/other_user.h"

#include "tests/support/child_process.h"
#include "tests/support/command_line.h"

#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Lets a test that runs as root act as a second, unprivileged user. other_user() picks the
// identity, or gives nothing when the process is not root or setpriv is not found, and
// why_no_other_user() explains the same two conditions. as_user() runs a function under that
// identity in a forked child, and reachable_program() copies programs to a folder that user can
// enter.
bool has_setpriv() {
    return !setpriv_path().empty();
}

// The folder of reachable copies, removed at exit.
struct CopyFolder {
    std::string path;
    std::map<std::string, std::string> copies;
    ~CopyFolder() {
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
};

CopyFolder& copy_folder() {
    // Made on first use and destroyed at normal exit, which removes the copies. A child made by
    // in_child leaves through _exit, which runs no static destructors, so it does not delete the
    // folder its parent still uses.
    static CopyFolder folder;
    return folder;
}

} // namespace

std::string setpriv_path() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"})
        if (const std::string path = std::string(dir) + "/setpriv"; access(path.c_str(), X_OK) == 0)
            return path;
    return "";
}

std::optional<OtherUser> other_user() {
    if (geteuid() != 0 || !has_setpriv())
        return std::nullopt;
    // These ids stand when the user database has no entry for nobody.
    OtherUser user{65534, 65534};
    if (const passwd* pw = getpwnam("nobody"); pw != nullptr) {
        user.uid = pw->pw_uid;
        user.gid = pw->pw_gid;
    }
    return user;
}

std::string why_no_other_user() {
    if (geteuid() != 0)
        return "the tests do not run as root, so they cannot act as a second user";
    if (!has_setpriv())
        return "setpriv(1) is missing (Debian package util-linux)";
    return "";
}

int as_user(const OtherUser& user, const std::function<int()>& fn) {
    return in_child([&] {
        // The groups must be dropped before the user id, since a process that has given up root
        // may no longer change them. Setting the real, effective and saved ids together leaves no
        // way back to root.
        if (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
            setresuid(user.uid, user.uid, user.uid) != 0)
            return 126;
        return fn();
    });
}

std::string reachable_program(const std::string& program) {
    CopyFolder& folder = copy_folder();
    if (const auto found = folder.copies.find(program); found != folder.copies.end())
        return found->second;
    if (folder.path.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kiros-test-bin-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        // mkdtemp makes the folder with mode 0700, which would keep the second user out.
        chmod(pattern.c_str(), 0755);
        folder.path = pattern;
    }
    const std::string from = program_path(program);
    const std::string to = folder.path + "/" + std::filesystem::path(from).filename().string();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    chmod(to.c_str(), 0755);
    folder.copies[program] = to;
    return to;
}

} // namespace testsupport
