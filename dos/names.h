// DOS file names: which host names fit 8.3, the short aliases of the others, and DOS wildcard
// matching. Pure functions of their arguments.
//
// Name rule. A host name fits when, upper-cased, it is a base of 1 to 8 and an optional
// extension of 1 to 3 DOS name characters (A-Z 0-9 ! # $ % & ' ( ) - @ ^ _ ` { } ~) joined by
// one dot; it then appears upper-cased. Within one directory names are handed out in byte
// order of the host names: first every fitting name takes its upper-cased form unless an
// earlier one took it (so of "README.TXT" and "readme.txt" the first keeps it), then each
// remaining name takes the first free alias BASE~N.EXT, N = 1, 2, …: BASE is the host name
// up to its last dot, leading dots dropped, blanks and dots dropped, other characters that
// DOS does not allow (bytes from 80h on too) as "_", upper-cased and cut so that BASE~N has at
// most 8 characters; EXT is the first three such characters after the last dot. The same
// directory listing gives the same names every time.
//
// Host names that appear later are named by the same rule among themselves, against every
// name the directory has given out before (dos_name_table): a name once given is never given
// again, so no earlier name moves and a deleted file's name goes to no other file.
//
// Wildcards. A pattern is brought into the 11-character form of a directory entry, name and
// extension blank-padded: "*" fills the rest of its field with "?", characters after it in
// that field are ignored, a field longer than 8 (3) is cut. "?" matches any character,
// the padding blank included; so "*.*" matches every name, "*" only names without extension,
// and "A?.TXT" matches "A.TXT" and "AB.TXT".
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

using FcbName = std::array<char, 11>;

// True for the characters a DOS name may hold, after upper-casing.
bool is_dos_name_char(uint8_t c);
// The upper-cased 8.3 name of host_name, or nullopt when it does not fit.
std::optional<std::string> fit_83(std::string_view host_name);
// The DOS names of one directory's host names, in the order given.
std::vector<std::string> assign_dos_names(std::span<const std::string> host_names);

// What a directory has given out: every name taken, and for each alias stem the first N not
// yet tried (the ones below it are all taken, and stay so).
struct DosNameTable {
    std::set<std::string> taken;
    std::map<std::string, uint32_t> next_alias;
};
// The DOS names of host names new to the directory of `table`, in the order given; they are
// taken from then on.
std::vector<std::string> add_dos_names(DosNameTable& table,
                                       std::span<const std::string> host_names);

bool has_wildcards(std::string_view name);
// The character device a last part names, as DOS finds it in every directory: "NUL", "CON",
// "PRN", "AUX", "CLOCK$", "COM1" … "COM4" or "LPT1" … "LPT3", in any case and with any
// extension ("nul.txt" is NUL); nullopt for every other name and for one with wildcards.
std::optional<std::string> device_name(std::string_view name);
// The 11-character form of a name or pattern ("." and ".." included); nullopt when it cannot
// be a DOS name: empty, more than one dot, no name before the dot, or a character DOS does not
// allow (other than * and ?).
std::optional<FcbName> to_fcb(std::string_view name);
bool fcb_match(const FcbName& pattern, const FcbName& name);
// pattern against a DOS name, both as DOS writes them ("*.TXT", "README.TXT").
bool wild_match(std::string_view pattern, std::string_view dos_name);

// A name as typed, compared with DOS names: upper-cased, a trailing dot dropped ("README.").
std::string dos_name_key(std::string_view typed);
// The DOS name written back from its 11-character form ("README  TXT" -> "README.TXT").
std::string from_fcb(const FcbName& fcb);

} // namespace dos
