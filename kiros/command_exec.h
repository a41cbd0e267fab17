// Starting a program by name as a shell does: a name without a slash is looked for along PATH,
// a file without a #! line is run by /bin/sh, and a failure tells whether a file was found.
#pragma once

namespace kiros {

// Why exec_command came back.
struct ExecFailure {
    int error = 0;      // the errno of the failure that counts
    bool found = false; // a file was found and could not be run (a shell's 126; else 127)
};

// Replaces the process with argv[0] run with argv; returns only when that failed. Along PATH
// (or the system's default path when PATH is unset) a folder that cannot be searched, or holds
// no such file or only a folder of that name, is passed over; a file found there that may not
// be run is remembered while later folders are tried.
ExecFailure exec_command(char** argv);

} // namespace kiros
