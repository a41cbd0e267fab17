// Host paths on the machine: the host's current folder, which install_dos makes C:'s current
// directory, and the DOS path of short names that leads to a host file, for programs that know
// a file by its host name and look it up through DOS (lexforge's report on the file it wrote).
#pragma once

#include "dos/machine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The host's current folder as parts below the host's root, at any depth; nullopt when the
// host cannot tell it.
std::optional<std::vector<std::string>> host_current_dir();

// The DOS path of drive C: (a host folder, normally the host's root) that names the host file
// at host_path: every part is the short name that the drive gives that host name, so DOS finds
// this very file whatever bytes its names hold ("\", ":", "*", "?", blanks, bytes from 80h on).
// A relative host path is taken from the host's current folder; symbolic links and ".." are
// followed as the host follows them. The path is relative to C:'s current directory, going up
// with "..", when that is shorter than from C:'s root ("C:OUT\XY~1.DIC", "C:\TMP\X.DIC").
// nullopt when C: is no host folder or the file does not show there (missing, neither a
// regular file nor a folder, outside C:'s folder).
std::optional<std::string> dos_path_of_host(Machine& m, std::string_view host_path);

} // namespace dos
