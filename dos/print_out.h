// Where the print spooler's output goes: a host folder, or the user's print command.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace dos {

struct PrintSettings {
    bool load = false;                // the spooler is loaded at boot
    std::string folder;               // printed files are copied here ...
    std::vector<std::string> command; // ... unless a print command is configured
};

// KIROS_PRINT_COMMAND: the print command, words split at blanks, double quotes group.
// KIROS_PRINT_DIR: the destination folder. Either one, or KIROS_PRINT=1, loads the spooler.
// Without a folder the destination is kiros-print-UID in the host's temporary folder.
PrintSettings print_settings_from(const std::map<std::string, std::string>& env);
PrintSettings print_settings_from_environment();

// The words of a print command as written in the settings.
std::vector<std::string> split_command(const std::string& text);

// Prints one host file: runs the command with the file's host path as its last argument
// (never through a shell), or copies the file into the folder as NNNN-NAME where name is
// its DOS name. False when the file could not be printed.
bool print_host_file(const PrintSettings& settings, const std::string& host_path,
                     const std::string& dos_name);

} // namespace dos
