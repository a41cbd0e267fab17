// A chain of folders deeper than the host's limit for one path text (4096 bytes), made and
// removed part by part through descriptors, for tests of programs and lookups at any depth.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class DeepDir {
  public:
    // Folders of `part_bytes`-character names below `parent`, until the chain's text is
    // longer than `min_bytes`.
    DeepDir(const std::string& parent, size_t min_bytes, size_t part_bytes = 200);
    ~DeepDir(); // removes the chain and whatever its deepest folder holds
    DeepDir(const DeepDir&) = delete;
    DeepDir& operator=(const DeepDir&) = delete;

    // The chain as a path relative to parent ("ddd…/ddd…/…").
    std::string relative() const;
    const std::vector<std::string>& parts() const { return parts_; }

    // A file in the deepest folder.
    void write_file(const std::string& name, const std::string& bytes) const;
    // The size of a file in the deepest folder, -1 when there is none.
    long long file_size(const std::string& name) const;
    // Makes the deepest folder the current one of this process (part by part).
    void enter() const;

  private:
    std::string parent_;
    std::vector<std::string> parts_;
    int deepest_fd_ = -1;
};

} // namespace testsupport
