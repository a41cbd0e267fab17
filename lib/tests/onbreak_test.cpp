// Ctrl-Break end to end: a SIGINT in a child process (onbreak_probe, beside this test) reaches
// the function given to onbreak at the next DOS call, and its result decides whether the
// program goes on.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

namespace {

TEST(Onbreak, FunctionAskingToEndEndsTheProgramWithStatusZero) {
    const testsupport::RunResult r = testsupport::run_program("onbreak_probe", {"end"});
    EXPECT_EQ(r.out, "before\nraised\ncalled\n");
    EXPECT_EQ(r.status, 0);
}

TEST(Onbreak, FunctionAskingToGoOnLetsTheDosCallFinish) {
    const testsupport::RunResult r = testsupport::run_program("onbreak_probe", {"go"});
    EXPECT_EQ(r.out, "before\nraised\ncalled\nafter\n");
    EXPECT_EQ(r.status, 3);
}

TEST(Onbreak, NullFunctionMakesABreakDoNothing) {
    const testsupport::RunResult r = testsupport::run_program("onbreak_probe", {"null"});
    EXPECT_EQ(r.out, "before\nraised\nafter\n");
    EXPECT_EQ(r.status, 3);
}

TEST(Onbreak, WithoutABreakFunctionSigintStillEndsTheProcess) {
    const testsupport::RunResult r = testsupport::run_program("onbreak_probe", {"none"});
    EXPECT_EQ(r.out, "before\n");
    EXPECT_EQ(r.status, 128 + 2);
}

} // namespace
