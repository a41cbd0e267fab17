// The machine's host-facing parts: the SIGINT flag (dos/ctrl_break.h), and the print spooler's
// folder and destinations (dos/print_folder.h, dos/print_out.h).
#include "dos/ctrl_break.h"
#include "dos/host_fd.h"
#include "dos/print_folder.h"
#include "dos/print_out.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Taking the flag also clears it, so one signal is reported once. The catch has to come first:
// SIGINT's default action would end the test program at the first raise.
TEST(CtrlBreak, SigintOnlyRaisesTheFlagUntilTaken) {
    dos::catch_host_break();
    EXPECT_FALSE(dos::take_host_break());
    std::raise(SIGINT);
    EXPECT_TRUE(dos::take_host_break());
    EXPECT_FALSE(dos::take_host_break());
    // Released with a signal still untaken: the flag goes with it, and a later take reports
    // nothing.
    std::raise(SIGINT);
    dos::release_host_break();
    EXPECT_FALSE(dos::take_host_break());
}

TEST(PrintSettings, LoadedByAnySettingWithAFolderByDefault) {
    EXPECT_FALSE(dos::print_settings_from({}).load);
    // "0" counts as not set, so naming the variable is not enough to load the spooler.
    EXPECT_FALSE(dos::print_settings_from({{"KIROS_PRINT", "0"}}).load);
    dos::PrintSettings on = dos::print_settings_from({{"KIROS_PRINT", "1"}});
    EXPECT_TRUE(on.load);
    EXPECT_TRUE(on.command.empty());
    // The default folder's name holds the user's number, which gives two users of one machine
    // different folders.
    EXPECT_NE(on.folder.find("kiros-print-" + std::to_string(getuid())), std::string::npos);
    EXPECT_TRUE(dos::print_settings_from({{"KIROS_PRINT_DIR", "/x"}}).load);
    // A folder or a command alone turns printing on, without KIROS_PRINT. The command arrives
    // already split into its argument list.
    dos::PrintSettings cmd = dos::print_settings_from({{"KIROS_PRINT_COMMAND", "lpr -P office"}});
    EXPECT_TRUE(cmd.load);
    EXPECT_EQ(cmd.command, (std::vector<std::string>{"lpr", "-P", "office"}));
}

TEST(PrintSettings, CommandWordsSplitAtBlanksAndGroupByQuotes) {
    // Blanks at the start make no empty word, and a run of blanks or a tab parts words as one
    // blank does. The quotes are dropped, the blank between them is kept.
    EXPECT_EQ(dos::split_command("  lp  -d \"big printer\"\t-o x"),
              (std::vector<std::string>{"lp", "-d", "big printer", "-o", "x"}));
    // Empty quotes still make a word, so a command can be given an empty argument; blanks alone
    // make none.
    EXPECT_EQ(dos::split_command("a \"\" b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(dos::split_command("   ").empty());
}

// A print folder made for a test, private as the spooler wants it.
dos::HostFd private_folder(const std::string& path) {
    // The reason for a refusal goes into the failure message. EXPECT is used because gtest's
    // ASSERT macros need a function that returns void; the caller gets the descriptor even when it
    // is not valid.
    std::string why;
    dos::HostFd fd = dos::open_print_folder(path, why);
    EXPECT_TRUE(fd.valid()) << why;
    return fd;
}

dos::HostFd open_read(const std::string& path) {
    // Close-on-exec keeps this descriptor out of any program a print command runs.
    dos::HostFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(fd.valid()) << path;
    return fd;
}

TEST(PrintOut, FolderKeepsEveryJob) {
    testsupport::TempDir dir;
    testsupport::write_file(dir.file("report.txt"), "page one\n");
    // No command is set, so the jobs stay in the folder as numbered copies.
    dos::PrintSettings s;
    s.folder = dir.file("printed");
    const dos::HostFd folder = private_folder(s.folder);
    const dos::HostFd file = open_read(dir.file("report.txt"));
    // Both jobs read one descriptor and both must come out whole, so a job cannot depend on the
    // read offset the one before it left.
    ASSERT_TRUE(dos::print_file(s, folder.get(), file.get(), "report.txt", "REPORT.TXT"));
    ASSERT_TRUE(dos::print_file(s, folder.get(), file.get(), "report.txt", "REPORT.TXT"));
    EXPECT_EQ(testsupport::read_file(dir.file("printed/0001-REPORT.TXT")), "page one\n");
    EXPECT_EQ(testsupport::read_file(dir.file("printed/0002-REPORT.TXT")), "page one\n");
    EXPECT_EQ(testsupport::files_in(s.folder),
              (std::set<std::string>{"0001-REPORT.TXT", "0002-REPORT.TXT"}));
    // -1 is what a failed open gives; the job is reported as failed.
    EXPECT_FALSE(dos::print_file(s, folder.get(), -1, "missing.txt", "MISSING.TXT"));
}

// Either way of making the copy: one that fails leaves nothing, a whole one takes the first
// free number.
TEST(PrintOut, ACopyThatFailsLeavesNoJob) {
    // Each way gets a new directory, so its numbering starts at 0001 again.
    for (const dos::JobScratch scratch : {dos::JobScratch::unnamed_first, dos::JobScratch::named}) {
        testsupport::TempDir dir;
        testsupport::write_file(dir.file("big.txt"), std::string(64 * 1024, 'x'));
        const dos::HostFd folder = private_folder(dir.file("printed"));
        const dos::HostFd file = open_read(dir.file("big.txt"));
        // Starts as true so that only a failure the copy itself reports can make it false. The
        // checks on it wait until the block has ended and the limit with it.
        bool printed = true;
        {
            // A file-size limit below the file's size makes the copy fail part way.
            const testsupport::FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.in_force());
            printed = dos::copy_into_folder(folder.get(), file.get(), "BIG.TXT", scratch);
        }
        EXPECT_FALSE(printed);
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("printed")));
        // With room again the job is the first.
        ASSERT_TRUE(dos::copy_into_folder(folder.get(), file.get(), "BIG.TXT", scratch));
        // The full 65536 bytes show that the second copy began at the start of the file, not where
        // the failed one stopped after at most 4096.
        EXPECT_EQ(testsupport::read_file(dir.file("printed/0001-BIG.TXT")).size(), 64u * 1024);
        EXPECT_EQ(testsupport::files_in(dir.file("printed")),
                  std::set<std::string>{"0001-BIG.TXT"});
    }
}

