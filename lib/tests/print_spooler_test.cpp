// The print spooler (dos/print_spooler.h): its multiplex service through the library's
// printexe_ routines (lib/dosfn.h), the queue in machine memory, background printing at the
// idle call, and its destinations.
#include "lib/dosfn.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/far_heap.h"
#include "dos/interrupts.h"
#include "dos/memory.h"
#include "dos/print_spooler.h"
#include "dos/spool_layout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

// Drives the print spooler as a DOS program would: names go in through the printexe_ calls or raw
// interrupt 0x2F, and dos_idle does the printing. The fixture mounts a temporary host folder as
// drive D and sends output to a second folder beside it, so a test can compare the queue in
// machine memory with the files on the host. The later tests build their own machine where they
// need other settings, another user's folder or a second thread. Tests also reach into the spooler
// object to read its error count, catch its messages or make it open its folder again.
struct Spooler : ::testing::Test {
    testsupport::TempDir tmp; // outlives the machine, which prints what is left when it goes
    // Held by pointer so that a test can destroy the machine early and look at what its end
    // printed.
    std::unique_ptr<dos::Machine> m = std::make_unique<dos::Machine>();
    std::shared_ptr<dos::PrintSpooler> spooler;

    Spooler() {
        fs::create_directories(tmp.file("files/sub"));
        write_file(tmp.file("files/report.txt"), "quarterly\n");
        write_file(tmp.file("files/sub/notes.txt"), "notes\n");
        dos::install_dos(*m);
        dos::mount_host_folder(*m, 'D', tmp.file("files"));
        dos::PrintSettings settings;
        // The folder is only named here and not created, which is why printed() has to allow for
        // its absence.
        settings.folder = tmp.file("printed");
        spooler = dos::install_print_spooler(*m, settings);
    }

    int16_t enqueue(const std::string& name) {
        const dos::FarBlock at(*m, name);
        return printexe_enqueue(*m, at.ptr());
    }
    int16_t dequeue(const std::string& name) {
        const dos::FarBlock at(*m, name);
        return printexe_dequeue(*m, at.ptr());
    }
    // The queue as the hold call shows it, released again.
    std::vector<std::string> queue() {
        dos::Regs hold;
        hold.ax = 0x0104;
        dos::interrupt(*m, 0x2F, hold);
        EXPECT_FALSE(hold.carry());
        std::vector<std::string> names;
        // The hold call returns the address of the first slot in DS:SI.
        dos::FarPtr slot{hold.ds, hold.si};
        // Steps by the fixed slot size, not by the length of the name; the first empty name ends
        // the list.
        for (;; slot = dos::far_add(slot, dos::spool::slot_bytes)) {
            const std::string name = dos::read_string(*m, slot, dos::spool::slot_bytes).value();
            if (name.empty()) {
                break;
            }
            names.push_back(name);
        }
        // Without the release the queue would stay held and later idle calls in the same test
        // would print nothing.
        dos::Regs release;
        release.ax = 0x0105;
        dos::interrupt(*m, 0x2F, release);
        return names;
    }
    std::set<std::string> printed() const {
        return fs::exists(tmp.file("printed")) ? testsupport::files_in(tmp.file("printed"))
                                               : std::set<std::string>{};
    }
};

TEST_F(Spooler, QueueRoundTrip) {
    EXPECT_EQ(printexe_init(*m), 255);
    EXPECT_EQ(printexe_stat(*m), 0);
    EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 0);
    // With SUB as the current folder, a name without a leading backslash resolves there, and the
    // queue shows it as a full upper-case path.
    dos::set_current_dir(*m, 'D', {"sub"});
    EXPECT_EQ(enqueue("d:notes.txt"), 0);
    EXPECT_EQ(queue(), (std::vector<std::string>{"D:\\REPORT.TXT", "D:\\SUB\\NOTES.TXT"}));
    // The status is 0 for an empty queue, -1 for files waiting without errors and 1 once an error
    // has been counted while files wait.
    EXPECT_EQ(printexe_stat(*m), -1);
    EXPECT_FALSE(spooler->held); // stat released what it held

    EXPECT_EQ(dequeue("D:\\*.TXT"), 0); // the root's only
    EXPECT_EQ(queue(), std::vector<std::string>{"D:\\SUB\\NOTES.TXT"});
    EXPECT_EQ(dequeue("D:\\*.TXT"), 1); // nothing left there
    // The question mark stands for the O of NOTES, and the star for the extension.
    EXPECT_EQ(dequeue("D:\\SUB\\N?TES.*"), 0);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(printexe_stat(*m), 0);
    // Files taken out of the queue must leave no output behind.
    EXPECT_TRUE(printed().empty());
}

