// The machine's clock and disk functions, critical errors through INT 24h, break delivery
// through INT 23h, the idle interrupt and the multiplex answer without a spooler
// (dos/dos_system.h and the modules it installs).
#include "tests/support/fake_drive.h"

#include "dos/critical_error.h"
#include "dos/ctrl_break.h"
#include "dos/dos_services.h"
#include "dos/errors.h"
#include "dos/interrupts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the machine the way a DOS program does: registers go in, an interrupt runs, and the test
// checks what comes back. The fixture builds a machine with DOS installed and a fake drive D:,
// whose armed faults and store errors stand in for a failing disk. Those failures travel through
// INT 24h to whatever handler the vector holds, and the handler's answer in AL decides whether the
// disk operation is retried or fails. A test that wants to inspect the handler's registers must
// install its handler before it makes the failing call.
struct DosSystem : ::testing::Test {
    dos::Machine m;
    testsupport::FakeDrive* drive_d = nullptr;

    DosSystem() {
        dos::install_dos(m);
        drive_d = testsupport::mount_fake_drive(m, 'D', dos::DiskSpace{8, 512, 1000, 4000});
    }

    dos::Regs dos_call(uint16_t ax, uint16_t dx = 0) {
        dos::Regs r;
        r.ax = ax;
        r.dx = dx;
        dos::interrupt(m, 0x21, r);
        return r;
    }

    // Installs a critical-error handler that records what it was given and answers in turn.
    std::vector<dos::Regs> seen;
    // Indexed by the number of errors already seen, so the first error takes answers[0]. One error
    // more than there are answers makes at() throw. AL is overwritten before the registers are
    // recorded, so seen holds the answer there and not the drive.
    std::vector<uint8_t> answers;
    void answer_critical_errors(std::vector<uint8_t> in_turn) {
        answers = std::move(in_turn);
        dos::set_vector(m, 0x24, dos::register_handler(m, [this](dos::Machine&, dos::Regs& r) {
                            r.set_al(answers.at(seen.size()));
                            seen.push_back(r);
                        }));
    }
};

TEST_F(DosSystem, CurrentDriveAndClock) {
    // Drives count from 0 here: 2 is C:, the default, and 3 is D:.
    EXPECT_EQ(dos_call(0x1900).al(), 2);
    m.current_drive = 3;
    EXPECT_EQ(dos_call(0x1900).al(), 3);

    // A leap day, a Thursday (weekday 4 with Sunday as 0), in the last second before midnight.
    m.fixed_clock = dos::LocalClock{2024, 2, 29, 4, 23, 59, 58, 99};
    const dos::Regs date = dos_call(0x2A00);
    EXPECT_EQ(date.cx, 2024);
    EXPECT_EQ(date.dh(), 2);
    EXPECT_EQ(date.dl(), 29);
    EXPECT_EQ(date.al(), 4);
    const dos::Regs time = dos_call(0x2C00);
    EXPECT_EQ(time.ch(), 23);
    EXPECT_EQ(time.cl(), 59);
    EXPECT_EQ(time.dh(), 58);
    EXPECT_EQ(time.dl(), 99);
}

TEST_F(DosSystem, HostClockIsInRange) {
    const dos::Regs date = dos_call(0x2A00);
    EXPECT_GE(date.cx, 2020);
    EXPECT_GE(date.dh(), 1);
    EXPECT_LE(date.dh(), 12);
    EXPECT_LE(date.al(), 6);
    const dos::Regs time = dos_call(0x2C00);
    EXPECT_LE(time.ch(), 23);
    EXPECT_LE(time.dl(), 99);
}

TEST_F(DosSystem, FreeSpaceOfADriveOrFFFFhForABadOne) {
    // This function counts drives from 1, so D: is 4 here but 3 as current_drive.
    const dos::Regs r = dos_call(0x3600, 4); // D:
    EXPECT_EQ(r.ax, 8);
    EXPECT_EQ(r.bx, 1000);
    EXPECT_EQ(r.cx, 512);
    EXPECT_EQ(r.dx, 4000);
    EXPECT_EQ(dos_call(0x3600, 5).ax, 0xFFFF);  // E: is not mounted
    EXPECT_EQ(dos_call(0x3600, 27).ax, 0xFFFF); // past Z:
    m.current_drive = 3;
    EXPECT_EQ(dos_call(0x3600, 0).bx, 1000); // 0 is the current drive
}

TEST_F(DosSystem, CriticalErrorGivesTheHandlerDosRegistersAndRetries) {
    answer_critical_errors({dos::critical_retry});
    // One fault: the first attempt fails, the handler answers retry, and the second attempt
    // reaches the drive. The faulted attempt is not counted in calls, which therefore ends at 1.
    drive_d->faults_armed = 1;
    drive_d->fault_error = dos::error_drive_not_ready;
    const dos::Regs r = dos_call(0x3600, 4);
    EXPECT_EQ(r.bx, 1000); // the retry went through
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ah() & 0x80, 0); // a disk error
    EXPECT_EQ(seen[0].ah() & (dos::critical_may_retry | dos::critical_may_fail),
              dos::critical_may_retry | dos::critical_may_fail);
    EXPECT_EQ(seen[0].di & 0xFF, 2); // drive not ready
    EXPECT_EQ(seen[0].bp, dos::block_device_header.seg);
    EXPECT_EQ(seen[0].si, dos::block_device_header.off);
    EXPECT_EQ(drive_d->calls, 1u);
}