// A name planted where a job would go is passed over, never written through: a link to a
// file elsewhere, a file, a folder.
TEST(PrintOut, AJobsNameReplacesNothing) {
    for (const dos::JobScratch scratch : {dos::JobScratch::unnamed_first, dos::JobScratch::named}) {
        testsupport::TempDir dir;
        testsupport::write_file(dir.file("victim.conf"), "keep me\n");
        testsupport::write_file(dir.file("a.txt"), "job\n");
        // Opening makes the folder, so it comes before the names planted in it.
        const dos::HostFd folder = private_folder(dir.file("printed"));
        ::symlink(dir.file("victim.conf").c_str(), dir.file("printed/0001-A.TXT").c_str());
        testsupport::write_file(dir.file("printed/0002-A.TXT"), "older\n");
        std::filesystem::create_directory(dir.file("printed/0003-A.TXT"));
        const dos::HostFd file = open_read(dir.file("a.txt"));
        ASSERT_TRUE(dos::copy_into_folder(folder.get(), file.get(), "A.TXT", scratch));
        // Numbers 1, 2 and 3 are each held by a different kind of entry, so the job becomes 0004.
        EXPECT_EQ(testsupport::read_file(dir.file("printed/0004-A.TXT")), "job\n");
        EXPECT_EQ(testsupport::read_file(dir.file("victim.conf")), "keep me\n");
        EXPECT_EQ(testsupport::read_file(dir.file("printed/0002-A.TXT")), "older\n");
        // The unchanged victim shows that the link was not followed; this shows that it was not
        // replaced either.
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("printed/0001-A.TXT")));
        // Three planted entries and the one job.
        EXPECT_EQ(testsupport::files_in(dir.file("printed")).size(), 4u); // no scratch file left
    }
}

