// 8.3 fitting, alias assignment and wildcard matching.
#include "dos/names.h"

#include <algorithm>
#include <numeric>

namespace dos {

namespace {

// Turns host file names into unique 8.3 names and compares DOS names in their 11-character form.
// Naming runs in two passes inside add_dos_names: names that fit_83 accepts claim their
// upper-cased form, then the rest get numbered aliases. Both passes record what they hand out in
// the DosNameTable, so passing the same table again keeps later names clear of earlier ones.
// Matching goes through to_fcb, which pads fields and expands stars so that fcb_match can compare
// position by position.
constexpr std::string_view extra_name_chars = "!#$%&'()-@^_`{}~";

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return upper(c); });
    return out;
}

bool all_name_chars(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return is_dos_name_char(static_cast<uint8_t>(upper(c))); });
}

// Characters of s as they go into an alias: blanks and dots dropped, others made valid.
std::string alias_chars(std::string_view s) {
    std::string out;
    for (const char c : s) {
        const char u = upper(c);
        if (u == ' ' || u == '.') {
            continue;
        }
        out += is_dos_name_char(static_cast<uint8_t>(u)) ? u : '_';
    }
    return out;
}

// What the aliases of a host name are made of: the start of the base (an alias keeps at most
// six characters of it) and the extension.
struct AliasParts {
    std::string base;
    std::string ext;
};

// Trace: "archive.tar.gz" splits at its last dot, the inner dot is dropped, and the parts are
// ARCHIV and GZ. ".bashrc" loses its leading dot first, so it gives BASHRC with no extension
// rather than an empty base.
AliasParts alias_parts(std::string_view host_name) {
    std::string_view rest = host_name;
    while (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
    }
    const size_t dot = rest.rfind('.');
    std::string base = alias_chars(rest.substr(0, dot)).substr(0, 6);
    std::string ext =
        dot == std::string_view::npos ? "" : alias_chars(rest.substr(dot + 1)).substr(0, 3);
    // Nothing may be left, as with "..." or " .txt"; the underscore keeps the alias from starting
    // with its tilde.
    if (base.empty()) {
        base.push_back('_');
    }
    return {std::move(base), std::move(ext)};
}

// The base gives way as the number grows: ARCHIV with n = 1 gives ARCHIV~1, with n = 10 ARCHI~10,
// with n = 100 ARCH~100.
std::string alias(const AliasParts& parts, uint32_t n) {
    std::string tail = "~";
    tail += std::to_string(n);
    std::string name = parts.base.substr(0, 8 - tail.size());
    name += tail;
    if (!parts.ext.empty()) {
        name += '.';
        name += parts.ext;
    }
    return name;
}

// Puts one field of a name or pattern into `field`, blank-padded; false when invalid.
bool fill_field(std::string_view part, std::span<char> field) {
    std::fill(field.begin(), field.end(), ' ');
    // The whole part is checked before any of it is stored, so a bad character past the end of the
    // field, or after a star, still makes the name invalid.
    for (const char c : part) {
        const char u = upper(c);
        if (u != '*' && u != '?' && !is_dos_name_char(static_cast<uint8_t>(u))) {
            return false;
        }
    }
    for (size_t at = 0; at < part.size() && at < field.size(); ++at) {
        const char u = upper(part[at]);
        // In the base field "A*B" becomes A and seven question marks; the B is never stored.
        if (u == '*') {
            std::fill(field.begin() + static_cast<std::ptrdiff_t>(at), field.end(), '?');
            break;
        }
        field[at] = u;
    }
    return true;
}

} // namespace

bool is_dos_name_char(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           extra_name_chars.find(static_cast<char>(c)) != std::string_view::npos;
}

std::optional<std::string> fit_83(std::string_view host_name) {
    // Splitting at the first dot leaves any second dot inside ext, where all_name_chars refuses
    // it; so "a.b.c" does not fit.
    const size_t dot = host_name.find('.');
    const std::string_view base = host_name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : host_name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || !all_name_chars(base) ||
        !all_name_chars(ext) || (dot != std::string_view::npos && ext.empty())) {
        return std::nullopt;
    }
    return upper(host_name);
}

