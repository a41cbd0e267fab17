// Mapping a regular input, and the SIGBUS handler that replaces a vanished page (and those after
// it) with zeros so that the read which touched it goes on; the read is then found out by the
// count of replacements and by the file's size, and done again with reads.
#include "convert/mapped_input.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {

namespace {

// What the handler reads: the mapping in use, the page size, and the count of replacements it
// keeps.
struct fault_state {
    std::atomic<std::uint8_t*> from = nullptr;
    std::atomic<std::size_t> size = 0;
    std::atomic<int> fd = -1;
    std::atomic<std::uint64_t> file_offset = 0; // of from[0]
    std::size_t page = 4096;
    std::atomic<std::uint64_t> replaced = 0;
    struct sigaction previous {};
};

constinit fault_state faults;

static_assert(std::atomic<std::uint8_t*>::is_always_lock_free &&
              std::atomic<std::uint64_t>::is_always_lock_free);

// Only system calls and lock-free atomics: fstat is one a handler may make, and mmap here is the
// bare system call, which a handler may make although POSIX does not list it.
void on_sigbus(int signal, siginfo_t* info, void* context) {
    auto* at = static_cast<std::uint8_t*>(info->si_addr);
    std::uint8_t* from = faults.from.load(std::memory_order_acquire);
    const std::size_t size = faults.size.load(std::memory_order_acquire);
    if (from != nullptr && at >= from && at < from + size) {
        // The page and every one after it, and every page past the file's new end: what follows
        // a vanished page is read again with reads anyway, and so one fault is enough (a read
        // that goes backwards would meet one page after the other).
        std::size_t page = static_cast<std::size_t>(at - from) / faults.page * faults.page;
        struct stat st {};
        if (fstat(faults.fd.load(std::memory_order_acquire), &st) == 0) {
            const auto held = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
            const std::uint64_t start = faults.file_offset.load(std::memory_order_acquire);
            const std::uint64_t end_page =
                held <= start ? 0 : (held - start + faults.page - 1) / faults.page * faults.page;
            page = std::min<std::uint64_t>(page, end_page);
        }
        // Counted first: a thread that reads the zeros without a fault of its own, once they are
        // there, then finds the count changed.
        faults.replaced.fetch_add(1);
        if (mmap(from + page, size - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) != MAP_FAILED)
            return;
    }
    // Not a read of ours, or no page to put there: the fault is handled as it would have been
    // without us. Returning makes the instruction fault again under the previous action.
    sigaction(SIGBUS, &faults.previous, nullptr);
    (void)signal;
    (void)context;
}

// Installs the SIGBUS handler (once for the process).
void install_handler() {
    static std::once_flag once;
    std::call_once(once, [] {
        faults.page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = on_sigbus;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &faults.previous);
    });
}

} // namespace

bool map_input(int fd, std::size_t least, mapped_input& in) {
    struct stat st {};
    if (faults.from.load() != nullptr || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || st.st_size - at < static_cast<off_t>(least) || st.st_size - at <= 0)
        return false;
    install_handler();
    auto offset = static_cast<std::uint64_t>(at);
    std::uint64_t from = offset - offset % faults.page;
    auto length = static_cast<std::size_t>(static_cast<std::uint64_t>(st.st_size) - from);
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(from));
    if (base == MAP_FAILED)
        return false;
    madvise(base, length, MADV_SEQUENTIAL);
    in.fd = fd;
    in.offset = offset;
    in.base = static_cast<std::uint8_t*>(base);
    in.base_size = length;
    in.bytes = {in.base + (offset - from), static_cast<std::size_t>(st.st_size - at)};
    in.unmapped = 0;
    faults.size.store(length, std::memory_order_release);
    faults.fd.store(fd, std::memory_order_release);
    faults.file_offset.store(from, std::memory_order_release);
    faults.from.store(in.base, std::memory_order_release);
    return true;
}

void release_input(mapped_input& in, std::size_t upto) {
    // Unmapping makes every core the process runs on drop its view of the pages: done 32 MiB at
    // a time, it costs little (unmapping every 8 MiB cost about 5% more processor time than
    // never unmapping).
    constexpr std::size_t batch = std::size_t{32} << 20;
    std::size_t pages = static_cast<std::size_t>(in.bytes.data() - in.base) + upto;
    pages -= pages % faults.page;
    if (pages >= in.unmapped + batch) {
        munmap(in.base + in.unmapped, pages - in.unmapped);
        in.unmapped = pages;
    }
}

void unmap_input(mapped_input& in) {
    if (in.base != nullptr) {
        faults.from.store(nullptr, std::memory_order_release);
        faults.size.store(0, std::memory_order_release);
        if (in.unmapped < in.base_size)
            munmap(in.base + in.unmapped, in.base_size - in.unmapped);
    }
    in = {};
}

std::uint64_t replaced_pages() {
    return faults.replaced.load(std::memory_order_acquire);
}

bool read_whole(const mapped_input& in, std::uint64_t before, std::size_t upto) {
    struct stat st {};
    return replaced_pages() == before && fstat(in.fd, &st) == 0 &&
           static_cast<std::uint64_t>(st.st_size) >= in.offset + static_cast<std::uint64_t>(upto);
}

} // namespace convert