// The print folder is this user's and private, or it is refused; a missing one is made 0700.
TEST(PrintFolder, PrivateOrRefused) {
    testsupport::TempDir dir;
    // The target for the link case below. It would be accepted under its own name, so a refusal
    // there is due to the link alone.
    std::filesystem::create_directory(dir.file("own"));
    ::chmod(dir.file("own").c_str(), 0700);
    struct Case {
        const char* name;
        // Puts the case's entry at the path, where nothing exists yet.
        std::function<void(const std::string&)> make;
        const char* why; // "" when it is taken
    };
    // Gives a maker for a folder of exactly this mode. The chmod is needed because the umask takes
    // bits from a new folder's mode. The mode is captured by value, as the maker outlives this
    // call.
    const auto folder_of_mode = [](mode_t mode) {
        return [mode](const std::string& path) {
            std::filesystem::create_directory(path);
            ::chmod(path.c_str(), mode);
        };
    };
    // The permission bits must equal 0700, not just keep others out: 0500 is private too, yet
    // refused. The sticky bit is not counted, so 01700 passes. A link is refused whether it leads
    // to a good folder or nowhere.
    const std::vector<Case> cases = {
        {"missing", [](const std::string&) {}, ""},
        {"private", folder_of_mode(0700), ""},
        {"sticky and private", folder_of_mode(01700), ""},
        {"readable by all", folder_of_mode(0755), "its mode is 0755, not 0700"},
        {"open to all", folder_of_mode(0777), "its mode is 0777, not 0700"},
        {"searchable by the group", folder_of_mode(0710), "its mode is 0710, not 0700"},
        {"without access for its owner", folder_of_mode(0500), "its mode is 0500, not 0700"},
        {"a link to a private folder",
         [&](const std::string& path) { ::symlink(dir.file("own").c_str(), path.c_str()); },
         "it is a symbolic link"},
        {"a dangling link",
         [&](const std::string& path) { ::symlink(dir.file("nowhere").c_str(), path.c_str()); },
         "it is a symbolic link"},
        {"a file", [](const std::string& path) { testsupport::write_file(path, "x"); },
         "it is not a folder"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string("print-") + c.name);
        c.make(path);
        std::string why;
        const dos::HostFd fd = dos::open_print_folder(path, why);
        // The reason stays empty on success, so one string in the table gives both the expected
        // message and the expected result.
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(fd.valid(), std::string(c.why).empty()) << c.name;
        if (fd.valid()) {
            struct stat st {};
            // lstat looks at the entry itself, where stat would follow a link.
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            // The mask keeps the sticky bit in view: an accepted folder's mode is left as it was,
            // and a missing one is made with 0700 exactly.
            EXPECT_EQ(st.st_mode & 07777,
                      std::string(c.name) == "sticky and private" ? 01700u : 0700u);
        }
    }
    // Made under a umask that takes the owner's bits too: still 0700.
    const mode_t was = ::umask(0277);
    std::string why;
    const dos::HostFd made = dos::open_print_folder(dir.file("under-umask"), why);
    ::umask(was);
    EXPECT_TRUE(made.valid()) << why;
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("under-umask").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrintFolder, AnotherUsersFolderIsRefused) {
    const std::optional<testsupport::OtherUser> other = testsupport::other_user();
    // Giving a folder away normally needs privileges, so without a usable second user the test is
    // skipped, not failed.
    if (!other) {
        GTEST_SKIP() << testsupport::why_no_other_user();
    }
    testsupport::TempDir dir;
    // 0700 would pass but for the owner; 0777 is wrong on both counts, and the message must still
    // name the owner, so that is checked before the mode. The folder names carry the mode in
    // decimal, 448 and 511.
    for (const mode_t mode : {0700, 0777}) {
        const std::string path = dir.file("theirs" + std::to_string(mode));
        std::filesystem::create_directory(path);
        ASSERT_EQ(::chown(path.c_str(), other->uid, other->gid), 0);
        ::chmod(path.c_str(), mode);
        std::string why;
        EXPECT_FALSE(dos::open_print_folder(path, why).valid());
        EXPECT_EQ(why, "it belongs to another user (uid " + std::to_string(other->uid) + ")");
        EXPECT_TRUE(std::filesystem::is_empty(path));
    }
}

// The command gets the submitted file's copy, named as the host file, as one argument
// without a shell; the copy and its job folder go when it ends.
TEST(PrintOut, CommandGetsACopyUnderTheHostNameWithoutAShell) {
    testsupport::TempDir dir;
    // A name a shell would split and act on.
    const std::string name = "a b; touch injected";
    testsupport::write_file(dir.file(name), "text\n");
    std::filesystem::create_directory(dir.file("out"));
    dos::PrintSettings s;
    s.folder = dir.file("printed");
    // With -t the target comes first, so the copy's path can be added as the last argument. cp
    // keeps the file's name, which lets the checks below see the name the command was given.
    s.command = {"cp", "-t", dir.file("out")};
    const dos::HostFd folder = private_folder(s.folder);
    const dos::HostFd file = open_read(dir.file(name));
    // The copy goes by the host name; the DOS name AB~1 appears nowhere in the result.
    ASSERT_TRUE(dos::print_file(s, folder.get(), file.get(), name, "AB~1"));
    EXPECT_EQ(testsupport::read_file(dir.file("out/" + name)), "text\n");
    // A shell would have run "touch injected" in its current directory, so both the temporary
    // directory and the test's own are looked at.
    EXPECT_FALSE(std::filesystem::exists(dir.file("injected")));
    EXPECT_FALSE(std::filesystem::exists("injected"));
    // Already empty on return, so the call waits for the command to end before it clears up.
    EXPECT_TRUE(std::filesystem::is_empty(s.folder));
}

TEST(PrintOut, FailingOrMissingCommandIsAnError) {
    testsupport::TempDir dir;
    testsupport::write_file(dir.file("f.txt"), "x");
    dos::PrintSettings s;
    s.folder = dir.file("printed");
    const dos::HostFd folder = private_folder(s.folder);
    const dos::HostFd file = open_read(dir.file("f.txt"));
    // This command starts and exits with a failure; the next one cannot be started at all. Both
    // must come back as a failed job.
    s.command = {"false"};
    EXPECT_FALSE(dos::print_file(s, folder.get(), file.get(), "f.txt", "F.TXT"));
    s.command = {dir.file("no-such-command")};
    EXPECT_FALSE(dos::print_file(s, folder.get(), file.get(), "f.txt", "F.TXT"));
    // A failed command's job is removed like a finished one, not kept in the folder as a numbered
    // copy.
    EXPECT_TRUE(std::filesystem::is_empty(s.folder));
}

} // namespace
