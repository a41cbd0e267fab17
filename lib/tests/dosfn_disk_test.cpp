// DOSFN's drive, disk, DTA and idle routines, and the spooler calls with no spooler loaded
// (lib/dosfn.h).
#include "lib/dosfn.h"
#include "tests/support/fake_drive.h"

#include "dos/dos_services.h"
#include "dos/far_heap.h"
#include "dos/interrupts.h"

#include <gtest/gtest.h>

namespace {

struct Dosfn : ::testing::Test {
    dos::Machine m;
    testsupport::FakeDrive* drive_d = nullptr;

    Dosfn() {
        dos::install_dos(m);
        drive_d = testsupport::mount_fake_drive(m, 'D', dos::DiskSpace{8, 512, 1000, 4000});
    }
};

TEST_F(Dosfn, GetdriveletterGivesTheCurrentDrive) {
    EXPECT_EQ(getdriveletter(m), 0x43); // DOS reports drive 2
    m.current_drive = 0;
    EXPECT_EQ(getdriveletter(m), 'A');
    m.current_drive = 25;
    EXPECT_EQ(getdriveletter(m), 'Z');
}

TEST_F(Dosfn, GetdisksizeMultipliesTheFreeClusters) {
    EXPECT_EQ(getdisksize(m, 'D'), 1000 * 512 * 8);
    m.current_drive = 3;
    EXPECT_EQ(getdisksize(m, '@'), 1000 * 512 * 8); // the default drive
    drive_d->space = dos::DiskSpace{64, 512, 0xFFFF, 0xFFFF};
    EXPECT_EQ(getdisksize(m, 'D'), 2147450880);
}

TEST_F(Dosfn, GetdisksizeOfAnInvalidDriveIsZero) {
    for (char drive : {'E', 'Z', 'd', '[', '?', '\x01'}) {
        EXPECT_EQ(getdisksize(m, drive), 0) << drive;
    }
}

TEST_F(Dosfn, GetdisksizeOfAFailingDriveIsZero) {
    drive_d->faults_armed = 1; // the machine's handler answers fail
    EXPECT_EQ(getdisksize(m, 'D'), 0);
    EXPECT_EQ(getdisksize(m, 'D'), 1000 * 512 * 8);
}

TEST_F(Dosfn, DtaRoundTrip) {
    EXPECT_EQ(l_getdta(m), dos::default_dta);
    const dos::FarPtr mine{0xB800, 0xFF80}; // offset and segment past 7FFFh stay unsigned
    l_setdta(m, mine);
    EXPECT_EQ(m.dta, mine);
    EXPECT_EQ(l_getdta(m), mine);
}

TEST_F(Dosfn, DosIdleIssuesInt28) {
    int idles = 0;
    const dos::FarPtr previous = dos::get_vector(m, 0x28);
    dos::set_vector(m, 0x28, dos::register_handler(m, [&](dos::Machine& mm, dos::Regs& r) {
                        ++idles;
                        dos::call_handler(mm, previous, r);
                    }));
    dos_idle(m);
    dos_idle(m);
    EXPECT_EQ(idles, 2);
}

TEST_F(Dosfn, SpoolerCallsWithoutASpooler) {
    const dos::FarBlock name(m, "C:\\README.TXT");
    EXPECT_EQ(printexe_init(m), 0);
    EXPECT_EQ(printexe_enqueue(m, name.ptr()), 1);
    EXPECT_EQ(printexe_dequeue(m, name.ptr()), 1);
    EXPECT_EQ(printexe_stat(m), 0);
}

// A hold that failed gave no queue: what its registers happen to point at is never read as one.
TEST_F(Dosfn, PrintexeStatAfterAFailedHoldIsZero) {
    dos::set_vector(m, 0x00, dos::FarPtr{0xF000, 0x0004}); // 0000:0000 no longer reads 00
    EXPECT_EQ(printexe_stat(m), 0);

    // A spooler that refuses the hold, with DS:SI at a queue that holds a name.
    const dos::FarBlock queue(m, "C:\\QUEUED.TXT");
    int releases = 0;
    const dos::FarPtr previous = dos::get_vector(m, 0x2F);
    dos::set_vector(m, 0x2F, dos::register_handler(m, [&](dos::Machine& mm, dos::Regs& r) {
                        if (r.ax == 0x0104) {
                            r.dx = 3;
                            r.ds = queue.ptr().seg;
                            r.si = queue.ptr().off;
                            dos::dos_fail(r, 5);
                        } else if (r.ax == 0x0105) {
                            ++releases;
                            dos::dos_ok(r);
                        } else {
                            dos::call_handler(mm, previous, r);
                        }
                    }));
    EXPECT_EQ(printexe_stat(m), 0);
    EXPECT_EQ(releases, 1);
}

} // namespace