TEST_F(Spooler, SlotsAre64BytesWithAnEmptyOneAtTheEnd) {
    enqueue("D:\\REPORT.TXT");
    dos::Regs hold;
    hold.ax = 0x0104;
    dos::interrupt(*m, 0x2F, hold);
    const dos::FarPtr q{hold.ds, hold.si};
    EXPECT_EQ(dos::read_string(*m, q, 64).value(), "D:\\REPORT.TXT");
    // The name has 13 characters, at offsets 0 to 12. Offsets 13 to 63 are the rest of its slot
    // and 64 to 127 the whole next one, so this checks both the padding and the empty slot that
    // ends the list.
    for (uint32_t i = 13; i < 128; ++i) {
        EXPECT_EQ(dos::read8(*m, dos::far_add(q, i)), 0) << i;
    }
}

TEST_F(Spooler, SubmitRefusesWhatCannotBePrinted) {
    EXPECT_EQ(enqueue("D:\\MISSING.TXT"), 1);
    EXPECT_EQ(enqueue("D:\\NODIR\\REPORT.TXT"), 1);
    EXPECT_EQ(enqueue("D:\\SUB"), 1);
    // A pattern is accepted for taking files out of the queue, but a submit has to name one file.
    EXPECT_EQ(enqueue("D:\\*.TXT"), 1);
    // No drive Q is mounted.
    EXPECT_EQ(enqueue("Q:\\REPORT.TXT"), 1);
    EXPECT_EQ(enqueue("D:\\..\\FILES\\REPORT.TXT"), 1); // ".." above the root
    // The first \"..\" leads from SUB back to the root; the second would go above it.
    EXPECT_EQ(enqueue("D:\\SUB\\..\\..\\REPORT.TXT"), 1);
    EXPECT_EQ(enqueue("D:\\NUL"), 1); // a device, not a file
    EXPECT_EQ(enqueue("D:\\SUB\\PRN.TXT"), 1);
    EXPECT_EQ(dequeue("D:\\..\\*.*"), 1);
    EXPECT_TRUE(queue().empty());
    // The same file may be queued more than once, and each submit takes a slot of its own. That
    // all of these fit also shows that the refused names above used up none.
    for (uint32_t i = 0; i < dos::spool::queue_files; ++i) {
        EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 0);
    }
    EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 1); // full
    EXPECT_EQ(queue().size(), dos::spool::queue_files);
}

