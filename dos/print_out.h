// Where the print spooler's output goes: a host folder, or the user's print command.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace dos {

struct PrintSettings {
    bool load = false;                // the spooler is loaded at boot
    std::string folder;               // the print folder: printed files are copied here ...
    std::vector<std::string> command; // ... unless a print command is configured
};

// KIROS_PRINT_COMMAND: the print command, words split at blanks, double quotes group.
// KIROS_PRINT_DIR: the print folder. Either one, or KIROS_PRINT=1, loads the spooler. Without
// a folder the print folder is kiros-print-UID in the host's temporary folder.
PrintSettings print_settings_from(const std::map<std::string, std::string>& env);
PrintSettings print_settings_from_environment();

// The words of a print command as written in the settings.
std::vector<std::string> split_command(const std::string& text);

// Prints one job: the file open on `file`, whose host name is `host_name` and DOS name
// `dos_name`, through the print folder open on `folder` (dos/print_folder.h). Without a
// command the file is copied into the folder as NNNN-NAME (NAME its DOS name). With one, the
// file is copied into a job folder of its own inside the print folder under its host name and
// the command is run (never through a shell) with that copy's path as its last argument, a
// path through the job folder's descriptor (/dev/fd/3/NAME), so the command prints the very
// file that was submitted; the copy goes when the command ends. False when the file could not
// be printed.
bool print_file(const PrintSettings& settings, int folder, int file, const std::string& host_name,
                const std::string& dos_name);

} // namespace dos
