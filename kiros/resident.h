// KIROS as a resident service of a DOS machine: its INT 2Fh handler, serving the session
// that the environment names.
#pragma once

#include "dos/machine.h"

#include <string>

namespace kiros {

// Installs KIROS on m's INT 2Fh when the session at path is one this user may use and a
// `kiros` still holds; calls that are not KIROS's go on to the previous vector. False, with
// nothing installed, otherwise.
bool install_kiros(dos::Machine& m, const std::string& session_path);

// The boot loader: KIROS of the session in KIROS_SESSION, if there is one.
bool load_kiros(dos::Machine& m);

} // namespace kiros