TEST_F(Spooler, SubmitRefusesANameLongerThanASlot) {
    // Six folders of eight letters, each with a backslash, make 54 characters, and \"D:\\\" makes
    // it 57. X.TXT brings that to 62 and fits a 64-byte slot with its zero; TOOLONG.TXT brings it
    // to 68.
    std::string dir = tmp.file("files");
    std::vector<std::string> parts;
    for (const char* p : {"aaaaaaaa", "bbbbbbbb", "cccccccc", "dddddddd", "eeeeeeee", "ffffffff"}) {
        dir += std::string("/") + p;
        parts.push_back(p);
    }
    fs::create_directories(dir);
    write_file(dir + "/x.txt", "x");       // D:\...\X.TXT: 62 characters and the zero
    write_file(dir + "/toolong.txt", "x"); // 68: no room
    // The deep folder becomes the current one, so the names submitted are short and only their
    // full form reaches the limit. The length that counts is that of the resolved path, not of
    // what the caller passed.
    dos::set_current_dir(*m, 'D', parts);
    EXPECT_EQ(enqueue("D:X.TXT"), 0);
    EXPECT_EQ(enqueue("D:TOOLONG.TXT"), 1);
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(Spooler, IdleCallPrintsOneFileAtATimeUnlessHeld) {
    enqueue("D:\\REPORT.TXT");
    enqueue("D:\\SUB\\NOTES.TXT");
    dos::Regs hold;
    hold.ax = 0x0104;
    dos::interrupt(*m, 0x2F, hold);
    // The queue is held, so this idle call must leave both files waiting.
    dos_idle(*m);
    EXPECT_TRUE(printed().empty());
    dos::Regs release;
    release.ax = 0x0105;
    dos::interrupt(*m, 0x2F, release);

    dos_idle(*m);
    EXPECT_EQ(printed(), std::set<std::string>{"0001-REPORT.TXT"});
    EXPECT_EQ(read_file(tmp.file("printed/0001-REPORT.TXT")), "quarterly\n");
    EXPECT_EQ(queue(), std::vector<std::string>{"D:\\SUB\\NOTES.TXT"});
    dos_idle(*m);
    // Both files carry 0001, so the number is not a running count of jobs: a different name starts
    // again at 1.
    EXPECT_EQ(printed(), (std::set<std::string>{"0001-NOTES.TXT", "0001-REPORT.TXT"}));
    EXPECT_EQ(printexe_stat(*m), 0);
}

TEST_F(Spooler, FailedPrintsCountAsErrors) {
    // 64 KiB is well above the 4096-byte limit set below, while the notes file stays far under it.
    write_file(tmp.file("files/big.txt"), std::string(64 * 1024, 'b'));
    enqueue("D:\\BIG.TXT");
    enqueue("D:\\SUB\\NOTES.TXT");
    {
        // A file-size limit below the file's size makes its copy fail.
        const testsupport::FileSizeLimit limit(4096);
        // Without a working limit the copy would succeed and the checks below would say nothing
        // about failure, so the test stops here.
        ASSERT_TRUE(limit.in_force());
        dos_idle(*m);
    }
    EXPECT_EQ(spooler->errors, 1);
    EXPECT_TRUE(printed().empty());  // nothing half written
    // The failed file has left the queue and the notes file still waits; waiting files together
    // with an error give 1.
    EXPECT_EQ(printexe_stat(*m), 1); // files queued, and one error
    // The limit ended with its block, so this call can print the notes file. The status then goes
    // to 0 although the error count was never cleared.
    dos_idle(*m);
    EXPECT_EQ(printexe_stat(*m), 0); // empty queue: errors are not looked at
}

TEST_F(Spooler, CancelEmptiesTheQueue) {
    enqueue("D:\\REPORT.TXT");
    dos::Regs cancel;
    // Function 3 of the spooler's multiplex number 1 drops all queued files at once.
    cancel.ax = 0x0103;
    dos::interrupt(*m, 0x2F, cancel);
    EXPECT_FALSE(cancel.carry());
    EXPECT_TRUE(queue().empty());
    dos::Regs unknown;
    // The number 1 in AH still belongs to the spooler but function 9 does not exist, so it answers
    // with carry and an error code instead of passing the call on.
    unknown.ax = 0x0109;
    dos::interrupt(*m, 0x2F, unknown);
    EXPECT_TRUE(unknown.carry());
    EXPECT_EQ(unknown.ax, dos::error_invalid_function);
}

TEST_F(Spooler, WhatIsLeftIsPrintedWhenTheMachineGoes) {
    enqueue("D:\\REPORT.TXT");
    // The test gives up its own share first, so that it does not keep the spooler alive past the
    // machine.
    spooler.reset();
    m.reset();
    EXPECT_EQ(printed(), std::set<std::string>{"0001-REPORT.TXT"});
}

TEST_F(Spooler, OtherMultiplexCallsGoToThePreviousHandler) {
    dos::Regs other;
    // AH is 0xE6 here, not the spooler's 0x01, so the spooler must pass the call along with its
    // registers untouched.
    other.ax = 0xE6A7;
    dos::interrupt(*m, 0x2F, other);
    EXPECT_EQ(other.ax, 0xE6A7); // nothing answered it: unchanged, as DOS leaves it
    EXPECT_FALSE(other.carry());
}

TEST(SpoolerCommand, PrintCommandGetsTheHostFile) {
    testsupport::TempDir tmp;
    fs::create_directories(tmp.file("files"));
    // cp -t needs an existing target folder, so it is made beforehand.
    fs::create_directories(tmp.file("out"));
    write_file(tmp.file("files/My Long Report.txt"), "long\n");
    dos::Machine m;
    dos::install_dos(m);
    dos::mount_host_folder(m, 'D', tmp.file("files"));
    dos::PrintSettings settings;
    settings.folder = tmp.file("printed");
    // With -t the target comes first, which leaves the end of the command line free for the file
    // to print.
    settings.command = {"cp", "-t", tmp.file("out")};
    const auto spooler = dos::install_print_spooler(m, settings);
    // The host name does not fit eight plus three characters, so the drive shows it under this
    // short form. The copy checked below still bears the long host name.
    const dos::FarBlock name(m, "D:\\MYLONG~1.TXT");
    EXPECT_EQ(printexe_enqueue(m, name.ptr()), 0);
    // Swapped for a link to a file outside the drive after the submit: the command still
    // gets the file that was submitted.
    write_file(tmp.file("secret.txt"), "secret\n");
    // The link is made under another name and then renamed over the report, so the name changes
    // hands in a single step.
    fs::create_symlink(tmp.file("secret.txt"), tmp.file("files/swap"));
    fs::rename(tmp.file("files/swap"), tmp.file("files/My Long Report.txt"));
    dos_idle(m);
    EXPECT_EQ(read_file(tmp.file("out/My Long Report.txt")), "long\n");
    EXPECT_EQ(spooler->errors, 0);
    EXPECT_TRUE(fs::is_empty(tmp.file("printed"))); // the command's copy is gone
}

TEST(SpoolerBoot, LoadedOnlyWhenTheSettingsSaySo) {
    // The three variables are cleared first so that the environment the tests were started in
    // cannot decide the result.
    testsupport::TempDir tmp;
    ::unsetenv("KIROS_PRINT");
    ::unsetenv("KIROS_PRINT_COMMAND");
    ::unsetenv("KIROS_PRINT_DIR");
    {
        dos::Machine m;
        dos::install_dos(m);
        EXPECT_FALSE(dos::load_print_spooler(m));
        // With no spooler loaded the installation check gives 0; with one loaded it gives 255.
        EXPECT_EQ(printexe_init(m), 0);
    }
    ::setenv("KIROS_PRINT_DIR", tmp.path().c_str(), 1);
    {
        // A fresh machine is needed, since the spooler is loaded into one machine and the first
        // had none.
        dos::Machine m;
        dos::install_dos(m);
        EXPECT_TRUE(dos::load_print_spooler(m));
        EXPECT_EQ(printexe_init(m), 255);
    }
    ::unsetenv("KIROS_PRINT_DIR");
}

// What happens to the file's name between its submit and its print changes nothing: the job
// prints the file that was submitted, never what the name leads to later.
TEST_F(Spooler, AJobPrintsTheFileThatWasSubmitted) {
    write_file(tmp.file("secret.txt"), "secret\n");
    fs::create_directories(tmp.file("elsewhere"));
    write_file(tmp.file("elsewhere/notes.txt"), "elsewhere\n");
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Each change runs after both files are queued and before either is printed. The first three
    // replace or remove the report; the last moves the folder of the notes file away and puts a
    // link in its place.
    const std::vector<Case> cases = {
        {"deleted", [&] { fs::remove(tmp.file("files/report.txt")); }},
        {"replaced by a link to a file outside the drive",
         [&] {
             fs::create_symlink(tmp.file("secret.txt"), tmp.file("files/swap"));
             fs::rename(tmp.file("files/swap"), tmp.file("files/report.txt"));
         }},
        {"replaced by another file",
         [&] {
             write_file(tmp.file("files/swap"), "another\n");
             fs::rename(tmp.file("files/swap"), tmp.file("files/report.txt"));
         }},
        {"its folder replaced by a link to one outside",
         [&] {
             fs::rename(tmp.file("files/sub"), tmp.file("sub-was"));
             fs::create_directory_symlink(tmp.file("elsewhere"), tmp.file("files/sub"));
         }},
    };
    for (const Case& c : cases) {
        // Each case leaves the tree altered, so it is built again from nothing. Removing the
        // printed folder also lets the output numbers start at 0001 again, which the names below
        // count on.
        fs::remove_all(tmp.file("files"));
        fs::remove_all(tmp.file("sub-was"));
        fs::remove_all(tmp.file("printed"));
        fs::create_directories(tmp.file("files/sub"));
        write_file(tmp.file("files/report.txt"), "quarterly\n");
        write_file(tmp.file("files/sub/notes.txt"), "notes\n");
        // The folder behind the drive was deleted and made anew, so it has to be mounted again.
        dos::mount_host_folder(*m, 'D', tmp.file("files"));
        spooler->folder.reset(); // opened afresh by the next submit
        ASSERT_EQ(enqueue("D:\\REPORT.TXT"), 0) << c.what;
        ASSERT_EQ(enqueue("D:\\SUB\\NOTES.TXT"), 0) << c.what;
        c.change();
        // One idle call prints one file, and two are queued.
        dos_idle(*m);
        dos_idle(*m);
        EXPECT_EQ(read_file(tmp.file("printed/0001-REPORT.TXT")), "quarterly\n") << c.what;
        EXPECT_EQ(read_file(tmp.file("printed/0001-NOTES.TXT")), "notes\n") << c.what;
        EXPECT_EQ(spooler->errors, 0) << c.what;
    }
}

// A print folder that is not private is refused at the submit: the spooler says so, the file
// is not queued, and nothing is written anywhere.
TEST_F(Spooler, AFolderThatIsNotPrivateIsRefused) {
    // Collects the spooler's messages so that each round can check for exactly one.
    std::vector<std::string> said;
    spooler->say = [&](const std::string& message) { said.push_back(message); };
    fs::create_directories(tmp.file("mine"));
    // The mode is set explicitly because the one a new folder gets depends on the umask. This
    // folder serves as the target of the link case and later as the folder that is accepted.
    fs::permissions(tmp.file("mine"), fs::perms::owner_all);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"readable by all",
         [](const std::string& path) {
             fs::create_directory(path);
             fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
         },
         "its mode is 0755, not 0700"},
        {"writable by all",
         [](const std::string& path) {
             fs::create_directory(path);
             fs::permissions(path, fs::perms::all);
         },
         "its mode is 0777, not 0700"},
        {"a link to a private folder",
         [&](const std::string& path) { fs::create_directory_symlink(tmp.file("mine"), path); },
         "it is a symbolic link"},
        {"a file", [](const std::string& path) { write_file(path, "x"); }, "it is not a folder"},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each round gets a path of its own, so nothing left by an earlier case can affect it.
        const std::string folder = tmp.file("print" + std::to_string(++round));
        c.make(folder);
        spooler->settings.folder = folder;
        // The spooler keeps the folder it has opened; without this reset the new setting would not
        // be looked at.
        spooler->folder.reset();
        // Messages from the round before would break the count of one below.
        said.clear();
        EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 1) << c.what;
        EXPECT_TRUE(queue().empty()) << c.what;
        // An ASSERT, because the next check reads the first element.
        ASSERT_EQ(said.size(), 1u) << c.what;
        EXPECT_EQ(said[0], "print spooler: the print folder " + folder + " is refused: " + c.why +
                               "; the file is not queued");
        // Gives the spooler a chance to print, so that the empty folder below means something.
        dos_idle(*m);
        // symlink_status does not follow links, so the link case is left out here; its target is
        // checked after the loop.
        if (fs::is_directory(fs::symlink_status(folder))) {
            EXPECT_TRUE(fs::is_empty(folder)) << c.what;
        }
    }
    EXPECT_TRUE(fs::is_empty(tmp.file("mine")));
    // A private one is taken; a missing one is made private.
    spooler->settings.folder = tmp.file("mine");
    spooler->folder.reset();
    EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 0);
    spooler->settings.folder = tmp.file("new");
    spooler->folder.reset();
    EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 0);
    // The spooler itself created this folder, so the mode seen here is the one it chose.
    EXPECT_EQ(fs::status(tmp.file("new")).permissions(), fs::perms::owner_all);
}

