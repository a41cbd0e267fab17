// The library's dfind, dnext and filesize on a real drive of the machine, and filesize_of on host
// paths of every kind (lib/dosrt.h, lib/dosfn.h).
#include "lib/dosfn.h"
#include "lib/dosrt.h"

#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/far_heap.h"
#include "dos/interrupts.h"
#include "dos/memory.h"

#include "tests/support/deep_dir.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::write_file;

struct FilesizeTest : ::testing::Test {
    testsupport::TempDir tmp;
    dos::Machine m;
    FilesizeTest() {
        dos::install_dos(m);
        dos::mount_host_folder(m, 'D', tmp.path());
    }
    int32_t size_at(const std::string& dos_path) {
        const dos::FarBlock name(m, dos_path);
        return filesize(m, name.ptr());
    }
};

TEST_F(FilesizeTest, SizeOfFilesAndZeroForEverythingElse) {
    write_file(tmp.file("full.dic"), std::string(4321, 'a'));
    write_file(tmp.file("empty.dic"), "");
    write_file(tmp.file(".profile.dic"), "abc");
    std::filesystem::create_directory(tmp.file("dir.dic"));
    struct Case {
        const char* name;
        int32_t size;
    };
    for (const Case c :
         {Case{"D:\\FULL.DIC", 4321}, Case{"D:full.dic", 4321}, Case{"D:\\EMPTY.DIC", 0},
          Case{"D:\\MISSING.DIC", 0}, Case{"D:\\DIR.DIC", 0}, Case{"D:\\PROFIL~1.DIC", 3},
          Case{"D:\\.profile.dic", 3}, Case{"D:\\F*.*", 4321}, Case{"D:\\NODIR\\FULL.DIC", 0}}) {
        EXPECT_EQ(size_at(c.name), c.size) << c.name;
    }
}

TEST_F(FilesizeTest, HostPathsThroughDriveC) {
    std::filesystem::create_directory(tmp.file("out"));
    write_file(tmp.file("out/wubi86.dic"), std::string(99, 'w'));
    EXPECT_EQ(filesize_of(m, tmp.file("out/wubi86.dic")), 99);
    const std::string relative =
        std::filesystem::relative(tmp.file("out/wubi86.dic")).generic_string();
    EXPECT_EQ(filesize_of(m, relative), 99);
}

// A host file is looked up under its path of short names: the size is that file's whatever
// its name holds, and never the size of a file that the name read as DOS text would reach.
TEST_F(FilesizeTest, HostNamesOfAnyKindGiveTheirOwnFile) {
    std::filesystem::create_directories(tmp.file("back"));
    std::filesystem::create_directories(tmp.file("sub dir"));
    std::filesystem::create_directories(tmp.file("deep/inner"));
    write_file(tmp.file("back/slash.dic"),
               std::string(1234, 'd'));                      // what 'back\slash.dic' would be
    write_file(tmp.file("drive.dic"), std::string(77, 'd')); // 'c:drive.dic'
    write_file(tmp.file("x1.dic"), std::string(78, 'd'));    // 'x?.dic'
    write_file(tmp.file("a1.dic"), std::string(79, 'd'));    // 'a*.dic'
    write_file(tmp.file("f.dic"), std::string(80, 'd'));     // 'hop/../f.dic' read as text
    std::filesystem::create_directory_symlink("deep/inner", tmp.file("hop"));
    struct Case {
        const char* written; // the host name the file was written under
        const char* named;   // how it is named
        size_t bytes;
    };
    for (const Case c :
         {Case{"back\\slash.dic", "back\\slash.dic", 5}, Case{"c:drive.dic", "c:drive.dic", 6},
          Case{"x?.dic", "x?.dic", 7}, Case{"a*.dic", "a*.dic", 8},
          Case{"with blanks.dic", "with blanks.dic", 9},
          Case{"gr\xC3\xB6\xC3\x9F"
               "e.dic",
               "gr\xC3\xB6\xC3\x9F"
               "e.dic",
               10},
          Case{".out.dic", ".out.dic", 11}, Case{"sub dir/name.dic", "sub dir/name.dic", 12},
          Case{"a.b.c.dic", "a.b.c.dic", 13},
          Case{"LongName.dictionary", "LongName.dictionary", 14},
          Case{"semi;colon+plus=.dic", "./semi;colon+plus=.dic", 15},
          Case{"deep/f.dic", "hop/../f.dic", 16},
          Case{"deep/inner/g.dic", "deep/../hop/g.dic", 17}}) {
        write_file(tmp.file(c.written), std::string(c.bytes, 'w'));
        EXPECT_EQ(filesize_of(m, tmp.file(c.named)), static_cast<int32_t>(c.bytes)) << c.named;
        const std::string relative =
            std::filesystem::relative(tmp.path()).generic_string() + "/" + c.named;
        EXPECT_EQ(filesize_of(m, relative), static_cast<int32_t>(c.bytes)) << relative;
    }
    for (const std::string& missing :
         std::vector<std::string>{tmp.file("none.dic"), tmp.file("deep"), tmp.file("."),
                                  tmp.file("none/x.dic"), tmp.file("f.dic/x"), std::string()}) {
        EXPECT_EQ(filesize_of(m, missing), 0) << missing;
    }
}

