// Fuzz target: DOS path text, its resolution on the machine's drives, and find first / find next
// on host folders (dos/path.h, dos/drives.h, dos/host_drive.h, dos/find.h).
// Input: lines; the first is made the current directory when it names one, each further line
// is a path that is resolved and searched with every entry kind admitted.
// Holds: the parts of a parsed path are the text's separator-free runs; "." and ".." never
// remain in a resolved directory, and ".." above the root refuses a path; no path leaves its
// drive's folder: every directory reached lies inside the mounted folder and every name found is
// one of what lies inside it, never something outside reached through ".." or symbolic links;
// a device's name finds that device alone; every name found leads back to an entry of the same
// name.
//
// The drives: D: is a folder holding files, folders and links that point inside it, outside
// it, at it, at themselves and nowhere; E: is its subfolder SUB, so D:'s own entries are
// outside E:. C: is unmounted so that the host's root is out of reach.
#include "fuzz/fuzz_support.h"

#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/far_heap.h"
#include "dos/find_record.h"
#include "dos/host_drive.h"
#include "dos/interrupts.h"
#include "dos/memory.h"
#include "dos/names.h"
#include "dos/path.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace fr = dos::find_record;

struct Tree {
    std::string top;    // holds the outside folder and the drive folder
    std::string d_root; // D:
    std::string e_root; // E:, D:'s SUB
    // Every DOS name a search may find on D: and on E:: the names of what lies inside the
    // drive's folder (a link only when it points inside it), folder by folder.
    std::set<std::string> on_d{".", ".."};
    std::set<std::string> on_e{".", ".."};
};

void add_names(std::set<std::string>& names, const std::vector<std::string>& visible) {
    for (const std::string& name : dos::assign_dos_names(visible)) {
        names.insert(name);
    }
}

void touch(const std::string& path) {
    std::ofstream(path) << "x";
}

