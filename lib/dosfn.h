// DOSFN: DOS file routines.
#pragma once

#include "dos/farptr.h"
#include "dos/machine.h"

#include <cstdint>
#include <string_view>

// Size of the first normal file matching the path at `name`, found with dfind; 0 when there is
// none (a missing file, a directory, a hidden or system file) and for an empty file.
int32_t filesize(dos::Machine& m, dos::FarPtr name);

// filesize for a path given as host text, e.g. filesize_of(dos::pc(), "out/wubi86.dic"):
// places the name in m's memory and calls filesize. A host path works unchanged on drive C:.
int32_t filesize_of(dos::Machine& m, std::string_view path);
