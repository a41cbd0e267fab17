// Deleting files by name and by pattern (lib/dosfn.h), and listing names with getfnl
// (lib/dosrt.h), over a temporary folder mounted as drive D:.
#include "lib/dosfn.h"
#include "lib/dosrt.h"
#include "lib/dosrt_internal.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/far_heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Files : ::testing::Test {
    testsupport::TempDir tmp;
    dos::Machine m;

    Files() {
        dos::install_dos(m);
        dos::mount_host_folder(m, 'D', tmp.path());
    }

    void make(const std::string& host_name) { testsupport::write_file(tmp.file(host_name), "x"); }
    void make_read_only(const std::string& host_name) {
        make(host_name);
        ::chmod(tmp.file(host_name).c_str(), 0444);
    }
    bool exists(const std::string& host_name) const { return fs::exists(tmp.file(host_name)); }

    int16_t del(const std::string& dos_path) {
        const dos::FarBlock name(m, dos_path);
        return dos_delete(m, name.ptr());
    }
    void del_all(const std::string& dos_path) {
        const dos::FarBlock name(m, dos_path);
        EXPECT_EQ(dos_delete_all(m, name.ptr()), 0);
    }
    // getfnl's list, one string per name, and its count.
    std::vector<std::string> list(const std::string& spec, int16_t size, int16_t attrb,
                                  int16_t& count) {
        const dos::FarBlock name(m, spec);
        std::vector<char> out(static_cast<size_t>(size) + 8, '#');
        count = getfnl(m, name.ptr(), out.data(), size, attrb);
        EXPECT_EQ(out[static_cast<size_t>(size)], '#') << "written past the buffer";
        std::vector<const char*> ptrs(64);
        const int16_t n = strbpl(ptrs.data(), 63, out.data());
        std::vector<std::string> names;
        for (int16_t i = 0; i < n; ++i) {
            names.push_back(ptrs[static_cast<size_t>(i)]);
        }
        return names;
    }
};

TEST_F(Files, DosDeleteGivesDosErrorCodes) {
    make("gone.txt");
    make_read_only("keep.txt");
    fs::create_directory(tmp.file("dir"));
    EXPECT_EQ(del("D:\\GONE.TXT"), 0);
    EXPECT_FALSE(exists("gone.txt"));
    EXPECT_EQ(del("D:\\GONE.TXT"), dos::error_file_not_found);
    EXPECT_EQ(del("D:\\NODIR\\X.TXT"), dos::error_path_not_found);
    EXPECT_EQ(del("D:\\KEEP.TXT"), dos::error_access_denied);
    EXPECT_TRUE(exists("keep.txt"));
    EXPECT_EQ(del("D:\\DIR"), dos::error_access_denied);
    EXPECT_TRUE(exists("dir"));
    EXPECT_EQ(del("D:\\*.TXT"), dos::error_file_not_found); // no wildcards in 41h
    EXPECT_EQ(del("Q:\\X.TXT"), dos::error_path_not_found); // no such drive
}

TEST_F(Files, DosDeleteReachesLongHostNamesByAlias) {
    make("Quarterly Report.txt");
    EXPECT_EQ(del("D:\\QUARTE~1.TXT"), 0);
    EXPECT_FALSE(exists("Quarterly Report.txt"));
}

TEST_F(Files, CriticalErrorOnDeleteIsRetriedByTheInstalledHandler) {
    make("a.txt");
    onerror(m, 1);
    dos::drive_at(m, 3)->faults_armed = 1;
    EXPECT_EQ(del("D:\\A.TXT"), 0);
    EXPECT_FALSE(exists("a.txt"));
    make("b.txt");
    dos::drive_at(m, 3)->faults_armed = 5;
    dos::drive_at(m, 3)->fault_error = dos::error_write_protected;
    EXPECT_EQ(del("D:\\B.TXT"), dos::error_fail_on_int24);
    EXPECT_TRUE(exists("b.txt"));
    // The retry before succeeded moments ago, so this error is failed at once.
    EXPECT_EQ(dos::drive_at(m, 3)->faults_armed, 4u);
    onerror(m, 0);
}

