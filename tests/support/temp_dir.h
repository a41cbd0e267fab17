// A scratch folder for one test, removed with everything in it when the test ends.
#pragma once

#include <set>
#include <string>

namespace testsupport {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The names in the folder `dir`, "." and ".." left out: what a run left there.
std::set<std::string> files_in(const std::string& dir);

// Whether the file system of the folder `dir` has files without a name (O_TMPFILE).
bool offers_unnamed_files(const std::string& dir);

} // namespace testsupport