// As an attacker would: another user makes the default print folder first (mode 777, in a
// shared temporary folder), holding links where the spooler once put its scratch copies and
// its jobs. The spooler refuses it, and the files the links point at stay as they were.
TEST(SpoolerFolder, AFolderPlantedByAnotherUserIsRefused) {
    // The test needs a second user to act as, and skips where none can be had.
    const std::optional<testsupport::OtherUser> other = testsupport::other_user();
    if (!other) {
        GTEST_SKIP() << testsupport::why_no_other_user();
    }
    // Mode 0711 lets the other user pass through this folder to the shared one without listing it.
    testsupport::TempDir tmp;
    ::chmod(tmp.path().c_str(), 0711);
    const std::string shared = tmp.file("tmp");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777); // as /tmp
    fs::create_directories(tmp.file("files"));
    write_file(tmp.file("files/a.txt"), "printed text\n");
    write_file(tmp.file("victim.conf"), "root's settings\n");
    ::chmod(tmp.file("victim.conf").c_str(), 0600);

    dos::PrintSettings settings;
    {
        // TMPDIR is changed only while the settings are worked out; the default print folder they
        // name then lies under the shared folder.
        const testsupport::ScopedEnv tmpdir("TMPDIR", shared);
        settings = dos::print_settings_from({{"KIROS_PRINT", "1"}});
    }
    const std::string planted = settings.folder;
    // Confirms that the default folder really is placed there, since otherwise the other user
    // would prepare a folder in the wrong place.
    ASSERT_EQ(fs::path(planted).parent_path(), fs::path(shared));
    const std::string pid = std::to_string(::getpid());
    const std::string victim = tmp.file("victim.conf");
    ASSERT_EQ(testsupport::as_user(*other,
                                   [&] {
                                       // The umask may take bits away from the mode given to
                                       // mkdir, so chmod sets it again. The return values 1 and 2
                                       // tell which step failed, and 0 means the folder and both
                                       // links are in place.
                                       if (::mkdir(planted.c_str(), 0777) != 0 ||
                                           ::chmod(planted.c_str(), 0777) != 0) {
                                           return 1;
                                       }
                                       for (const std::string& name : std::vector<std::string>{
                                                ".printing-" + pid + "-A.TXT", "0001-A.TXT"}) {
                                           const std::string link = planted + "/" + name;
                                           if (::symlink(victim.c_str(), link.c_str()) != 0) {
                                               return 2;
                                           }
                                       }
                                       return 0;
                                   }),
              0);
    // Both ways of printing are tried, to the folder and by a command, since the refusal has to
    // come before either.
    for (const bool by_command : {false, true}) {
        dos::Machine m;
        dos::install_dos(m);
        dos::mount_host_folder(m, 'D', tmp.file("files"));
        dos::PrintSettings s = settings;
        if (by_command) {
            // If the command did run, it would leave a copy named a.txt in the temporary folder,
            // which the last check looks for.
            s.command = {"cp", "-t", tmp.path()};
        }
        const auto spooler = dos::install_print_spooler(m, s);
        std::vector<std::string> said;
        spooler->say = [&](const std::string& message) { said.push_back(message); };
        const dos::FarBlock name(m, "D:\\A.TXT");
        EXPECT_EQ(printexe_enqueue(m, name.ptr()), 1);
        dos_idle(m);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], "print spooler: the print folder " + planted +
                               " is refused: it belongs to another user (uid " +
                               std::to_string(other->uid) + "); the file is not queued");
    }
    // Content and mode are both checked, because writing through a link and changing the mode
    // through it would be separate damage.
    EXPECT_EQ(read_file(victim), "root's settings\n");
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The folder must still hold just the two links, with no job or scratch file added.
    EXPECT_EQ(testsupport::files_in(planted),
              (std::set<std::string>{".printing-" + pid + "-A.TXT", "0001-A.TXT"}));
    EXPECT_FALSE(fs::exists(tmp.file("a.txt"))); // the command never ran
}

