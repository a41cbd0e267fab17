// filesize: the size found by dfind with search attribute 0.
#include "dosfn.h"

#include "dosrt.h"

#include "dos/far_heap.h"

int32_t filesize(dos::Machine& m, dos::FarPtr name) {
    const dos::FarBlock info(m, sizeof(FILEINFO));
    if (dfind(m, info.ptr(), name, 0) != 0) {
        return 0;
    }
    return read_fileinfo(m, info.ptr()).size;
}

int32_t filesize_of(dos::Machine& m, std::string_view path) {
    const dos::FarBlock name(m, path);
    return filesize(m, name.ptr());
}
