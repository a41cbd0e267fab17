// DOSRT's critical-error handler and its installation, the break hook, the clock record and the
// DTA setter (lib/dosrt.h, lib/dosrt_internal.h).
#include "lib/dosrt.h"
#include "lib/dosrt_internal.h"
#include "tests/support/fake_drive.h"

#include "dos/critical_error.h"
#include "dos/ctrl_break.h"
#include "dos/dos_services.h"
#include "dos/errors.h"
#include "dos/far_heap.h"
#include "dos/interrupts.h"
#include "dos/ticks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Dosrt : ::testing::Test {
    dos::Machine m;
    testsupport::FakeDrive* drive_d = nullptr;

    Dosrt() {
        dos::install_dos(m);
        drive_d = testsupport::mount_fake_drive(m, 'D', dos::DiskSpace{4, 512, 100, 200});
    }

    // int_24's answer to one critical error at tick count `ticks`.
    uint8_t answer_at(uint32_t ticks) {
        dos::set_bios_ticks(m, ticks);
        dos::Regs r;
        r.ax = 0x1A03;
        int_24(m, r);
        EXPECT_EQ(r.ah(), 0x1A); // only AL is the answer
        return r.al();
    }

    uint16_t failing_operation() {
        return dos::run_on_drive(m, 3, false, dos::DiskArea::data,
                                 [](dos::Drive& d) { return d.find_entry({}, "X", *new_entry()); });
    }
    static dos::DirEntry* new_entry() {
        static dos::DirEntry e;
        return &e;
    }
};

TEST_F(Dosrt, Int24RetriesOnceThenFailsARecurringError) {
    EXPECT_EQ(dosrt_state(m).flag, 2);
    EXPECT_EQ(answer_at(1000), dos::critical_retry);
    EXPECT_EQ(dosrt_state(m).flag, 1);
    EXPECT_EQ(answer_at(1001), dos::critical_fail);
    EXPECT_EQ(dosrt_state(m).flag, 2);
    EXPECT_EQ(dosrt_state(m).last_time, 1001);
    // The cycle starts again.
    EXPECT_EQ(answer_at(1002), dos::critical_retry);
    EXPECT_EQ(answer_at(1003), dos::critical_fail);
}

TEST_F(Dosrt, Int24AfterASuccessfulRetryLooksAtTheTicksSince) {
    EXPECT_EQ(answer_at(5000), dos::critical_retry); // the retry succeeded: flag stays 1
    EXPECT_EQ(answer_at(5091), dos::critical_retry); // 91 ticks later
    EXPECT_EQ(dosrt_state(m).flag, 1);
    EXPECT_EQ(answer_at(5181), dos::critical_fail); // exactly 90 ticks later
    EXPECT_EQ(dosrt_state(m).flag, 2);
}

TEST_F(Dosrt, Int24ComparesTicksAsSigned) {
    dosrt_state(m).flag = 1;
    dosrt_state(m).last_time = 100;
    EXPECT_EQ(answer_at(50), dos::critical_fail); // the count went back past midnight
}

TEST_F(Dosrt, InstalledHandlerAnswersTheMachinesCriticalErrors) {
    const dos::FarPtr original = dos::get_vector(m, 0x24);
    ASSERT_EQ(onerror(m, 1), 0);
    EXPECT_NE(dos::get_vector(m, 0x24), original);
    EXPECT_EQ(dosrt_state(m).old_int24, original);
    dos::set_bios_ticks(m, 200);

    drive_d->faults_armed = 1; // one failure, then the disk answers again
    EXPECT_EQ(failing_operation(), dos::error_file_not_found);
    EXPECT_EQ(drive_d->calls, 1u);
    EXPECT_EQ(dosrt_state(m).flag, 1);
    EXPECT_EQ(dosrt_state(m).last_time, 200);

    dos::set_bios_ticks(m, 400);
    drive_d->faults_armed = 1000; // a disk that stays dead: retried once, then failed
    EXPECT_EQ(failing_operation(), dos::error_fail_on_int24);
    EXPECT_EQ(drive_d->faults_armed, 1000u - 2u); // retried (200 ticks on), then failed
    EXPECT_EQ(dosrt_state(m).flag, 2);

    EXPECT_EQ(onerror(m, 0), 0);
    EXPECT_EQ(dos::get_vector(m, 0x24), original);
    EXPECT_EQ(failing_operation(), dos::error_fail_on_int24); // the machine's own: fail at once
    EXPECT_EQ(drive_d->faults_armed, 1000u - 3u);
}