TEST_F(Files, DeleteAllSkipsReadOnlyAndDirectoriesAndKeepsTheDta) {
    make("a.tmp");
    make("B.TMP");
    make("Long Host Name.tmp");
    make("keep.txt");
    make_read_only("ro.tmp");
    make(".dotted.tmp"); // a name like any other
    fs::create_directory(tmp.file("sub.tmp"));
    const dos::FarBlock own_dta(m, 128);
    l_setdta(m, own_dta.ptr());

    del_all("D:\\*.TMP");
    EXPECT_FALSE(exists("a.tmp"));
    EXPECT_FALSE(exists("B.TMP"));
    EXPECT_FALSE(exists("Long Host Name.tmp"));
    EXPECT_TRUE(exists("keep.txt"));
    EXPECT_TRUE(exists("ro.tmp"));
    EXPECT_FALSE(exists(".dotted.tmp"));
    EXPECT_TRUE(exists("sub.tmp"));
    EXPECT_EQ(l_getdta(m), own_dta.ptr());

    del_all("D:\\*.NONE"); // nothing matches: nothing happens
    EXPECT_EQ(l_getdta(m), own_dta.ptr());
}

// Each name found is deleted as it comes: the files deleted are exactly those found, although
// every deletion changes the folder the search walks.
TEST_F(Files, DeleteAllDeletesExactlyTheFilesItFound) {
    std::set<std::string> left;
    for (int i = 1; i <= 12; ++i) {
        const std::string name =
            std::string("LongFile") + (i < 10 ? "0" : "") + std::to_string(i) + ".txt";
        make(name);
        left.insert(name);
    }
    del_all("D:\\???????1.TXT"); // LONGFI~1.TXT and LONGF~11.TXT
    left.erase("LongFile01.txt");
    left.erase("LongFile11.txt");
    EXPECT_EQ(testsupport::files_in(tmp.path()), left);

    fs::create_directory(tmp.file("sub"));
    make("sub/LongFileName.txt");
    make("sub/LongFileOther.txt");
    del_all("D:\\SUB\\*.TXT");
    EXPECT_TRUE(fs::is_empty(tmp.file("sub")));
}

// A walk of every folder that sizes each file it finds between the find-next calls of both
// searches, and deletes a file of a folder it has not reached yet halfway through.
TEST_F(Files, WalkOfAThousandFoldersSizesEveryFile) {
    constexpr int folders = 1000;
    const auto folder = [](int i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%04d", i);
        return std::string(name);
    };
    std::map<std::string, int32_t> expected;
    for (int i = 0; i < folders; ++i) {
        fs::create_directory(tmp.file(folder(i)));
        testsupport::write_file(tmp.file(folder(i) + "/a.txt"), std::string(i % 50 + 1, 'a'));
        testsupport::write_file(tmp.file(folder(i) + "/b.txt"), std::string(i % 50 + 100, 'b'));
        expected[folder(i) + "\\A.TXT"] = i % 50 + 1;
        expected[folder(i) + "\\B.TXT"] = i % 50 + 100;
    }
    expected.erase(folder(700) + "\\A.TXT");

    const dos::FarBlock outer(m, sizeof(FILEINFO));
    const dos::FarBlock inner(m, sizeof(FILEINFO));
    const dos::FarBlock top(m, "D:\\*.*");
    std::map<std::string, int32_t> sized;
    int walked = 0;
    for (int16_t r = dfind(m, outer.ptr(), top.ptr(), 0x10); r == 0; r = dnext(m, outer.ptr())) {
        const FILEINFO dir = read_fileinfo(m, outer.ptr());
        ASSERT_EQ(dir.attr, 0x10) << dir.name;
        if (++walked == folders / 2) {
            const dos::FarBlock gone(m, "D:\\" + folder(700) + "\\A.TXT");
            ASSERT_EQ(dos_delete(m, gone.ptr()), 0);
        }
        const std::string here = std::string("D:\\") + dir.name + "\\";
        const dos::FarBlock files(m, here + "*.*");
        for (int16_t f = dfind(m, inner.ptr(), files.ptr(), 0); f == 0; f = dnext(m, inner.ptr())) {
            const FILEINFO file = read_fileinfo(m, inner.ptr());
            const dos::FarBlock path(m, here + file.name);
            const int32_t size = filesize(m, path.ptr());
            EXPECT_EQ(size, file.size) << here << file.name;
            EXPECT_TRUE(sized.emplace(std::string(dir.name) + "\\" + file.name, size).second);
        }
    }
    EXPECT_EQ(walked, folders);
    EXPECT_EQ(sized, expected);
}