// KIROS_PRINT_DIR naming another user's folder, private to that user or open to all.
TEST(SpoolerFolder, AnotherUsersPrintDirIsRefused) {
    const std::optional<testsupport::OtherUser> other = testsupport::other_user();
    if (!other) {
        GTEST_SKIP() << testsupport::why_no_other_user();
    }
    testsupport::TempDir tmp;
    fs::create_directories(tmp.file("files"));
    write_file(tmp.file("files/a.txt"), "text\n");
    for (const mode_t mode : {0700, 0777}) {
        // The mode goes into the name in decimal: 0700 gives theirs448 and 0777 gives theirs511.
        const std::string folder = tmp.file("theirs" + std::to_string(mode));
        fs::create_directory(folder);
        // The folder is made by the test and then handed over, so ownership is what differs from a
        // private folder of one's own, even with mode 0700.
        ASSERT_EQ(::chown(folder.c_str(), other->uid, other->gid), 0);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        dos::Machine m;
        dos::install_dos(m);
        dos::mount_host_folder(m, 'D', tmp.file("files"));
        const auto spooler =
            dos::install_print_spooler(m, dos::print_settings_from({{"KIROS_PRINT_DIR", folder}}));
        std::string said;
        spooler->say = [&](const std::string& message) { said = message; };
        const dos::FarBlock name(m, "D:\\A.TXT");
        EXPECT_EQ(printexe_enqueue(m, name.ptr()), 1) << mode;
        EXPECT_NE(said.find("it belongs to another user"), std::string::npos) << said;
        dos_idle(m);
        EXPECT_TRUE(fs::is_empty(folder)) << mode;
    }
}

