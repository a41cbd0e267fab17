// KIROS on a machine's INT 2Fh: installed only for a usable session, chaining what is not its
// own, and keeping what it draws in the session file.
#include "kiros/resident.h"

#include "kiros/services.h"
#include "kiros/session_file.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include "dos/interrupts.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace kiros {
namespace {

// Members are destroyed in reverse order, so the session is let go before its scratch folder goes.
// The handler set in the constructor captures `this`, so a Fixture must stay where it was built.
struct Fixture {
    testsupport::TempDir tmp;
    // Optional so that a test can finish the session early by resetting it.
    std::optional<SessionFile> holder;
    dos::Machine m;
    std::vector<dos::Regs> chained; // what reached the handler before KIROS

    Fixture() {
        std::string dir = tmp.file("sessions"), error;
        EXPECT_TRUE(prepare_folder(dir, error)) << error;
        holder = create_session(dir, error);
        EXPECT_TRUE(holder) << error;
        // Set before any test installs KIROS, so this is the handler KIROS chains to. It copies
        // the registers as they arrive and then marks DI with D1D1h, which lets a test see both
        // what was passed on and whether the answer came back.
        dos::set_vector(m, 0x2F, dos::register_handler(m, [this](dos::Machine&, dos::Regs& r) {
                            chained.push_back(r);
                            r.di = 0xD1D1;
                        }));
    }

    dos::Regs call(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx = 0, std::uint16_t dx = 0) {
        dos::Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        dos::interrupt(m, 0x2F, r);
        return r;
    }
};

TEST(Resident, AnswersItsOwnCallsAndChainsTheRest) {
    Fixture f;
    ASSERT_TRUE(install_kiros(f.m, f.holder->path()));
    dos::Regs r = f.call(0xE6A7, fn_install_check, 0, installation_signature);
    EXPECT_EQ(r.ax, installation_signature);
    EXPECT_TRUE(f.chained.empty());

    r = f.call(0x1100, 0x1234); // another multiplex service's call
    ASSERT_EQ(f.chained.size(), 1u);
    EXPECT_EQ(f.chained[0].ax, 0x1100);
    EXPECT_EQ(f.chained[0].bx, 0x1234);
    // The mark in DI shows that the chained handler's changes reach the caller.
    EXPECT_EQ(r.di, 0xD1D1);
}

TEST(Resident, DrawingGoesIntoTheSessionFile) {
    Fixture f;
    ASSERT_TRUE(install_kiros(f.m, f.holder->path()));
    f.call(0xE6A7, fn_chinese_on);
    // CX holds row 2 and column 3 as its high and low bytes; DX holds the attribute 4Eh and the
    // character 41h, 'A'.
    f.call(0xE6A7, fn_put_single, 0x0203, 0x4E41);
    std::optional<State> s = read_session(*f.holder);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->chinese);
    EXPECT_EQ(cell_at(s->screen, 2, 3).ch, 'A');

    // A second machine of the same session (the next program) sees it and adds to it.
    dos::Machine next;
    ASSERT_TRUE(install_kiros(next, f.holder->path()));
    dos::Regs r;
    r.ax = 0xE6A7;
    r.bx = fn_put_single;
    r.cx = 0x0204;
    r.dx = 0x4E42;
    dos::interrupt(next, 0x2F, r);
    s = read_session(*f.holder);
    ASSERT_TRUE(s);
    EXPECT_EQ(cell_at(s->screen, 2, 3).ch, 'A');
    EXPECT_EQ(cell_at(s->screen, 2, 4).ch, 'B');

    // The first machine's next call sees the other's drawing, though it drew last itself.
    f.call(0xE6A7, fn_put_single, 0x0205, 0x4E43);
    s = read_session(*f.holder);
    ASSERT_TRUE(s);
    EXPECT_EQ(cell_at(s->screen, 2, 4).ch, 'B');
    EXPECT_EQ(cell_at(s->screen, 2, 5).ch, 'C');
}

TEST(Resident, ASessionDamagedMeanwhileIsNoLongerServed) {
    // Cells take 3 bytes each after the first 24, with 80 to a row: 24 + 3 * 570 + 2 = 1736, the
    // third byte of the cell. Setting it to 1 makes a lead half with no trail beside it.
    const std::size_t lead_half = 24 + 3 * (7 * 80 + 10) + 2; // row 7, column 10
    const struct {
        const char* what;
        std::size_t at;
        char value;
    } damages[] = {{"magic", 0, '?'}, {"a lone lead", lead_half, 1}};
    for (const auto& d : damages) {
        Fixture f;
        ASSERT_TRUE(install_kiros(f.m, f.holder->path()));
        // Served once, so the machine has seen the record whole before it is damaged.
        EXPECT_EQ(f.call(0xE6A7, fn_install_check, 0, installation_signature).ax,
                  installation_signature);
        std::string bytes = testsupport::read_file(f.holder->path());
        bytes[d.at] = d.value;
        testsupport::write_file(f.holder->path(), bytes);
        // One call that only asks and one that draws: both must go down the chain with AX
        // unchanged.
        for (std::uint16_t bx : {fn_install_check, fn_put_single}) {
            dos::Regs r = f.call(0xE6A7, bx, 0x0000, installation_signature);
            EXPECT_EQ(r.ax, 0xE6A7) << d.what;
        }
        // Two, because the call served before the damage was answered and not chained.
        EXPECT_EQ(f.chained.size(), 2u) << d.what;
        EXPECT_EQ(testsupport::read_file(f.holder->path()), bytes) << d.what << ": nothing written";
    }
}

TEST(Resident, NotInstalledWithoutAUsableSession) {
    Fixture f;
    // Already the fixture's handler, so comparing with it later shows that a refused install
    // leaves the vector alone.
    const dos::FarPtr before = dos::get_vector(f.m, 0x2F);
    EXPECT_FALSE(install_kiros(f.m, f.tmp.file("sessions/session-none")));
    // Copied first, since the path cannot be asked of the holder once it is reset.
    std::string path = f.holder->path();
    f.holder.reset(); // finished
    EXPECT_FALSE(install_kiros(f.m, path));
    EXPECT_EQ(dos::get_vector(f.m, 0x2F), before);

    unsetenv(session_env);
    EXPECT_FALSE(load_kiros(f.m));
    EXPECT_EQ(dos::get_vector(f.m, 0x2F), before);
    // The fixture's handler changes only DI, so AX coming back as it went in means that nobody
    // answered.
    dos::Regs r = f.call(0xE6A7, fn_install_check, 0, installation_signature);
    EXPECT_EQ(r.ax, 0xE6A7);
}

TEST(Resident, TheBootLoaderUsesTheSessionTheEnvironmentNames) {
    Fixture f;
    setenv(session_env, f.holder->path().c_str(), 1);
    bool loaded = load_kiros(f.m);
    // The environment belongs to the whole process, so the name is removed before the ASSERT,
    // which would leave the test early on failure.
    unsetenv(session_env);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(f.call(0xE6A7, fn_version).ax, kiros_version);
}

} // namespace
} // namespace kiros
