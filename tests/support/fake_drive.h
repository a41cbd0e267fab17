// A drive for tests that holds no files: it reports the free space it is given and fails the
// way it is told, so the machine's drive handling can be watched without a host folder. Shared
// by the tests of dos/ and lib/.
#pragma once

#include "dos/drive.h"
#include "dos/drives.h"
#include "dos/errors.h"

#include <cstdint>
#include <memory>

namespace testsupport {

struct FakeDrive : dos::Drive {
    dos::DiskSpace space{};
    uint16_t store_error = 0; // returned by every operation when not 0
    uint32_t calls = 0;       // operations that reached the store

    uint16_t list_dir(dos::PathParts, uint32_t&) override {
        ++calls;
        return store_error != 0 ? store_error : dos::error_path_not_found;
    }
    uint16_t locate(dos::PathParts, std::string_view, uint32_t&, uint32_t&) override {
        ++calls;
        return store_error != 0 ? store_error : dos::error_file_not_found;
    }
    std::span<const dos::DirSlot> entries(uint32_t) override { return {}; }
    uint16_t refresh_entry(uint32_t, uint32_t) override {
        ++calls;
        return store_error != 0 ? store_error : dos::error_file_not_found;
    }
    uint16_t remove_file(dos::PathParts) override {
        ++calls;
        return store_error != 0 ? store_error : dos::error_file_not_found;
    }
    uint16_t disk_space(dos::DiskSpace& out) override {
        ++calls;
        if (store_error != 0) {
            return store_error;
        }
        out = space;
        return 0;
    }
};

// Mounts a FakeDrive reporting `space` as drive `letter` of m; the drive stays m's.
inline FakeDrive* mount_fake_drive(dos::Machine& m, char letter, dos::DiskSpace space) {
    auto d = std::make_unique<FakeDrive>();
    d->space = space;
    FakeDrive* const mounted = d.get();
    dos::mount(m, letter, std::move(d));
    return mounted;
}

} // namespace testsupport