// C:'s current directory named by host names, one of which a listed folder shows as another
// folder's DOS name: the file is named from the root instead.
TEST_F(FilesizeTest, CurrentDirectorySpeltLikeAnotherFoldersName) {
    std::filesystem::create_directory(tmp.file("work"));
    write_file(tmp.file("work/f.dic"), std::string(5, 'l'));
    const dos::FarBlock all(m, "C:" + tmp.file("*.*"));
    const dos::FarBlock info(m, sizeof(FILEINFO));
    ASSERT_EQ(dfind(m, info.ptr(), all.ptr(), 0x10), 0); // "work" is shown as WORK now
    std::filesystem::create_directory(tmp.file("WORK"));
    write_file(tmp.file("WORK/f.dic"), std::string(6, 'u'));
    std::vector<std::string> parts;
    for (const auto& part : std::filesystem::path(tmp.file("WORK"))) {
        if (part != "/") {
            parts.push_back(part.string());
        }
    }
    dos::set_current_dir(m, 'C', parts);
    EXPECT_EQ(filesize_of(m, tmp.file("WORK/f.dic")), 6);
    EXPECT_EQ(filesize_of(m, tmp.file("work/f.dic")), 5);
}

// Folders deeper than the host's limit for a path text: named from the root, or as the
// current folder of a program that names its file relatively.
TEST_F(FilesizeTest, FilesBelowAPathLongerThanTheHostLimit) {
    const testsupport::DeepDir deep(tmp.path(), 5000);
    deep.write_file("out.dic", std::string(321, 'o'));
    const std::string absolute = tmp.path() + "/" + deep.relative() + "/out.dic";
    ASSERT_GT(absolute.size(), 5000u);
    EXPECT_EQ(filesize_of(m, absolute), 321);

    const std::string before = std::filesystem::current_path().string();
    deep.enter();
    dos::Machine here; // booted in the deep folder: C:'s current directory is that folder
    dos::install_dos(here);
    EXPECT_EQ(filesize_of(here, "out.dic"), 321);
    EXPECT_EQ(filesize_of(here, "./out.dic"), 321);
    EXPECT_EQ(filesize_of(here, "missing.dic"), 0);
    std::filesystem::current_path(before);
}