TEST_F(DosSystem, CriticalErrorHandlerSeesTheDrive) {
    uint8_t drive_seen = 0xFF;
    // A handler of its own, because it must read the drive number from AL before the answer
    // replaces it.
    dos::set_vector(m, 0x24, dos::register_handler(m, [&](dos::Machine&, dos::Regs& r) {
                        drive_seen = r.al();
                        r.set_al(dos::critical_fail);
                    }));
    drive_d->faults_armed = 1;
    dos_call(0x3600, 4);
    EXPECT_EQ(drive_seen, 3);
}

TEST_F(DosSystem, FailAndIgnoreAnswersFailTheCall) {
    answer_critical_errors({dos::critical_retry, dos::critical_fail, dos::critical_ignore});
    // More faults than the test can use up, so that no retry succeeds. The first call takes two
    // answers, retry then fail, and the second call takes the third, ignore.
    drive_d->faults_armed = 100;
    drive_d->fault_error = dos::error_general_failure;
    EXPECT_EQ(dos_call(0x3600, 4).ax, 0xFFFF);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].di & 0xFF, 0x0C);        // general failure
    EXPECT_EQ(dos_call(0x3600, 4).ax, 0xFFFF); // ignore is not allowed: taken as fail
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(drive_d->calls, 0u);
}

// With no handler installed by the test, the machine's own answers. The caller gets
// error_fail_on_int24 in place of the store's error, which is how the last check can tell that
// file-not-found never went that way.
TEST_F(DosSystem, MachineHandlerAnswersFail) {
    drive_d->store_error = dos::error_write_protected; // the store itself fails
    EXPECT_EQ(dos::run_on_drive(m, 3, true, dos::DiskArea::directory,
                                [](dos::Drive& d) { return d.remove_file({}); }),
              dos::error_fail_on_int24);
    // Unlike an armed fault, a store error arises inside the drive operation, so the attempt is
    // counted.
    EXPECT_EQ(drive_d->calls, 1u);
    drive_d->store_error = 0;
    // Other errors are no disk failure and pass straight through.
    EXPECT_EQ(dos::run_on_drive(m, 3, true, dos::DiskArea::directory,
                                [](dos::Drive& d) { return d.remove_file({}); }),
              dos::error_file_not_found);
}

TEST_F(DosSystem, WriteBitAndAreaReachTheHandler) {
    answer_critical_errors({dos::critical_fail});
    drive_d->store_error = dos::error_write_protected;
    dos::run_on_drive(m, 3, true, dos::DiskArea::directory,
                      [](dos::Drive& d) { return d.remove_file({}); });
    ASSERT_EQ(seen.size(), 1u);
    // Bit 0 is set for a write and bits 1-2 hold the area, 2 for the directory: 1 + (2 << 1) = 5.
    EXPECT_EQ(seen[0].ah() & 0x07, 0x05); // writing, directory area
    EXPECT_EQ(seen[0].di & 0xFF, 0);      // write-protected
}

TEST_F(DosSystem, PendingBreakIsDeliveredAtTheNextDosCall) {
    // The handler refers to these locals, so it must not run after the test body ends.
    int breaks = 0;
    dos::Regs at_break;
    dos::set_vector(m, 0x23, dos::register_handler(m, [&](dos::Machine&, dos::Regs& r) {
                        ++breaks;
                        at_break = r;
                    }));
    // Raising a break only leaves it pending; the handler runs inside the next INT 21h, before the
    // function changes AL.
    dos::raise_break(m);
    EXPECT_EQ(breaks, 0);
    const dos::Regs r = dos_call(0x1900);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(at_break.ax, 0x1900); // the caller's registers
    EXPECT_EQ(r.al(), 2);           // and the call went on
    // Delivery clears the pending break, so a second call finds none.
    dos_call(0x1900);
    EXPECT_EQ(breaks, 1);
}

TEST_F(DosSystem, IdleInterruptChangesNoRegister) {
    dos::Regs r;
    r.ax = 0x1234;
    r.bx = 0x5678;
    r.si = 0x9ABC;
    r.es = 0xDEF0;
    const dos::Regs before = r;
    dos::interrupt(m, 0x28, r);
    EXPECT_EQ(r.ax, before.ax);
    EXPECT_EQ(r.bx, before.bx);
    EXPECT_EQ(r.si, before.si);
    EXPECT_EQ(r.es, before.es);
    EXPECT_EQ(r.flags, before.flags);
}

TEST_F(DosSystem, MultiplexWithoutSpoolerAnswersNotInstalled) {
    dos::Regs check;
    check.ax = 0x0100;
    dos::interrupt(m, 0x2F, check);
    // AL still 0 is the not-installed answer, so success here looks like an untouched register.
    EXPECT_EQ(check.ax, 0x0100);
    dos::Regs submit;
    submit.ax = 0x0101;
    dos::interrupt(m, 0x2F, submit);
    EXPECT_TRUE(submit.carry());
    EXPECT_EQ(submit.ax, dos::error_invalid_function);
    dos::Regs other; // another service's call passes untouched
    other.ax = 0xE6A7;
    other.dx = 0x1111;
    dos::interrupt(m, 0x2F, other);
    EXPECT_EQ(other.ax, 0xE6A7);
    EXPECT_FALSE(other.carry());
}

} // namespace
