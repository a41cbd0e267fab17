// Finding a peer program on the PATH (on_path.h).
#include "iconv/tests/on_path.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace iconvtest {

// Tries the PATH folders in order and returns the first match that this process may execute.
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string file = folder + "/" + name;
        // An empty entry, as in "/bin::/usr/bin", would otherwise make "/" + name and probe the
        // root folder.
        if (!folder.empty() && access(file.c_str(), X_OK) == 0)
            return file;
    }
    return "";
}

} // namespace iconvtest