TEST_F(FilesizeTest, DfindAndDnextEnumerateAndKeepTheCallersDta) {
    for (const char* name : {"c.dic", "a.dic", "b.dic", "x.txt"}) {
        write_file(tmp.file(name), name);
    }
    const dos::FarBlock own_dta(m, 128);
    dos::Regs set;
    set.ax = 0x1A00;
    set.ds = own_dta.ptr().seg;
    set.dx = own_dta.ptr().off;
    dos::interrupt(m, 0x21, set);

    const dos::FarBlock info(m, sizeof(FILEINFO));
    const dos::FarBlock pattern(m, "D:\\*.DIC");
    std::vector<std::string> names;
    for (int16_t r = dfind(m, info.ptr(), pattern.ptr(), 0); r == 0; r = dnext(m, info.ptr())) {
        const FILEINFO fi = read_fileinfo(m, info.ptr());
        names.emplace_back(fi.name);
        EXPECT_EQ(fi.size, 5);
        EXPECT_EQ(fi.attr, 0x20);
        EXPECT_EQ(m.dta, own_dta.ptr());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.DIC", "B.DIC", "C.DIC"}));
    EXPECT_EQ(m.rtl_error, 18);
    EXPECT_EQ(dnext(m, info.ptr()), -1);
    EXPECT_EQ(m.dta, own_dta.ptr());
    EXPECT_EQ(dos::read32(m, own_dta.ptr()), 0u);
}

// A race: two names exchanged over and over, a link to a file inside the drive
// and a link to a file outside it. Each look at A.TXT takes every fact from what it opened, so
// filesize gives the inside file's size or 0, never the outside file's.
TEST_F(FilesizeTest, ExchangedLinksNeverGiveTheSizeOfAFileOutside) {
    testsupport::TempDir outside;
    write_file(outside.file("secret"), std::string(777, 's'));
    write_file(tmp.file("in.txt"), std::string(12, 'i'));
    std::filesystem::create_symlink("in.txt", tmp.file("a.txt"));
    std::filesystem::create_symlink(outside.file("secret"), tmp.file("b.lnk"));
    std::filesystem::create_directories(tmp.file("sub"));
    write_file(tmp.file("sub/inner.txt"), std::string(5, 'n'));
    std::filesystem::create_directory_symlink(outside.path(), tmp.file("out.lnk"));

    std::atomic<bool> stop{false};
    std::atomic<unsigned> exchanges{0};
    std::thread exchanger([&] {
        const std::string pairs[2][2] = {{tmp.file("a.txt"), tmp.file("b.lnk")},
                                         {tmp.file("sub"), tmp.file("out.lnk")}};
        for (unsigned i = 0; !stop; ++i) {
            const auto& pair = pairs[i % 2];
            renameat2(AT_FDCWD, pair[0].c_str(), AT_FDCWD, pair[1].c_str(), RENAME_EXCHANGE);
            ++exchanges;
        }
    });
    while (exchanges < 100) {
        std::this_thread::yield(); // the names are changing before the first look
    }
    std::set<int32_t> sizes;
    std::set<std::string> listed;
    const dos::FarBlock info(m, sizeof(FILEINFO));
    const dos::FarBlock all(m, "D:\\SUB\\*.*");
    for (int round = 0; round < 3000; ++round) {
        sizes.insert(size_at("D:\\A.TXT"));
        sizes.insert(size_at("D:\\SUB\\SECRET"));
        for (int16_t r = dfind(m, info.ptr(), all.ptr(), 0); r == 0; r = dnext(m, info.ptr())) {
            listed.insert(read_fileinfo(m, info.ptr()).name);
        }
        dos::mount_host_folder(m, 'D', tmp.path()); // and with nothing named yet
    }
    stop = true;
    exchanger.join();
    EXPECT_EQ(sizes.count(777), 0u);
    const std::set<int32_t> allowed{0, 12}; // the inside file's, or none
    EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), sizes.begin(), sizes.end()))
        << ::testing::PrintToString(sizes);
    EXPECT_EQ(listed.count("SECRET"), 0u);
}

