// dfind, dnext and filesize on a real drive of the machine.
#include "dosfn.h"
#include "dosrt.h"

#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/far_heap.h"
#include "dos/interrupts.h"
#include "dos/memory.h"

#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::write_file;

// Asks for file sizes and runs searches on a machine with only DOS installed and a temporary host
// folder mounted as drive D. The tests create files on the host side and look at them through
// filesize_of, dfind and dnext, so the mapping of names is tested along with the sizes.
struct FilesizeTest : ::testing::Test {
    // Declared before the machine, so it is destroyed after it: the folder outlives the drive
    // mounted on it.
    testsupport::TempDir tmp;
    dos::Machine m;
    FilesizeTest() {
        dos::install_dos(m);
        dos::mount_host_folder(m, 'D', tmp.path());
    }
};

TEST_F(FilesizeTest, SizeOfFilesAndZeroForEverythingElse) {
    write_file(tmp.file("full.dic"), std::string(4321, 'a'));
    write_file(tmp.file("empty.dic"), "");
    write_file(tmp.file(".hidden.dic"), "abc");
    std::filesystem::create_directory(tmp.file("dir.dic"));
    struct Case {
        const char* name;
        int32_t size;
    };
    // The wildcard D:\F*.* gives 4321 because full.dic is the only name here that starts with F.
    for (const Case c :
         {Case{"D:\\FULL.DIC", 4321}, Case{"D:full.dic", 4321}, Case{"D:\\EMPTY.DIC", 0},
          Case{"D:\\MISSING.DIC", 0}, Case{"D:\\DIR.DIC", 0}, Case{"D:\\HIDDEN~1.DIC", 0},
          Case{"D:\\.hidden.dic", 0}, Case{"D:\\F*.*", 4321}, Case{"D:\\NODIR\\FULL.DIC", 0}}) {
        EXPECT_EQ(filesize_of(m, c.name), c.size) << c.name;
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

TEST_F(FilesizeTest, DfindAndDnextEnumerateAndKeepTheCallersDta) {
    for (const char* name : {"c.dic", "a.dic", "b.dic", "x.txt"}) {
        write_file(tmp.file(name), name);
    }
    const dos::FarBlock own_dta(m, 128);
    dos::Regs set;
    // Function 1Ah of interrupt 21h sets the disk transfer address to DS:DX.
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
        // Each file holds its own name as content, and "a.dic" is 5 bytes long.
        EXPECT_EQ(fi.size, 5);
        EXPECT_EQ(fi.attr, 0x20);
        EXPECT_EQ(m.dta, own_dta.ptr());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.DIC", "B.DIC", "C.DIC"}));
    // DOS error 18 means no more files.
    EXPECT_EQ(m.rtl_error, 18);
    EXPECT_EQ(dnext(m, info.ptr()), -1);
    EXPECT_EQ(m.dta, own_dta.ptr());
    // The caller's block still starts with zeros, so the search did not put its results there.
    EXPECT_EQ(dos::read32(m, own_dta.ptr()), 0u);
}

} // namespace
