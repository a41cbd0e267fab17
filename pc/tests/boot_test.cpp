// What a boot puts into a machine: DOS always, a resident service only when the program asks for
// it, whatever the environment says.
#include "pc/boot.h"

#include "dos/interrupts.h"
#include "kiros/session_file.h"
#include "lib/dosfn.h"

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// The environment variables a resident service reads, set for one test and then restored.
using Settings = testsupport::ScopedEnv;

// KIROS's installation check: whether anything on INT 2Fh answers it.
bool kiros_answers(dos::Machine& m) {
    dos::Regs r;
    r.ax = 0xE6A7;
    r.bx = 0;
    r.dx = 0x4B52;
    dos::interrupt(m, 0x2F, r);
    return r.ax == 0x4B52;
}

// A session that a test holds, as `kiros run` holds one for its program.
struct HeldSession {
    testsupport::TempDir tmp;
    std::optional<kiros::SessionFile> file;
    HeldSession() {
        std::string error;
        const std::string dir = tmp.file("sessions");
        EXPECT_TRUE(kiros::prepare_folder(dir, error)) << error;
        file = kiros::create_session(dir, error);
        EXPECT_TRUE(file) << error;
    }
};

TEST(Boot, GivesDosAloneWhenNoResidentServiceIsWanted) {
    HeldSession session;
    testsupport::TempDir spool;
    const Settings kiros(kiros::session_env, session.file->path());
    const Settings print("KIROS_PRINT_DIR", spool.file("queue"));
    dos::Machine m;
    dos::boot(m, {});
    EXPECT_FALSE(kiros_answers(m));
    EXPECT_EQ(printexe_init(m), 0); // no spooler
    // DOS itself is there: its current drive is C:, the host's root.
    EXPECT_EQ(getdriveletter(m), 'C');
}

TEST(Boot, LoadsEachServiceWantedThatTheEnvironmentSetsUp) {
    HeldSession session;
    testsupport::TempDir spool;
    const Settings kiros(kiros::session_env, session.file->path());
    const Settings print("KIROS_PRINT_DIR", spool.file("queue"));
    struct Case {
        dos::Residents wanted;
        bool kiros;
        bool spooler;
    };
    for (const Case& c : {Case{{.print_spooler = false, .kiros = true}, true, false},
                          Case{{.print_spooler = true, .kiros = false}, false, true},
                          Case{{.print_spooler = true, .kiros = true}, true, true}}) {
        dos::Machine m;
        dos::boot(m, c.wanted);
        EXPECT_EQ(kiros_answers(m), c.kiros);
        EXPECT_EQ(printexe_init(m), c.spooler ? 255 : 0);
    }
}

TEST(Boot, AWantedServiceWithoutItsSettingsStaysOut) {
    ::unsetenv(kiros::session_env);
    ::unsetenv("KIROS_PRINT");
    ::unsetenv("KIROS_PRINT_DIR");
    ::unsetenv("KIROS_PRINT_COMMAND");
    dos::Machine m;
    dos::boot(m, {.print_spooler = true, .kiros = true});
    EXPECT_FALSE(kiros_answers(m));
    EXPECT_EQ(printexe_init(m), 0);
}

} // namespace
