// Mapping a regular input, and the SIGBUS handler that turns a read of a vanished page into a
// jump back to the guarded read that made it.
#include "convert/mapped_input.h"

#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {

namespace {

thread_local read_guard* armed = nullptr;
struct sigaction previous {};

void on_sigbus(int signal, siginfo_t* info, void* context) {
    read_guard* guard = armed;
    const auto* at = static_cast<const std::uint8_t*>(info->si_addr);
    if (guard != nullptr && at >= guard->from && at < guard->to)
        siglongjmp(guard->back, 1);
    // Not a read of ours: the fault is handled as it would have been without us. Returning
    // makes the instruction fault again under the previous action.
    sigaction(SIGBUS, &previous, nullptr);
    (void)signal;
    (void)context;
}

std::size_t page_size() {
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Installs the SIGBUS handler that guarded reads rely on (once for the process).
void install_read_guard() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = on_sigbus;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &previous);
    });
}

} // namespace

void arm_guard(read_guard* guard) {
    armed = guard;
}

bool map_input(int fd, std::size_t least, mapped_input& in) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || st.st_size - at < static_cast<off_t>(least) || st.st_size - at <= 0)
        return false;
    auto offset = static_cast<std::uint64_t>(at);
    std::uint64_t from = offset - offset % page_size();
    auto length = static_cast<std::size_t>(static_cast<std::uint64_t>(st.st_size) - from);
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(from));
    if (base == MAP_FAILED)
        return false;
    madvise(base, length, MADV_SEQUENTIAL);
    install_read_guard();
    in.fd = fd;
    in.offset = offset;
    in.base = static_cast<std::uint8_t*>(base);
    in.base_size = length;
    in.bytes = {in.base + (offset - from), static_cast<std::size_t>(st.st_size - at)};
    in.unmapped = 0;
    return true;
}

void release_input(mapped_input& in, std::size_t upto) {
    // Unmapping makes every core the process runs on drop its view of the pages: done 32 MiB at
    // a time, it costs little (unmapping every 8 MiB cost about 5% more processor time than
    // never unmapping).
    constexpr std::size_t batch = std::size_t{32} << 20;
    std::size_t pages = static_cast<std::size_t>(in.bytes.data() - in.base) + upto;
    pages -= pages % page_size();
    if (pages >= in.unmapped + batch) {
        munmap(in.base + in.unmapped, pages - in.unmapped);
        in.unmapped = pages;
    }
}

void unmap_input(mapped_input& in) {
    if (in.base != nullptr && in.unmapped < in.base_size)
        munmap(in.base + in.unmapped, in.base_size - in.unmapped);
    in = {};
}

bool input_still_holds(const mapped_input& in, std::size_t upto) {
    struct stat st {};
    return fstat(in.fd, &st) == 0 &&
           static_cast<std::uint64_t>(st.st_size) >= in.offset + static_cast<std::uint64_t>(upto);
}

} // namespace convert
