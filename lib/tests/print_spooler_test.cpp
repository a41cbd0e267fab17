// The print spooler (dos/print_spooler.h): its multiplex service through the library's
// printexe_ routines (lib/dosfn.h), the queue in machine memory, background printing at the
// idle call, and its destinations.
#include "lib/dosfn.h"
#include "tests/support/run_program.h"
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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

struct Spooler : ::testing::Test {
    testsupport::TempDir tmp; // outlives the machine, which prints what is left when it goes
    std::unique_ptr<dos::Machine> m = std::make_unique<dos::Machine>();
    std::shared_ptr<dos::PrintSpooler> spooler;

    Spooler() {
        fs::create_directories(tmp.file("files/sub"));
        write_file(tmp.file("files/report.txt"), "quarterly\n");
        write_file(tmp.file("files/sub/notes.txt"), "notes\n");
        dos::install_dos(*m);
        dos::mount_host_folder(*m, 'D', tmp.file("files"));
        dos::PrintSettings settings;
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
        dos::FarPtr slot{hold.ds, hold.si};
        for (;; slot = dos::far_add(slot, dos::spool::slot_bytes)) {
            const std::string name = dos::read_string(*m, slot, dos::spool::slot_bytes).value();
            if (name.empty()) {
                break;
            }
            names.push_back(name);
        }
        dos::Regs release;
        release.ax = 0x0105;
        dos::interrupt(*m, 0x2F, release);
        return names;
    }
    std::vector<std::string> printed() const {
        std::vector<std::string> names;
        if (fs::exists(tmp.file("printed"))) {
            for (const auto& e : fs::directory_iterator(tmp.file("printed"))) {
                names.push_back(e.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Spooler, QueueRoundTrip) {
    EXPECT_EQ(printexe_init(*m), 255);
    EXPECT_EQ(printexe_stat(*m), 0);
    EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 0);
    dos::set_current_dir(*m, 'D', {"sub"});
    EXPECT_EQ(enqueue("d:notes.txt"), 0);
    EXPECT_EQ(queue(), (std::vector<std::string>{"D:\\REPORT.TXT", "D:\\SUB\\NOTES.TXT"}));
    EXPECT_EQ(printexe_stat(*m), -1);
    EXPECT_FALSE(spooler->held); // stat released what it held

    EXPECT_EQ(dequeue("D:\\*.TXT"), 0); // the root's only
    EXPECT_EQ(queue(), std::vector<std::string>{"D:\\SUB\\NOTES.TXT"});
    EXPECT_EQ(dequeue("D:\\*.TXT"), 1); // nothing left there
    EXPECT_EQ(dequeue("D:\\SUB\\N?TES.*"), 0);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(printexe_stat(*m), 0);
    EXPECT_TRUE(printed().empty());
}

TEST_F(Spooler, SlotsAre64BytesWithAnEmptyOneAtTheEnd) {
    enqueue("D:\\REPORT.TXT");
    dos::Regs hold;
    hold.ax = 0x0104;
    dos::interrupt(*m, 0x2F, hold);
    const dos::FarPtr q{hold.ds, hold.si};
    EXPECT_EQ(dos::read_string(*m, q, 64).value(), "D:\\REPORT.TXT");
    for (uint32_t i = 13; i < 128; ++i) {
        EXPECT_EQ(dos::read8(*m, dos::far_add(q, i)), 0) << i;
    }
}

TEST_F(Spooler, SubmitRefusesWhatCannotBePrinted) {
    EXPECT_EQ(enqueue("D:\\MISSING.TXT"), 1);
    EXPECT_EQ(enqueue("D:\\NODIR\\REPORT.TXT"), 1);
    EXPECT_EQ(enqueue("D:\\SUB"), 1);
    EXPECT_EQ(enqueue("D:\\*.TXT"), 1);
    EXPECT_EQ(enqueue("Q:\\REPORT.TXT"), 1);
    EXPECT_TRUE(queue().empty());
    for (uint32_t i = 0; i < dos::spool::queue_files; ++i) {
        EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 0);
    }
    EXPECT_EQ(enqueue("D:\\REPORT.TXT"), 1); // full
    EXPECT_EQ(queue().size(), dos::spool::queue_files);
}

TEST_F(Spooler, SubmitRefusesANameLongerThanASlot) {
    std::string dir = tmp.file("files");
    std::vector<std::string> parts;
    for (const char* p : {"aaaaaaaa", "bbbbbbbb", "cccccccc", "dddddddd", "eeeeeeee", "ffffffff"}) {
        dir += std::string("/") + p;
        parts.push_back(p);
    }
    fs::create_directories(dir);
    write_file(dir + "/x.txt", "x");       // D:\...\X.TXT: 62 characters and the zero
    write_file(dir + "/toolong.txt", "x"); // 68: no room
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
    dos_idle(*m);
    EXPECT_TRUE(printed().empty());
    dos::Regs release;
    release.ax = 0x0105;
    dos::interrupt(*m, 0x2F, release);

    dos_idle(*m);
    EXPECT_EQ(printed(), std::vector<std::string>{"0001-REPORT.TXT"});
    EXPECT_EQ(read_file(tmp.file("printed/0001-REPORT.TXT")), "quarterly\n");
    EXPECT_EQ(queue(), std::vector<std::string>{"D:\\SUB\\NOTES.TXT"});
    dos_idle(*m);
    EXPECT_EQ(printed(), (std::vector<std::string>{"0001-NOTES.TXT", "0001-REPORT.TXT"}));
    EXPECT_EQ(printexe_stat(*m), 0);
}

TEST_F(Spooler, FailedPrintsCountAsErrors) {
    enqueue("D:\\REPORT.TXT");
    enqueue("D:\\SUB\\NOTES.TXT");
    fs::remove(tmp.file("files/report.txt"));
    dos_idle(*m);
    EXPECT_EQ(spooler->errors, 1);
    EXPECT_EQ(printexe_stat(*m), 1); // files queued, and one error
    dos_idle(*m);
    EXPECT_EQ(printexe_stat(*m), 0); // empty queue: errors are not looked at
}

TEST_F(Spooler, CancelEmptiesTheQueue) {
    enqueue("D:\\REPORT.TXT");
    dos::Regs cancel;
    cancel.ax = 0x0103;
    dos::interrupt(*m, 0x2F, cancel);
    EXPECT_FALSE(cancel.carry());
    EXPECT_TRUE(queue().empty());
    dos::Regs unknown;
    unknown.ax = 0x0109;
    dos::interrupt(*m, 0x2F, unknown);
    EXPECT_TRUE(unknown.carry());
    EXPECT_EQ(unknown.ax, dos::error_invalid_function);
}

TEST_F(Spooler, WhatIsLeftIsPrintedWhenTheMachineGoes) {
    enqueue("D:\\REPORT.TXT");
    spooler.reset();
    m.reset();
    EXPECT_EQ(printed(), std::vector<std::string>{"0001-REPORT.TXT"});
}

TEST_F(Spooler, OtherMultiplexCallsGoToThePreviousHandler) {
    dos::Regs other;
    other.ax = 0xE6A7;
    dos::interrupt(*m, 0x2F, other);
    EXPECT_EQ(other.ax, 0xE6A7); // nothing answered it: unchanged, as DOS leaves it
    EXPECT_FALSE(other.carry());
}

TEST(SpoolerCommand, PrintCommandGetsTheHostFile) {
    testsupport::TempDir tmp;
    fs::create_directories(tmp.file("files"));
    fs::create_directories(tmp.file("out"));
    write_file(tmp.file("files/My Long Report.txt"), "long\n");
    dos::Machine m;
    dos::install_dos(m);
    dos::mount_host_folder(m, 'D', tmp.file("files"));
    dos::PrintSettings settings;
    settings.command = {"cp", "-t", tmp.file("out")};
    const auto spooler = dos::install_print_spooler(m, settings);
    const dos::FarBlock name(m, "D:\\MYLONG~1.TXT");
    EXPECT_EQ(printexe_enqueue(m, name.ptr()), 0);
    dos_idle(m);
    EXPECT_EQ(read_file(tmp.file("out/My Long Report.txt")), "long\n");
    EXPECT_EQ(spooler->errors, 0);
}

TEST(SpoolerBoot, LoadedOnlyWhenTheSettingsSaySo) {
    testsupport::TempDir tmp;
    ::unsetenv("KIROS_PRINT");
    ::unsetenv("KIROS_PRINT_COMMAND");
    ::unsetenv("KIROS_PRINT_DIR");
    {
        dos::Machine m;
        dos::install_dos(m);
        EXPECT_FALSE(dos::load_print_spooler(m));
        EXPECT_EQ(printexe_init(m), 0);
    }
    ::setenv("KIROS_PRINT_DIR", tmp.path().c_str(), 1);
    {
        dos::Machine m;
        dos::install_dos(m);
        EXPECT_TRUE(dos::load_print_spooler(m));
        EXPECT_EQ(printexe_init(m), 255);
    }
    ::unsetenv("KIROS_PRINT_DIR");
}

} // namespace
