// Fuzz target: DOS name mapping and wildcard matching (dos/names.h).
// Input: lines; the first is a pattern, every line is also a host name of one directory.
// Holds: a fitting name is its own upper-cased form and survives the 11-character form; the
// names of a directory are distinct valid 8.3 names, independent of listing order, an exact
// fit kept by the first host name in byte order, and each leads back to its own host name;
// "*.*" matches every name, "*" the names without extension, a name itself; matching is
// case-blind. Host names that appear later (the second half of the lines, named against the
// first) get distinct valid names none of which was given before, a fitting name keeping its
// fit unless that was given; naming nothing later changes nothing.
#include "fuzz/fuzz_support.h"

#include "dos/names.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>

namespace {

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

bool is_valid_dos_name(const std::string& name) {
    return dos::fit_83(name) == name;
}

void check_fit(const std::string& host) {
    const std::optional<std::string> fit = dos::fit_83(host);
    if (!fit) {
        return;
    }
    FUZZ_CHECK(fit->size() == host.size() && fit->size() <= 12);
    FUZZ_CHECK(dos::dos_name_key(host) == *fit);
    FUZZ_CHECK(dos::fit_83(*fit) == fit);
    FUZZ_CHECK(!dos::has_wildcards(*fit));
    const std::optional<dos::FcbName> fcb = dos::to_fcb(*fit);
    FUZZ_CHECK(fcb.has_value());
    FUZZ_CHECK(dos::from_fcb(*fcb) == *fit);
}

void check_pattern(const std::string& pattern) {
    const std::optional<dos::FcbName> fcb = dos::to_fcb(pattern);
    FUZZ_CHECK(dos::to_fcb(lower(pattern)) == fcb);
    if (fcb) {
        // The 11-character form is a normal form: written back and read again it stays.
        FUZZ_CHECK(dos::to_fcb(dos::from_fcb(*fcb)) == fcb);
    }
}

void check_match(const std::string& pattern, const std::string& name) {
    FUZZ_CHECK(dos::wild_match("*.*", name));
    FUZZ_CHECK(dos::wild_match("????????.???", name));
    FUZZ_CHECK(dos::wild_match(name, name));
    FUZZ_CHECK(dos::wild_match(lower(name), name));
    FUZZ_CHECK(dos::wild_match("*", name) == (name.find('.') == std::string::npos));
    const bool match = dos::wild_match(pattern, name);
    FUZZ_CHECK(dos::wild_match(lower(pattern), name) == match);
    if (match && !dos::has_wildcards(pattern)) {
        FUZZ_CHECK(dos::to_fcb(pattern) == dos::to_fcb(name));
    }
}

// For each upper-cased form that fits and is not in `given`: the first of the host names of
// that form in byte order.
std::map<std::string, std::string> first_fits(std::span<const std::string> hosts,
                                              const std::set<std::string>& given) {
    std::map<std::string, std::string> first;
    for (const std::string& host : hosts) {
        if (const auto fit = dos::fit_83(host); fit && given.count(*fit) == 0) {
            auto [at, fresh] = first.emplace(*fit, host);
            if (!fresh && host < at->second) {
                at->second = host;
            }
        }
    }
    return first;
}

// A directory's host names: distinct, not "." or "..", no slash or NUL.
std::vector<std::string> host_listing(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        if (line.empty() || line == "." || line == ".." ||
            line.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
            continue;
        }
        if (seen.insert(line).second) {
            names.push_back(line);
        }
    }
    return names;
}

void check_directory(const std::vector<std::string>& hosts, const std::string& pattern) {
    const std::vector<std::string> names = dos::assign_dos_names(hosts);
    FUZZ_CHECK(names.size() == hosts.size());
    FUZZ_CHECK(std::set<std::string>(names.begin(), names.end()).size() == names.size());

    std::vector<std::string> reversed(hosts.rbegin(), hosts.rend());
    const std::vector<std::string> names_reversed = dos::assign_dos_names(reversed);
    std::map<std::string, std::string> first_fit = first_fits(hosts, {});
    for (size_t i = 0; i < hosts.size(); ++i) {
        const std::string& name = names[i];
        FUZZ_CHECK(is_valid_dos_name(name));
        FUZZ_CHECK(names_reversed[hosts.size() - 1 - i] == name);
        const auto fit = dos::fit_83(hosts[i]);
        const bool keeps_fit = fit && first_fit[*fit] == hosts[i];
        FUZZ_CHECK(keeps_fit == (fit && name == *fit));
        if (!keeps_fit) {
            FUZZ_CHECK(name.find('~') != std::string::npos);
        }
        // As a drive looks a typed name up: the exact host name first, then the DOS names.
        const std::string key = dos::dos_name_key(name);
        auto found = std::find(hosts.begin(), hosts.end(), key);
        if (found == hosts.end()) {
            found = hosts.begin() + (std::find(names.begin(), names.end(), key) - names.begin());
        }
        FUZZ_CHECK(found == hosts.begin() + static_cast<std::ptrdiff_t>(i));
        check_match(pattern, name);
    }
}

// The second half of a directory's host names appears after the first half was named.
void check_growth(const std::vector<std::string>& hosts) {
    const size_t half = hosts.size() / 2;
    const std::span<const std::string> first(hosts.data(), half);
    const std::span<const std::string> later(hosts.data() + half, hosts.size() - half);
    dos::DosNameTable table;
    const std::vector<std::string> first_names = dos::add_dos_names(table, first);
    FUZZ_CHECK(first_names == dos::assign_dos_names(first));
    const std::set<std::string> given = table.taken;
    FUZZ_CHECK(given == std::set<std::string>(first_names.begin(), first_names.end()));
    FUZZ_CHECK(dos::add_dos_names(table, {}).empty() && table.taken == given);

    const std::vector<std::string> later_names = dos::add_dos_names(table, later);
    FUZZ_CHECK(later_names.size() == later.size());
    FUZZ_CHECK(table.taken.size() == given.size() + later_names.size());
    // The fit of each upper-cased form that was not given before goes to the first later host
    // name of that form in byte order.
    std::map<std::string, std::string> first_fit = first_fits(later, given);
    for (size_t i = 0; i < later.size(); ++i) {
        const std::string& name = later_names[i];
        FUZZ_CHECK(is_valid_dos_name(name));
        FUZZ_CHECK(given.count(name) == 0);
        FUZZ_CHECK(table.taken.count(name) == 1);
        const auto fit = dos::fit_83(later[i]);
        FUZZ_CHECK((fit && first_fit.count(*fit) == 1 && first_fit[*fit] == later[i]) ==
                   (fit && name == *fit));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = fuzz::split(fuzz::as_text(data, size), '\n');
    for (const std::string& line : lines) {
        check_fit(line);
        check_pattern(line);
        (void)dos::wild_match(lines.front(), line);
    }
    const std::vector<std::string> hosts = host_listing(lines);
    check_directory(hosts, lines.front());
    check_growth(hosts);
    return 0;
}