TEST_F(Files, DeleteAllDeletesInTheDirectoryItSearched) {
    fs::create_directory(tmp.file("sub"));
    for (const char* name : {"sub/one.txt", "sub/two.txt", "one.txt", "two.txt"}) {
        make(name);
    }
    del_all("D:\\SUB\\ONE.*");
    EXPECT_FALSE(exists("sub/one.txt"));
    EXPECT_TRUE(exists("one.txt"));
    // Slashes separate like backslashes: the match in SUB must not cost the root its TWO.TXT.
    del_all("D:/SUB/TWO.TXT");
    EXPECT_FALSE(exists("sub/two.txt"));
    EXPECT_TRUE(exists("two.txt"));
}

TEST_F(Files, DeleteAllWithADriveAndNoBackslashDeletesOnThatDrive) {
    fs::create_directory(tmp.file("sub"));
    make("sub/x.tmp");
    make("sub/y.tmp");
    make("x.tmp");
    dos::set_current_dir(m, 'D', {"SUB"});
    del_all("D:*.TMP"); // C: stays current: the matches are D:'s, in its current directory
    EXPECT_FALSE(exists("sub/x.tmp"));
    EXPECT_FALSE(exists("sub/y.tmp"));
    EXPECT_TRUE(exists("x.tmp"));
}

TEST_F(Files, DeleteAllSkipsNamesThatWouldNotFitItsBuffer) {
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
    fs::create_directories(tmp.file(deep));
    make(deep + "/x.tmp");        // D:\...\X.TMP is 62 characters
    make(deep + "/longname.tmp"); // 69: does not fit 63
    const std::string dir = "D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\";
    ASSERT_EQ(dir.size(), 57u);
    del_all(dir + "*.TMP");
    EXPECT_FALSE(exists(deep + "/x.tmp"));
    EXPECT_TRUE(exists(deep + "/longname.tmp"));

    // A pattern that itself does not fit is not cut into another directory's.
    make(deep + "/x.tmp");
    make("x.tmp");
    del_all(dir + "????????????????.TMP");
    EXPECT_TRUE(exists(deep + "/x.tmp"));
    EXPECT_TRUE(exists("x.tmp"));
}

TEST_F(Files, GetfnlListsEveryMatchWhenThereIsRoom) {
    for (const char* name : {"a.txt", "bb.txt", "ccc.txt", "other.dat"}) {
        make(name);
    }
    fs::create_directory(tmp.file("dir.txt"));
    int16_t n = 0;
    std::vector<std::string> names = list("D:\\*.TXT", 200, 0, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"A.TXT", "BB.TXT", "CCC.TXT"}));
    names = list("D:\\*.TXT", 200, 0x10, n);
    EXPECT_EQ(n, 4); // the directory too
    names = list("D:\\*.NONE", 200, 0, n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(names.empty());
}

TEST_F(Files, GetfnlStopsBeforeTheNameThatDoesNotFit) {
    make("abcde.txt"); // ABCDE.TXT: 9 characters and a terminator
    int16_t n = 0;
    // A name enters only when, with its terminator, it ends before byte size - 2.
    EXPECT_EQ(list("D:\\*.TXT", 12, 0, n), std::vector<std::string>{"ABCDE.TXT"});
    EXPECT_EQ(n, 1);
    for (int16_t size : {11, 5, 1}) {
        EXPECT_TRUE(list("D:\\*.TXT", size, 0, n).empty()) << size;
        EXPECT_EQ(n, 0) << size;
    }
}

TEST_F(Files, GetfnlWithNoRoomWritesNothing) {
    make("a.txt");
    const dos::FarBlock name(m, "D:\\*.TXT");
    char out[1] = {'#'};
    EXPECT_EQ(getfnl(m, name.ptr(), out, 0, 0), 0);
    EXPECT_EQ(getfnl(m, name.ptr(), out, -5, 0), 0);
    EXPECT_EQ(out[0], '#');
}