Tree make_tree() {
    std::string pattern = (fs::temp_directory_path() / "kiros-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    Tree t;
    t.top = pattern;
    t.d_root = t.top + "/drive";
    t.e_root = t.d_root + "/sub";
    fs::create_directories(t.top + "/outside/escaped");
    touch(t.top + "/outside/escaped.txt");
    fs::create_directories(t.e_root + "/deeper/deepest");
    fs::create_directories(t.d_root + "/topdir");
    fs::create_directories(t.d_root + "/Program Files");
    touch(t.d_root + "/top.txt");
    touch(t.d_root + "/README.TXT");
    touch(t.d_root + "/readme.txt");
    touch(t.d_root + "/LongFileName.html");
    touch(t.d_root + "/.hidden");
    touch(t.e_root + "/inner.txt");
    touch(t.e_root + "/deeper/deep file.text");
    fs::create_directory_symlink("sub", t.d_root + "/link_in");
    fs::create_directory_symlink("../outside", t.d_root + "/link_out");
    fs::create_directory_symlink(t.top + "/outside", t.d_root + "/link_abs");
    fs::create_directory_symlink("..", t.d_root + "/link_up");
    fs::create_directory_symlink(".", t.d_root + "/link_self");
    fs::create_symlink("../outside/escaped.txt", t.d_root + "/file_out");
    fs::create_symlink("top.txt", t.d_root + "/file_in");
    fs::create_symlink("loop", t.d_root + "/loop");
    fs::create_symlink("nowhere", t.d_root + "/dangling");
    fs::create_directory_symlink("..", t.e_root + "/link_parent");
    fs::create_symlink("../top.txt", t.e_root + "/file_parent");
    fs::create_directory_symlink("../../outside", t.e_root + "/deeper/link_far");

    const std::vector<std::string> deeper{"deep file.text", "deepest"};
    add_names(t.on_d, {".hidden", "LongFileName.html", "Program Files", "README.TXT", "file_in",
                       "link_in", "link_self", "readme.txt", "sub", "top.txt", "topdir"});
    add_names(t.on_d, {"deeper", "file_parent", "inner.txt", "link_parent"});
    add_names(t.on_d, deeper);
    add_names(t.on_e, {"deeper", "inner.txt"});
    add_names(t.on_e, deeper);
    return t;
}

Tree* tree = nullptr;

void remove_tree() {
    std::error_code ec;
    fs::remove_all(tree->top, ec);
}

bool inside(const std::string& root, const std::string& host_path) {
    char buffer[PATH_MAX];
    if (realpath(host_path.c_str(), buffer) == nullptr) {
        return false;
    }
    const std::string resolved = buffer;
    return resolved == root ||
           (resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
            resolved[root.size()] == '/');
}

std::string normalised(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const bool separator = c == '\\' || c == '/';
        if (separator && (out.empty() || out.back() == '\\')) {
            continue;
        }
        out += separator ? '\\' : c;
    }
    if (!out.empty() && out.back() == '\\') {
        out.pop_back();
    }
    return out;
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void check_parse(std::string_view text) {
    const std::optional<dos::DosPath> path = dos::parse_dos_path(text);
    const bool has_drive = text.size() >= 2 && text[1] == ':';
    std::string_view rest = has_drive ? text.substr(2) : text;
    const bool no_path = text.empty() || rest.find(':') != std::string_view::npos ||
                         (has_drive && !is_letter(text[0]));
    FUZZ_CHECK(path.has_value() == !no_path);
    if (!path) {
        return;
    }
    FUZZ_CHECK(path->drive >= -1 && path->drive < 26);
    FUZZ_CHECK((path->drive >= 0) == has_drive);
    FUZZ_CHECK(path->absolute == (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')));
    std::string joined;
    for (const std::string& part : path->parts) {
        FUZZ_CHECK(!part.empty() && part.find_first_of("\\/:") == std::string::npos);
        joined += joined.empty() ? "" : "\\";
        joined += part;
    }
    FUZZ_CHECK(joined == normalised(rest));
}

bool has_dots(const std::vector<std::string>& parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [](const std::string& p) { return p == "." || p == ".."; });
}

struct Fixture {
    dos::Machine m;
    dos::FarPtr dta;

    Fixture() {
        dos::install_dos(m);
        dos::unmount(m, 'C');
        dos::mount_host_folder(m, 'D', tree->d_root);
        dos::mount_host_folder(m, 'E', tree->e_root);
        dos::set_current_drive(m, 'D');
        dta = dos::far_alloc(m, 128);
        m.dta = dta;
    }
};

dos::HostDrive& host_drive(dos::Machine& m, uint8_t drive) {
    return static_cast<dos::HostDrive&>(*dos::drive_at(m, drive));
}

const std::set<std::string>& names_on(uint8_t drive) {
    return drive == 3 ? tree->on_d : tree->on_e;
}

// Resolves text; when it names a directory of its drive, checks that it is inside the drive's
// folder and gives it in `dir`.
bool reach(dos::Machine& m, const std::string& text, dos::ResolvedPath& path) {
    if (dos::resolve_path(m, text, path) != dos::error_none) {
        return false;
    }
    FUZZ_CHECK(path.drive == 3 || path.drive == 4);
    FUZZ_CHECK(!has_dots(path.dir));
    dos::HostDrive& drive = host_drive(m, path.drive);
    for (size_t depth = 0; depth <= path.dir.size(); ++depth) {
        std::string host;
        const std::span<const std::string> dir(path.dir.data(), depth);
        if (drive.host_dir(dir, host) != dos::error_none) {
            return false;
        }
        FUZZ_CHECK(inside(drive.host_root(), host));
    }
    return true;
}

void check_search(Fixture& f, std::string text) {
    // DOS reads the path up to its terminator.
    text = text.substr(0, text.find('\0'));
    dos::ResolvedPath path;
    const bool reached = reach(f.m, text, path);
    const dos::FarBlock name(f.m, text);
    dos::Regs r;
    r.ax = 0x4E00;
    r.cx = dos::attr_hidden | dos::attr_system | dos::attr_directory;
    r.ds = name.ptr().seg;
    r.dx = name.ptr().off;
    dos::interrupt(f.m, 0x21, r);
    for (int found = 0; !r.carry() && found < 64; ++found) {
        FUZZ_CHECK(reached);
        const std::optional<std::string> entry =
            dos::read_string(f.m, dos::far_add(f.dta, fr::name), fr::name_bytes);
        FUZZ_CHECK(entry.has_value());
        if (const std::optional<std::string> device = dos::device_name(path.name)) {
            // A device's name finds the device alone, and nothing inside or outside the folder.
            FUZZ_CHECK(*entry == *device && found == 0);
            FUZZ_CHECK(dos::read8(f.m, dos::far_add(f.dta, fr::attr)) == dos::attr_device);
        } else {
            FUZZ_CHECK(names_on(path.drive).count(*entry) == 1);
        }
        if (dos::read8(f.m, dos::far_add(f.dta, fr::attr)) == dos::attr_device) {
            FUZZ_CHECK(dos::device_name(path.name).has_value());
            r = dos::Regs{};
            r.ax = 0x4F00;
            dos::interrupt(f.m, 0x21, r);
            FUZZ_CHECK(r.carry() && r.ax == dos::error_no_more_files);
            break;
        }
        if (*entry != "." && *entry != "..") {
            dos::DirEntry again;
            FUZZ_CHECK(dos::drive_at(f.m, path.drive)->find_entry(path.dir, *entry, again) ==
                       dos::error_none);
            FUZZ_CHECK(again.name == *entry);
            if ((again.attr & dos::attr_directory) != 0) {
                std::vector<std::string> below = path.dir;
                below.push_back(*entry);
                std::string host;
                FUZZ_CHECK(host_drive(f.m, path.drive).host_dir(below, host) == dos::error_none);
                FUZZ_CHECK(inside(host_drive(f.m, path.drive).host_root(), host));
            }
        }
        r = dos::Regs{};
        r.ax = 0x4F00;
        dos::interrupt(f.m, 0x21, r);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tree = new Tree(make_tree());
    std::atexit(remove_tree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = fuzz::split(fuzz::as_text(data, size), '\n');
    Fixture f;
    for (const std::string& line : lines) {
        check_parse(line);
        std::vector<std::string> base = dos::parse_dos_path(line).value_or(dos::DosPath{}).parts;
        // ".." above the root refuses the path; otherwise no dot part remains.
        size_t depth = 0;
        bool above = false;
        for (const std::string& part : base) {
            if (part == "..") {
                above = above || depth == 0;
                depth = depth == 0 ? 0 : depth - 1;
            } else if (part != ".") {
                ++depth;
            }
        }
        const std::optional<std::vector<std::string>> applied = dos::apply_parts({}, base);
        FUZZ_CHECK(applied.has_value() == !above);
        FUZZ_CHECK(!applied || (!has_dots(*applied) && applied->size() == depth));
    }
    dos::ResolvedPath cwd;
    if (reach(f.m, lines.front(), cwd)) {
        std::vector<std::string> dir = cwd.dir;
        if (!cwd.name.empty()) {
            dir = dos::apply_parts(dir, {cwd.name}).value_or(cwd.dir);
        }
        std::string host;
        if (host_drive(f.m, cwd.drive).host_dir(dir, host) == dos::error_none) {
            FUZZ_CHECK(inside(host_drive(f.m, cwd.drive).host_root(), host));
            dos::set_current_drive(f.m, static_cast<char>('A' + cwd.drive));
            dos::set_current_dir(f.m, static_cast<char>('A' + cwd.drive), dir);
        }
    }
    for (size_t i = 1; i < lines.size() && i <= 16; ++i) {
        check_search(f, lines[i]);
    }
    return 0;
}