// Two names exchanged over and over while files are submitted and printed, a file inside the
// drive and a link to one outside it: every job prints the inside file, or is refused.
TEST(SpoolerRace, ExchangedNamesNeverPrintAFileOutsideTheDrive) {
    testsupport::TempDir tmp;
    fs::create_directories(tmp.file("files"));
    fs::create_directories(tmp.file("outside"));
    write_file(tmp.file("files/a.txt"), "inside\n");
    // The outside file has 777 bytes and the inside one 7, so the two differ in size as well as
    // content.
    write_file(tmp.file("outside/secret"), std::string(777, 's'));
    fs::create_symlink(tmp.file("outside/secret"), tmp.file("files/b.lnk"));
    dos::Machine m;
    dos::install_dos(m);
    dos::mount_host_folder(m, 'D', tmp.file("files"));
    dos::PrintSettings settings;
    settings.folder = tmp.file("printed");
    const auto spooler = dos::install_print_spooler(m, settings);
    // The drive names the folder before the names change: A.TXT is the file inside. (Named
    // while a.txt was the link to a file outside, which no listing shows, A.TXT would name
    // nothing in this mount, and no round could submit it.)
    const dos::FarBlock first(m, "D:\\A.TXT");
    // The 7 bytes of \"inside\\n\" show that the name leads to the inside file. This check stands
    // before the thread starts, because leaving the test with a thread not yet joined would end
    // the whole process.
    ASSERT_EQ(filesize(m, first.ptr()), 7);

    // Both counters are shared between the two threads, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<unsigned> exchanges{0};
    const std::string a = tmp.file("files/a.txt");
    const std::string b = tmp.file("files/b.lnk");
    std::thread exchanger([&] {
        while (!stop) {
            // The exchange is one atomic step, so a.txt exists at every moment, either as the
            // inside file or as the link.
            renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
            ++exchanges;
        }
    });
    // The names change during each submit and again between it and its print.
    const auto some_exchanges = [&] {
        const unsigned from = exchanges;
        // Waits for three more exchanges after the call began. The unsigned difference stays right
        // even if the counter wraps round.
        while (exchanges - from < 3) {
            std::this_thread::yield();
        }
    };
    int queued = 0;
    constexpr int rounds = 400;
    for (int round = 0; round < rounds; ++round) {
        some_exchanges();
        const dos::FarBlock name(m, "D:\\A.TXT");
        // A submit may be refused when the name is the link at that moment; such a round queues
        // nothing and so prints nothing.
        if (printexe_enqueue(m, name.ptr()) == 0) {
            ++queued;
            some_exchanges();
            // One idle call for each accepted file keeps the queue empty between rounds.
            dos_idle(m);
        }
    }
    stop = true;
    // The thread is joined before the results are read, and must be before it goes out of scope.
    exchanger.join();
    int printed = 0;
    for (const auto& e : fs::directory_iterator(tmp.file("printed"))) {
        EXPECT_EQ(read_file(e.path().string()), "inside\n") << e.path();
        ++printed;
    }
    // Each accepted job gave exactly one output file, so none was lost or overwritten.
    EXPECT_EQ(printed, queued);
    // Had every round been refused, the checks above would pass without having tested anything.
    EXPECT_GT(queued, 0);
    EXPECT_EQ(spooler->errors, 0);
}

} // namespace
