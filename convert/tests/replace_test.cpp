// A named output of the four converters, replaced whole: every name the host takes, a run ended
// by a signal (while it reads a FIFO, or just before its new file takes the old one's place) on
// both ways a new file is made, and a folder the user may not write.
#include "convert/tests/program_model.h"
#include "convert/tests/random_text.h"
#include "tests/support/held_program.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_hooks.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

using testsupport::files_in;
using testsupport::offers_unnamed_files;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::scratch_ways;
using testsupport::ScratchWay;
using testsupport::TempDir;
using testsupport::write_file;

using converttest::banner;
using converttest::converted;
using converttest::programs;

bool has_scratch_file(const std::string& dir) {
    for (const std::string& name : files_in(dir))
        if (name.rfind(".kiros-", 0) == 0)
            return true;
    return false;
}

std::string some_text(std::size_t length, std::uint64_t seed) {
    converttest::random_source rng{seed};
    converttest::text_shape shape;
    shape.length = length;
    return converttest::random_text(rng, shape);
}

const std::string old_output = "old output\n";

TEST(ReplacedOutput, EveryNameTheHostTakesIsWritten) {
    TempDir dir;
    const std::string input = "ab\xB0\xA1\xA4\x40~\n";
    write_file(dir.file("in"), input);
    for (const char* program : programs) {
        const std::string expected = converted(program, input);
        for (std::size_t length : {std::size_t{254}, std::size_t{255}}) {
            SCOPED_TRACE(std::string(program) + ", a name of " + std::to_string(length));
            const std::string name(length, 'L');
            for (int run = 0; run < 2; ++run) { // a new file, then one replaced
                auto r = run_program(program, {"in", name}, testsupport::in_folder(dir.path()));
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.err, banner(program));
                EXPECT_TRUE(read_file(dir.file(name)) == expected);
            }
            std::filesystem::remove(dir.file(name));
        }
        // One byte more than the host takes: the host's refusal, and standard output instead.
        const std::string name(256, 'L');
        auto r = run_program(program, {"in", name}, testsupport::in_folder(dir.path()));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, banner(program) + "Can't open output file " + name + "\n");
        EXPECT_TRUE(r.out == expected);
        EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"in"});
    }
}

// Killed while it waits for more of its input from a FIFO, after converting and writing some:
// the program dies of the signal, the old output is as it was, and nothing else is left. While
// it runs, its new file is in the folder only when it has a name.
TEST(ReplacedOutput, ASignalWhileReadingLeavesTheOldOutputAndNothingElse) {
    std::signal(SIGPIPE, SIG_IGN); // a program that is gone must not end the test
    const std::string input = some_text(200000, 51);
    for (const char* program : programs) {
        for (int sig : {SIGTERM, SIGINT}) {
            for (const ScratchWay& w : scratch_ways) {
                SCOPED_TRACE(std::string(program) + ", " + strsignal(sig) + ", " + w.name);
                TempDir dir;
                TempDir logs;
                write_file(dir.file("out"), old_output);
                testsupport::ProgramReadingFifo run(program, {"fifo", "out"},
                                                    testsupport::in_folder(dir.path()),
                                                    dir.file("fifo"), w.named, logs.file("err"));
                EXPECT_TRUE(run.feed(input));
                if (w.named) {
                    EXPECT_TRUE(has_scratch_file(dir.path()));
                } else if (offers_unnamed_files(dir.path())) {
                    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"fifo", "out"}));
                }
                EXPECT_EQ(run.end_with(sig), 128 + sig);
                EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"fifo", "out"}));
                EXPECT_EQ(read_file(dir.file("out")), old_output);
                EXPECT_EQ(read_file(logs.file("err")), banner(program));
            }
        }
    }
}

// The signal comes when the whole new file is written and named, just before it is renamed over
// the old one (the program waits there): it is removed, and the old output stays.
TEST(ReplacedOutput, ASignalJustBeforeTheRenameLeavesTheOldOutputAndNothingElse) {
    const std::string input = some_text(100000, 53);
    for (const char* program : programs) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
            for (const ScratchWay& w : scratch_ways) {
                SCOPED_TRACE(std::string(program) + ", " + strsignal(sig) + ", " + w.name);
                TempDir dir;
                write_file(dir.file("in"), input);
                write_file(dir.file("out"), old_output);
                testsupport::ProgramPausedAtRename run(program, {"in", "out"},
                                                       testsupport::in_folder(dir.path()), w.named);
                EXPECT_TRUE(run.paused());
                EXPECT_TRUE(has_scratch_file(dir.path()));
                EXPECT_EQ(run.end_with(sig), 128 + sig);
                EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"in", "out"}));
                EXPECT_EQ(read_file(dir.file("out")), old_output);
            }
        }
        // Without a pause, the hooks change nothing.
        TempDir dir;
        write_file(dir.file("in"), input);
        RunOptions options = testsupport::in_folder(dir.path());
        testsupport::preload_scratch_hooks(options, true);
        EXPECT_EQ(run_program(program, {"in", "out"}, options).status, 0);
        EXPECT_TRUE(read_file(dir.file("out")) == converted(program, input));
        EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"in", "out"}));
    }
}

// An ordinary user, a file it may write in a folder it may not: the file is written in place. A
// new name there cannot be made, and standard output is written instead.
TEST(ReplacedOutput, AFileInAFolderThatRefusesANewFileIsWrittenInPlace) {
    const std::optional<testsupport::OtherUser> user = testsupport::other_user();
    if (!user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    const std::string input = some_text(300000, 57);
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    write_file(dir.file("in"), input);
    ASSERT_EQ(chmod(dir.file("in").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("shut").c_str(), 0755), 0);
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        write_file(dir.file("shut/out"), old_output);
        ASSERT_EQ(chmod(dir.file("shut/out").c_str(), 0666), 0);
        RunOptions options = testsupport::in_folder(dir.path());
        options.user = user;
        auto r = run_program(program, {"in", "shut/out"}, options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, banner(program));
        EXPECT_TRUE(read_file(dir.file("shut/out")) == converted(program, input));
        r = run_program(program, {"in", "shut/new"}, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, banner(program) + "Can't open output file shut/new\n");
        EXPECT_TRUE(r.out == converted(program, input));
        EXPECT_EQ(files_in(dir.file("shut")), std::set<std::string>{"out"});
    }
}

} // namespace
