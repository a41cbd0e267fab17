// filesize: the size found by dfind with search attribute 0; filesize_of for a host file,
// looked up under its DOS path of short names.
#include "lib/dosfn.h"

#include "lib/dosrt.h"

#include "dos/drives.h"
#include "dos/far_heap.h"
#include "dos/host_path.h"

#include <optional>
#include <string>

int32_t filesize(dos::Machine& m, dos::FarPtr name) {
    const dos::FarBlock info(m, sizeof(FILEINFO));
    if (dfind(m, info.ptr(), name, 0) != 0) {
        return 0;
    }
    return read_fileinfo(m, info.ptr()).size;
}

int32_t filesize_of(dos::Machine& m, std::string_view path) {
    const std::optional<std::string> dos_path = dos::dos_path_of_host(m, path);
    if (!dos_path || dos_path->size() >= dos::max_path_bytes) {
        return 0;
    }
    const dos::FarBlock name(m, *dos_path);
    return filesize(m, name.ptr());
}
