// Several programs of one session calling KIROS at the same moment, as whole programs under
// `kiros run`: no drawing is lost, no call ever finds the session half written, and a program
// killed in the middle of a call leaves it whole.
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::bin_path;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;

RunOptions probe_options(const TempDir& tmp) {
    return testsupport::session_options(tmp, {{"PROBE", bin_path("kiros_probe")}});
}

TEST(Concurrency, ThreeProgramsDrawingAtOnceLoseNothing) {
    TempDir tmp;
    // Each program fills its row 300 times over, then once with its digit.
    const std::string script = "\"$PROBE\" fill 1 300 & a=$!; \"$PROBE\" fill 2 300 & b=$!; "
                               "\"$PROBE\" fill 3 300 & c=$!; "
                               "wait $a && wait $b && wait $c";
    auto r = run_program("kiros", {"run", "sh", "-c", script}, probe_options(tmp));
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // Every row whole: rows 1 to 3 all their program's digit, the others blank.
    EXPECT_EQ(r.out, "\n" + std::string(80, '1') + "\n" + std::string(80, '2') + "\n" +
                         std::string(80, '3') + "\n" + std::string(21, '\n'));
}

TEST(Concurrency, InstallationChecksNeverSeeAHalfWrittenSession) {
    TempDir tmp;
    // While one program moves a character across the record's first 4 KiB boundary, another
    // makes 150,000 installation checks.
    const std::string script = "\"$PROBE\" flip & f=$!; \"$PROBE\" check 150000; s=$?; "
                               "kill $f; wait $f; exit $s";
    auto r = run_program("kiros", {"run", "sh", "-c", script}, probe_options(tmp));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "0 of 150000 installation checks failed");
}

// A program killed in the middle of a call never leaves the session half written: 200 times a
// program moving a character across the 4 KiB boundary is killed, and each time the session is
// still sound for the next program.
TEST(Concurrency, AProgramKilledInACallLeavesTheSessionWhole) {
    TempDir tmp;
    const std::string script = "for i in $(seq 200); do \"$PROBE\" flip & f=$!; sleep 0.01; "
                               "kill $f; wait $f 2>/dev/null; "
                               "\"$PROBE\" check 1 >/dev/null || { echo \"damaged after $i\"; "
                               "exit 1; }; done";
    auto r = run_program("kiros", {"run", "sh", "-c", script}, probe_options(tmp));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("damaged"), std::string::npos) << r.out;
}

} // namespace
