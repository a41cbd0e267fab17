// A signal that ends a program while the print spooler copies a job leaves nothing in the print
// folder: neither the scratch copy of a job nor a print command's job folder. The copy is cut by
// the file-size limit, whose signal (SIGXFSZ) ends the child process it runs in.
#include "dos/print_folder.h"
#include "dos/print_out.h"

#include "tests/support/child_process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs `copy` in a child whose writes may not pass 4096 bytes, SIGXFSZ left at its default;
// the child's exit status, or 128 + the signal that ended it.
int copy_cut_by_a_signal(const std::function<bool()>& copy) {
    return testsupport::in_child([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            return 10;
        return copy() ? 11 : 12;
    });
}

TEST(PrintSignals, ASignalMidCopyLeavesNothingInThePrintFolder) {
    struct Case {
        const char* what;
        std::function<bool(int folder, int file)> copy;
    };
    const Case cases[] = {
        {"a job copied under a scratch name",
         [](int folder, int file) {
             return dos::copy_into_folder(folder, file, "BIG.TXT", dos::JobScratch::named);
         }},
        {"a print command's job folder",
         [](int folder, int file) {
             dos::PrintSettings settings;
             settings.command = {"true"};
             return dos::print_file(settings, folder, file, "big.txt", "BIG.TXT");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::write_file(dir.file("big.txt"), std::string(64 * 1024, 'x'));
        std::string why;
        const dos::HostFd folder = dos::open_print_folder(dir.file("printed"), why);
        ASSERT_TRUE(folder.valid()) << why;
        const dos::HostFd file(::open(dir.file("big.txt").c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(file.valid());
        EXPECT_EQ(copy_cut_by_a_signal([&] { return c.copy(folder.get(), file.get()); }),
                  128 + SIGXFSZ);
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("printed")));
    }
}

} // namespace
