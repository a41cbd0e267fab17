// Options for whole-program runs of `kiros` and of the programs of its sessions: the sessions
// in a test's scratch folder, the run outside any session, the screen as UTF-8. Shared by the
// tests of kiros/ and demo/.
#pragma once

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <map>
#include <string>

namespace testsupport {

// Standard input on /dev/null; `env` added, then KIROS_SESSION_DIR set to the folder
// "sessions" of `tmp`, LC_ALL C.UTF-8 unless `env` sets it, and KIROS_SESSION removed unless
// `env` names a session.
RunOptions session_options(const TempDir& tmp, std::map<std::string, std::string> env = {});

} // namespace testsupport
