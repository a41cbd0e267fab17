// The host's current folder, and host paths mapped to DOS paths of short names.
#include "dos/host_path.h"

#include "dos/drives.h"
#include "dos/host_drive.h"
#include "dos/host_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>

namespace dos {

namespace {

std::vector<std::string> host_parts(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        if (end > start) {
            parts.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// A host folder reached, open, and its parts below the host's root with every link resolved.
struct Place {
    HostFd fd;
    std::vector<std::string> parts;
};

bool go_to_root(Place& p) {
    p.fd = HostFd(open("/", host_dir_flags));
    p.parts.clear();
    return p.fd.valid();
}

// Follows the folders of `text` from p as the host does: a link by what it points at, ".."
// from the folder reached, so p.parts stays the folder's own place.
bool walk(Place& p, std::string_view text, int& hops) {
    if (!text.empty() && text.front() == '/' && !go_to_root(p)) {
        return false;
    }
    for (const std::string& part : host_parts(text)) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            if (!p.parts.empty()) {
                p.fd = HostFd(openat(p.fd.get(), "..", host_dir_flags));
                p.parts.pop_back();
            }
            if (!p.fd.valid()) {
                return false;
            }
            continue;
        }
        struct stat st {};
        if (fstatat(p.fd.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            const std::string target = read_link(p.fd.get(), part);
            if (++hops > max_link_hops || target.empty() || !walk(p, target, hops)) {
                return false;
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            return false;
        }
        p.fd = HostFd(openat(p.fd.get(), part.c_str(), host_dir_flags | O_NOFOLLOW));
        if (!p.fd.valid()) {
            return false;
        }
        p.parts.push_back(part);
    }
    return true;
}

std::string joined(std::string text, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        text += names[i];
        if (i + 1 < names.size()) {
            text += '\\';
        }
    }
    return text;
}

// Whether directory `dir` of C: leads to the host folder whose parts (below the host's root)
// are `host`: so it does unless a name shown in one of its folders is spelt like the next part
// of dir (dos/host_drive.h).
bool reaches(HostDrive& c, std::span<const std::string> dir, std::span<const std::string> host) {
    HostFd fd(open("/", host_dir_flags));
    for (size_t i = 0; fd.valid() && i < host.size(); ++i) {
        fd = HostFd(openat(fd.get(), host[i].c_str(), host_dir_flags | O_NOFOLLOW));
    }
    struct stat st {};
    dev_t dev = 0;
    ino_t ino = 0;
    return fd.valid() && fstat(fd.get(), &st) == 0 && c.folder_id(dir, dev, ino) == 0 &&
           dev == st.st_dev && ino == st.st_ino;
}

} // namespace

std::optional<std::vector<std::string>> host_current_dir() {
    // Without a buffer the C library finds a folder of any depth.
    const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd || cwd.get()[0] != '/') {
        return std::nullopt;
    }
    return host_parts(cwd.get());
}

std::optional<std::string> dos_path_of_host(Machine& m, std::string_view host_path) {
    auto* c = dynamic_cast<HostDrive*>(drive_at(m, 2));
    if (c == nullptr || host_path.empty() || host_path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const size_t slash = host_path.rfind('/');
    const std::string name(slash == std::string_view::npos ? host_path
                                                           : host_path.substr(slash + 1));
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    Place p;
    if (host_path.front() == '/') {
        if (!go_to_root(p)) {
            return std::nullopt;
        }
    } else {
        // A relative path from a current folder the host cannot name names no file here.
        std::optional<std::vector<std::string>> cwd = host_current_dir();
        if (!cwd) {
            return std::nullopt;
        }
        p.fd = HostFd(open(".", host_dir_flags));
        p.parts = std::move(*cwd);
    }
    int hops = 0;
    if (!p.fd.valid() ||
        !walk(p, slash == std::string_view::npos ? "" : host_path.substr(0, slash + 1), hops)) {
        return std::nullopt;
    }
    // The parts below C:'s folder.
    const std::vector<std::string> root = host_parts(c->host_root());
    if (p.parts.size() < root.size() || !std::equal(root.begin(), root.end(), p.parts.begin())) {
        return std::nullopt;
    }
    std::vector<std::string> below(p.parts.begin() + static_cast<std::ptrdiff_t>(root.size()),
                                   p.parts.end());
    below.push_back(name);

    const std::vector<std::string>& current = m.drives[2].current_dir;
    size_t common = 0;
    while (common < current.size() && common + 1 < below.size() &&
           current[common] == below[common]) {
        ++common;
    }
    const size_t ups = current.size() - common;
    const bool relative =
        ups <= common && reaches(*c, std::span<const std::string>(current).first(common),
                                 std::span<const std::string>(p.parts).first(root.size() + common));
    const size_t from = relative ? common : 0;
    std::vector<std::string> shorts;
    const std::span<const std::string> all(below);
    if (c->dos_names_of(all.first(from), all.subspan(from), shorts) != 0) {
        return std::nullopt;
    }
    std::string text = relative ? "C:" : "C:\\";
    for (size_t i = 0; relative && i < ups; ++i) {
        text += "..\\";
    }
    return joined(std::move(text), shorts);
}

} // namespace dos