TEST_F(Files, GetfnlListFillsUpToItsLimit) {
    for (const char* name : {"a1.txt", "a2.txt", "a3.txt"}) {
        make(name);
    }
    int16_t n = 0;
    // Three 7-byte entries and the end byte need 22 bytes; the rule asks for one more.
    EXPECT_EQ(list("D:\\A?.TXT", 23, 0, n).size(), 3u);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(list("D:\\A?.TXT", 22, 0, n).size(), 2u);
    EXPECT_EQ(n, 2);
}

// The library's routines that take a path, on paths whose ".." goes above the root: DOS
// refuses them (3, path not found) and none acts on the root instead.
TEST_F(Files, DotDotAboveTheRootActsOnNothing) {
    fs::create_directory(tmp.file("sub"));
    make("top.txt");
    make("sub/x.txt");
    dos::set_current_dir(m, 'D', {"sub"});
    for (const char* path : {"D:\\..\\TOP.TXT", "D:..\\..\\TOP.TXT", "D:\\SUB\\..\\..\\TOP.TXT",
                             "D:\\..\\*.*", "D:..\\..\\*.TXT", "D:\\.."}) {
        const dos::FarBlock name(m, path);
        const dos::FarBlock info(m, sizeof(FILEINFO));
        m.rtl_error = 0;
        EXPECT_EQ(dfind(m, info.ptr(), name.ptr(), 0x16), -1) << path;
        EXPECT_EQ(m.rtl_error, dos::error_path_not_found) << path;
        EXPECT_EQ(filesize(m, name.ptr()), 0) << path;
        EXPECT_EQ(del(path), dos::error_path_not_found) << path;
        del_all(path);
        int16_t count = -1;
        EXPECT_TRUE(list(path, 200, 0x16, count).empty()) << path;
        EXPECT_EQ(count, 0) << path;
    }
    EXPECT_TRUE(exists("top.txt"));
    EXPECT_TRUE(exists("sub/x.txt"));
    int16_t count = 0;
    EXPECT_EQ(list("D:..\\*.TXT", 200, 0, count), std::vector<std::string>{"TOP.TXT"});
}

// A character device's name is found in every directory, size 0, even where a host file of
// that name holds bytes; the routines that delete leave such a file alone.
TEST_F(Files, DeviceNamesAreDevicesNotFiles) {
    fs::create_directory(tmp.file("sub"));
    testsupport::write_file(tmp.file("nul.txt"), "12345");
    testsupport::write_file(tmp.file("sub/prn"), "123456");
    struct Case {
        const char* path;
        const char* device;
    };
    for (const Case c :
         {Case{"D:\\NUL.TXT", "NUL"}, Case{"D:nul.txt", "NUL"}, Case{"D:\\SUB\\PRN", "PRN"},
          Case{"D:\\SUB\\CON.DIC", "CON"}, Case{"D:\\CLOCK$", "CLOCK$"}, Case{"D:\\COM2.X", "COM2"},
          Case{"D:\\SUB\\LPT3", "LPT3"}}) {
        const dos::FarBlock name(m, c.path);
        const dos::FarBlock info(m, sizeof(FILEINFO));
        ASSERT_EQ(dfind(m, info.ptr(), name.ptr(), 0), 0) << c.path;
        const FILEINFO found = read_fileinfo(m, info.ptr());
        EXPECT_STREQ(found.name, c.device) << c.path;
        EXPECT_EQ(found.attr, 0x40) << c.path;
        EXPECT_EQ(found.size, 0) << c.path;
        EXPECT_EQ(dnext(m, info.ptr()), -1) << c.path;
        EXPECT_EQ(filesize(m, name.ptr()), 0) << c.path;
        EXPECT_EQ(del(c.path), dos::error_access_denied) << c.path;
        del_all(c.path);
    }
    EXPECT_EQ(testsupport::read_file(tmp.file("nul.txt")), "12345");
    EXPECT_EQ(testsupport::read_file(tmp.file("sub/prn")), "123456");
    const dos::FarBlock missing(m, "D:\\NODIR\\NUL");
    const dos::FarBlock info(m, sizeof(FILEINFO));
    EXPECT_EQ(dfind(m, info.ptr(), missing.ptr(), 0), -1);
    EXPECT_EQ(m.rtl_error, dos::error_path_not_found);
    const dos::FarBlock wild(m, "D:\\NUL.*");
    EXPECT_EQ(filesize(m, wild.ptr()), 5); // wildcards find the host file
}

} // namespace
