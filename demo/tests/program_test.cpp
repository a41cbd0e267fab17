// screendemo run as a user runs it: alone, and under `kiros run`, with sessions good and bad.
#include "demo/tests/demo_screen.h"
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::bin_path;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;

using demo_test::demo_screen;

RunOptions options_for(const TempDir& tmp) {
    return testsupport::session_options(
        tmp, {{"SCREENDEMO", bin_path("screendemo")}, {"KIROS", bin_path("kiros")}});
}

TEST(Screendemo, OutsideAnySessionKirosIsNotLoaded) {
    TempDir tmp;
    auto r = run_program("screendemo", {}, options_for(tmp));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "KIROS is not loaded.\n");
    EXPECT_EQ(r.err, "");
}

TEST(Screendemo, AMessageThatCannotBeWrittenSaysSo) {
    TempDir tmp;
    auto r = run_program("/bin/sh", {"-c", "\"$SCREENDEMO\" >/dev/full"}, options_for(tmp));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "screendemo: cannot write standard output: No space left on device\n");
}

TEST(Screendemo, UnderKirosRunDrawsTheFramedLineAndTheMixedLine) {
    TempDir tmp;
    auto r =
        run_program("kiros", {"run", bin_path("screendemo"), "ignored", "args"}, options_for(tmp));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, demo_screen());
    EXPECT_EQ(r.err, "");

    auto shown = run_program("kiros", {"show"}, options_for(tmp));
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, demo_screen());
}

TEST(Screendemo, WhatItDrewStaysForTheNextProgramOfTheSession) {
    TempDir tmp;
    // The inner run joins the session and shows it before and after the clear.
    auto r = run_program(
        "kiros",
        {"run", "sh", "-c",
         "\"$SCREENDEMO\" && \"$KIROS\" show --plain && \"$KIROS\" run true >/dev/null && "
         "\"$KIROS\" show --plain"},
        options_for(tmp));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, demo_screen() + demo_screen() + demo_screen());
}

// Started with 0, 1 or 2 closed, neither kiros nor screendemo lets the session file (or anything
// else) take that number: nothing they write lands in the session.
TEST(Screendemo, ClosedStandardDescriptorsNeverBecomeTheSession) {
    // Inside, a nested run that cannot start its program writes a message to standard error.
    const std::string inner = "\"$SCREENDEMO\"; \"$KIROS\" run /no/such/program; "
                              "\"$SCREENDEMO\" 0<&-; \"$SCREENDEMO\" 1>&-; \"$SCREENDEMO\" 2>&-";
    for (const char* closing : {"0<&-", "1>&-", "2>&-"}) {
        TempDir tmp;
        std::string script = std::string("\"$KIROS\" run sh -c '") + inner + "' " + closing;
        auto r = run_program("/bin/sh", {"-c", script}, options_for(tmp));
        // Started without a standard output, kiros run cannot write the screen it shows at the
        // end: that is a failure, as writing to the closed descriptor would have been.
        const bool no_output = std::string(closing) == "1>&-";
        EXPECT_EQ(r.status, no_output ? 1 : 0) << closing << ": " << r.err;
        EXPECT_EQ(r.err.find("kiros: cannot write the screen: Bad file descriptor") !=
                      std::string::npos,
                  no_output)
            << closing << ": " << r.err;
        auto shown = run_program("kiros", {"show", "--plain"}, options_for(tmp));
        EXPECT_EQ(shown.status, 0) << closing << ": " << shown.err;
        EXPECT_EQ(shown.out, demo_screen()) << closing;
    }
}

// A session that is not safe to use: the program finds no KIROS, and nothing is written.
TEST(Screendemo, AnUntrustedSessionIsNoKiros) {
    const struct {
        const char* what;
        const char* spoil; // run with the session in $KIROS_SESSION, before screendemo
    } cases[] = {
        {"damaged", "printf X | dd of=\"$KIROS_SESSION\" bs=1 conv=notrunc 2>/dev/null"},
        {"truncated", "truncate -s 100 \"$KIROS_SESSION\""},
        {"grown", "printf X >> \"$KIROS_SESSION\""},
        {"readable by others", "chmod 0644 \"$KIROS_SESSION\""},
        {"a second name", "ln \"$KIROS_SESSION\" \"$KIROS_SESSION-2\""},
        {"missing", "rm \"$KIROS_SESSION\""},
        {"not a session file", "KIROS_SESSION=/dev/null"},
        {"a folder", "KIROS_SESSION=/"},
        {"finished", "KIROS_SESSION=$(env -u KIROS_SESSION \"$KIROS\" run sh -c "
                     "'echo \"$KIROS_SESSION\"' | head -n 1)"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        std::string script = std::string(c.spoil) +
                             "; before=$(cksum < \"$KIROS_SESSION\" 2>/dev/null); "
                             "\"$SCREENDEMO\"; status=$?; "
                             "after=$(cksum < \"$KIROS_SESSION\" 2>/dev/null); "
                             "[ \"$before\" = \"$after\" ] || echo changed; exit $status";
        auto r = run_program("kiros", {"run", "sh", "-c", script}, options_for(tmp));
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "KIROS is not loaded.\n") << c.what;
        EXPECT_EQ(r.out.find("changed"), std::string::npos) << c.what;
        EXPECT_EQ(r.out.find("好"), std::string::npos) << c.what;
    }
}

} // namespace