std::vector<std::string> assign_dos_names(std::span<const std::string> host_names) {
    DosNameTable table;
    return add_dos_names(table, host_names);
}

std::vector<std::string> add_dos_names(DosNameTable& table,
                                       std::span<const std::string> host_names) {
    std::vector<size_t> order(host_names.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return host_names[a] < host_names[b]; });
    std::vector<std::string> names(host_names.size());
    for (const size_t i : order) {
        // This pass comes first so that a file really called "LONGNA~1.TXT" keeps that name over
        // an alias from the same batch. A fitting name already in the table stays empty here,
        // which marks it for the second pass.
        if (auto fit = fit_83(host_names[i]); fit && table.taken.insert(*fit).second) {
            names[i] = *fit;
        }
    }
    // Host names with the same alias parts try the same aliases in the same order, so each
    // goes on from where the one before it stopped: the aliases before that are all taken.
    // (Trying them again made a folder of thousands of such names take seconds to list.)
    for (const size_t i : order) {
        if (!names[i].empty()) {
            continue;
        }
        const AliasParts parts = alias_parts(host_names[i]);
        // Neither part can hold a dot, so the joined key stands for one pair only. n refers to the
        // map's own counter: the loop's increment also runs after a success, leaving it at the
        // first number not tried.
        uint32_t& n = table.next_alias.try_emplace(parts.base + '.' + parts.ext, 1).first->second;
        for (; names[i].empty(); ++n) {
            std::string candidate = alias(parts, n);
            // The insert can still fail for an untried number: stems ARCHIV and ARCHIX both
            // shorten to ARCHI~10, and a fitting host name may have that form already.
            if (table.taken.insert(candidate).second) {
                names[i] = std::move(candidate);
            }
        }
    }
    return names;
}

bool has_wildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

std::optional<std::string> device_name(std::string_view name) {
    const std::optional<FcbName> fcb = has_wildcards(name) ? std::nullopt : to_fcb(name);
    if (!fcb) {
        return std::nullopt;
    }
    std::string_view base(fcb->data(), 8);
    base = base.substr(0, base.find_last_not_of(' ') + 1);
    for (const std::string_view device : {"NUL", "CON", "PRN", "AUX", "CLOCK$", "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3"}) {
        if (base == device) {
            return std::string(device);
        }
    }
    return std::nullopt;
}

std::optional<FcbName> to_fcb(std::string_view name) {
    FcbName fcb;
    fcb.fill(' ');
    // Handled apart because the code below would refuse their empty base.
    if (name == "." || name == "..") {
        std::copy(name.begin(), name.end(), fcb.begin());
        return fcb;
    }
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos ||
        !fill_field(base, std::span(fcb).first(8)) || !fill_field(ext, std::span(fcb).last(3))) {
        return std::nullopt;
    }
    return fcb;
}

// Only the pattern's question marks are wild; one in name is compared as an ordinary character.
bool fcb_match(const FcbName& pattern, const FcbName& name) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) {
            return false;
        }
    }
    return true;
}

bool wild_match(std::string_view pattern, std::string_view dos_name) {
    const auto p = to_fcb(pattern);
    const auto n = to_fcb(dos_name);
    return p && n && fcb_match(*p, *n);
}

std::string dos_name_key(std::string_view typed) {
    if (typed.size() > 1 && typed.back() == '.' && typed != "..") {
        typed.remove_suffix(1);
    }
    return upper(typed);
}

std::string from_fcb(const FcbName& fcb) {
    const std::string_view all(fcb.data(), fcb.size());
    std::string_view base = all.substr(0, 8);
    std::string_view ext = all.substr(8);
    base = base.substr(0, base.find_last_not_of(' ') + 1);
    // For an all-blank extension find_last_not_of gives npos, and npos + 1 wraps to 0, leaving ext
    // empty so that no dot is written.
    ext = ext.substr(0, ext.find_last_not_of(' ') + 1);
    std::string name(base);
    if (!ext.empty()) {
        name += '.';
        name += ext;
    }
    return name;
}

} // namespace dos