TEST_F(Dosrt, RemovingWithoutInstallingKeepsTheVector) {
    const dos::FarPtr original = dos::get_vector(m, 0x24);
    EXPECT_EQ(onerror(m, 0), 0);
    EXPECT_EQ(dos::get_vector(m, 0x24), original);
}

TEST_F(Dosrt, InstallingTwiceLeavesInt24InPlaceOnRemoval) {
    const dos::FarPtr original = dos::get_vector(m, 0x24);
    onerror(m, 1);
    const dos::FarPtr first = dos::get_vector(m, 0x24);
    onerror(m, 1);
    EXPECT_EQ(dosrt_state(m).old_int24, first);
    onerror(m, 0);
    EXPECT_EQ(dos::get_vector(m, 0x24), first);
    EXPECT_NE(dos::get_vector(m, 0x24), original);
    onerror(m, 0);
    EXPECT_EQ(dos::get_vector(m, 0x24), first);
}

TEST_F(Dosrt, GetclkFillsTheClockRecord) {
    m.fixed_clock = dos::LocalClock{1993, 1, 5, 2, 13, 45, 30, 7};
    uint8_t k[8] = {};
    EXPECT_EQ(getclk(m, k), 0);
    const uint8_t want[8] = {2, 13, 1, 5, 13, 45, 30, 7};
    EXPECT_EQ(std::memcmp(k, want, 8), 0);

    char date[stpdate_max_bytes];
    char time[stptime_max_bytes];
    EXPECT_STREQ(stpdate(date, 5, k + 1), "January 5, 1993");
    EXPECT_STREQ(stptime(time, 7, k + 4), "01:45 PM");
}

TEST_F(Dosrt, ChgdtaSetsTheDta) {
    const dos::FarBlock dta(m, 128);
    EXPECT_EQ(chgdta(m, dta.ptr()), 0);
    EXPECT_EQ(m.dta, dta.ptr());
}

// Break functions that count their calls and let the program go on.
int calls_of_first = 0;
int calls_of_second = 0;
int16_t first_function() {
    ++calls_of_first;
    return 0;
}
int16_t second_function() {
    ++calls_of_second;
    return 0;
}

// A break as the user makes one, delivered at the next DOS call.
void press_break(dos::Machine& m) {
    dos::raise_break(m);
    chgdta(m, m.dta);
}

TEST_F(Dosrt, HandlersSetAgainAndAgainKeepOneEach) {
    const dos::FarPtr original = dos::get_vector(m, 0x24);
    onerror(m, 1);
    const dos::FarPtr installed = dos::get_vector(m, 0x24);
    onerror(m, 0);
    onbreak(m, first_function);
    const size_t handlers = m.handlers.size();
    for (int i = 0; i < 100000; ++i) {
        onerror(m, 1);
        onerror(m, 0);
        onbreak(m, i % 2 == 0 ? first_function : second_function);
    }
    EXPECT_EQ(m.handlers.size(), handlers);
    EXPECT_EQ(dos::get_vector(m, 0x24), original);
    onerror(m, 1);
    EXPECT_EQ(dos::get_vector(m, 0x24), installed);

    calls_of_first = calls_of_second = 0;
    press_break(m); // the last function given is the one called
    EXPECT_EQ(calls_of_first, 0);
    EXPECT_EQ(calls_of_second, 1);
    onbreak(m, nullptr);
    press_break(m);
    EXPECT_EQ(calls_of_second, 1);
    EXPECT_EQ(m.handlers.size(), handlers);
    dos::release_host_break();
}

TEST(DosrtMachines, TwoMachinesShareNoModuleState) {
    dos::Machine m1;
    dos::Machine m2;
    dos::install_dos(m1);
    dos::install_dos(m2);
    const dos::FarPtr original = dos::get_vector(m2, 0x24);
    onerror(m1, 1);
    onerror(m2, 0); // m2 never installed int_24: nothing to put back
    EXPECT_EQ(dos::get_vector(m2, 0x24), original);
    EXPECT_TRUE(dosrt_state(m2).old_int24.is_null());
    dosrt_state(m1).flag = 1;
    EXPECT_EQ(dosrt_state(m2).flag, 2);

    onbreak(m1, first_function);
    onbreak(m2, second_function);
    calls_of_first = calls_of_second = 0;
    press_break(m1);
    EXPECT_EQ(calls_of_first, 1);
    EXPECT_EQ(calls_of_second, 0);
    press_break(m2);
    EXPECT_EQ(calls_of_first, 1);
    EXPECT_EQ(calls_of_second, 1);
    dos::release_host_break();
}

} // namespace