// A folder that may be written and searched but not read (mode 733) as an ordinary user sees
// it: a name that needs no short name is found by its exact host name, without listing the
// folder; one that needs a short name, or a pattern, finds nothing there.
TEST(FilesizeSearchOnly, ExactNamesAreFoundWithoutListingTheFolder) {
    const std::optional<testsupport::OtherUser> other = testsupport::other_user();
    if (!other) {
        GTEST_SKIP() << testsupport::why_no_other_user();
    }
    testsupport::TempDir tmp;
    ::chmod(tmp.path().c_str(), 0755);
    std::filesystem::create_directory(tmp.file("d"));
    write_file(tmp.file("d/out.dic"), std::string(265, 'o'));
    write_file(tmp.file("d/OUT2.DIC"), std::string(266, 'o'));
    write_file(tmp.file("d/LongName.dictionary"), std::string(267, 'o'));
    write_file(tmp.file("d/other.dic"), std::string(269, 'o'));
    std::filesystem::create_directory(tmp.file("d/sub"));
    write_file(tmp.file("d/sub/in.dic"), std::string(268, 'o'));
    ::chmod(tmp.file("d").c_str(), 0733);
    ::chmod(tmp.file("d/sub").c_str(), 0755);
    struct Case {
        std::string name;
        bool host; // a host path for filesize_of, else a DOS path for filesize
        int32_t size;
    };
    const std::vector<Case> cases = {
        {"D:\\d\\out.dic", false, 265},
        {"D:\\D\\OUT2.DIC", false, 266},
        {"D:\\d\\sub\\in.dic", false, 268},
        {tmp.file("d/out.dic"), true, 265},
        {tmp.file("d/OUT2.DIC"), true, 266},
        {tmp.file("d/sub/in.dic"), true, 268},
        {"D:\\d\\OTHER.DIC", false, 0}, // not its exact name, and no listing to find it in
        {"D:\\d\\OUT.DIC", false, 265}, // the DOS name out.dic was given above
        {"D:\\d\\LongName.dictionary", false, 0}, // it would need a short name
        {tmp.file("d/LongName.dictionary"), true, 0},
        {"D:\\d\\*.DIC", false, 0},
    };
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const int status = testsupport::as_user(*other, [&] {
        ::close(channel[0]);
        dos::Machine m;
        dos::install_dos(m);
        dos::mount_host_folder(m, 'D', tmp.path());
        std::string sizes;
        for (const Case& c : cases) {
            const dos::FarBlock name(m, c.name);
            sizes += std::to_string(c.host ? filesize_of(m, c.name) : filesize(m, name.ptr()));
            sizes += '\n';
        }
        // A listing there is refused as DOS refuses access.
        const dos::FarBlock info(m, sizeof(FILEINFO));
        const dos::FarBlock all(m, "D:\\d\\*.*");
        sizes += std::to_string(dfind(m, info.ptr(), all.ptr(), 0x16)) + " " +
                 std::to_string(m.rtl_error) + "\n";
        return ::write(channel[1], sizes.data(), sizes.size()) == static_cast<ssize_t>(sizes.size())
                   ? 0
                   : 1;
    });
    ::close(channel[1]);
    std::string sizes;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        sizes.append(buffer, static_cast<size_t>(n));
    }
    ::close(channel[0]);
    ASSERT_EQ(status, 0);
    std::istringstream lines(sizes);
    for (const Case& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << c.name;
        EXPECT_EQ(line, std::to_string(c.size)) << c.name;
    }
    std::string listing;
    std::getline(lines, listing);
    EXPECT_EQ(listing, "-1 5");
}

// The whole program, as an ordinary user runs it: that user's lexforge writes its dictionary
// into a folder of mode 733 and reports the size it wrote, not 0.
TEST(FilesizeSearchOnly, LexforgeReportsTheSizeItWroteIntoASearchOnlyFolder) {
    const std::optional<testsupport::OtherUser> other = testsupport::other_user();
    if (!other) {
        GTEST_SKIP() << testsupport::why_no_other_user();
    }
    testsupport::TempDir tmp;
    ::chmod(tmp.path().c_str(), 0755);
    write_file(tmp.file("phrases.src"), "ENTRY_BEGIN:\nb = \xB0\xA1\na|ab = \xC0\xC1\xB0\xA2\n");
    ::chmod(tmp.file("phrases.src").c_str(), 0644);
    std::filesystem::create_directory(tmp.file("d"));
    ::chmod(tmp.file("d").c_str(), 0733);
    testsupport::RunOptions options = testsupport::in_folder(tmp.path());
    options.user = other;
    for (const std::string& output : {std::string("d/out.dic"), tmp.file("d/OUT.DIC")}) {
        const testsupport::RunResult r =
            testsupport::run_program("lexforge", {"phrases.src", output}, options);
        EXPECT_EQ(r.status, 1) << r.err;
        const std::string written = output.front() == '/' ? output : tmp.file(output);
        ASSERT_TRUE(std::filesystem::exists(written)) << output << "\n" << r.err;
        const uintmax_t size = std::filesystem::file_size(written);
        EXPECT_GT(size, 0u);
        EXPECT_NE(r.out.find("Actual size of file " + output + ": " + std::to_string(size) + ".\n"),
                  std::string::npos)
            << r.out;
    }
}

} // namespace
