// lexforge's dictionary, replaced whole: every output name the host takes, a run ended by a
// signal (while it reads its source from a FIFO, or just before the new file takes the old one's
// place) on both ways a new file is made, and a folder the user may not write.
#include "dict/tests/sources.h"
#include "tests/support/held_program.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

using lextest::kBanner;
using testsupport::files_in;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::scratch_ways;
using testsupport::ScratchWay;
using testsupport::TempDir;
using testsupport::write_file;

const std::string source = "dictionary_name = ABC\nENTRY_BEGIN:\nb = \xB0\xA1\n"
                           "a|ab = \xC0\xC1\xB0\xA2\n";
const std::string old_dictionary = "old dictionary";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(LexforgeOutput, EveryNameTheHostTakesIsWritten) {
    TempDir dir;
    write_file(dir.file("in.src"), source);
    const auto short_run =
        run_program("lexforge", {"in.src", "short.dic"}, testsupport::in_folder(dir.path()));
    ASSERT_EQ(short_run.status, 1);
    const std::string dictionary = read_file(dir.file("short.dic"));
    for (std::size_t length : {std::size_t{254}, std::size_t{255}}) {
        const std::string name = std::string(length - 4, 'L') + ".dic";
        for (int run = 0; run < 2; ++run) { // a new file, then one replaced
            SCOPED_TRACE(std::to_string(length) + " bytes, run " + std::to_string(run));
            auto r = run_program("lexforge", {"in.src", name}, testsupport::in_folder(dir.path()));
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, kBanner);
            EXPECT_EQ(r.out, replace_all(short_run.out, "short.dic", name));
            EXPECT_EQ(read_file(dir.file(name)), dictionary);
        }
        std::filesystem::remove(dir.file(name));
    }
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"in.src", "short.dic"}));
}

// Killed while it waits for the rest of its source from a FIFO: lexforge dies of the signal,
// the old dictionary is as it was, nothing else is left.
TEST(LexforgeOutput, ASignalWhileReadingTheSourceLeavesTheOldFile) {
    std::signal(SIGPIPE, SIG_IGN);
    for (int sig : {SIGTERM, SIGINT}) {
        for (const ScratchWay& w : scratch_ways) {
            SCOPED_TRACE(std::string(strsignal(sig)) + ", " + w.name);
            TempDir dir;
            write_file(dir.file("out.dic"), old_dictionary);
            testsupport::ProgramReadingFifo run("lexforge", {"fifo", "out.dic"},
                                                testsupport::in_folder(dir.path()),
                                                dir.file("fifo"), w.named);
            EXPECT_TRUE(run.feed("dictionary_name = ABC\nENTRY_BEGIN:\nb = \xB0\xA1\n"));
            EXPECT_EQ(run.end_with(sig), 128 + sig);
            EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"fifo", "out.dic"}));
            EXPECT_EQ(read_file(dir.file("out.dic")), old_dictionary);
        }
    }
}

// The signal comes when the whole new dictionary is written, synced and named, just before it
// is renamed over the old one (lexforge waits there): it is removed, and the old dictionary
// stays.
TEST(LexforgeOutput, ASignalJustBeforeTheRenameLeavesTheOldFile) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        for (const ScratchWay& w : scratch_ways) {
            SCOPED_TRACE(std::string(strsignal(sig)) + ", " + w.name);
            TempDir dir;
            write_file(dir.file("in.src"), source);
            write_file(dir.file("out.dic"), old_dictionary);
            testsupport::ProgramPausedAtRename run("lexforge", {"in.src", "out.dic"},
                                                   testsupport::in_folder(dir.path()), w.named);
            EXPECT_TRUE(run.paused());
            EXPECT_EQ(files_in(dir.path()).size(), 3u) << "the new file, named";
            EXPECT_EQ(run.end_with(sig), 128 + sig);
            EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"in.src", "out.dic"}));
            EXPECT_EQ(read_file(dir.file("out.dic")), old_dictionary);
        }
    }
}

// An ordinary user, a dictionary it may write in a folder it may not: the file is written in
// place. A new name there cannot be made.
TEST(LexforgeOutput, AFileInAFolderThatRefusesANewFileIsWrittenInPlace) {
    const std::optional<testsupport::OtherUser> user = testsupport::other_user();
    if (!user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    write_file(dir.file("in.src"), source);
    ASSERT_EQ(chmod(dir.file("in.src").c_str(), 0644), 0);
    ASSERT_EQ(
        run_program("lexforge", {"in.src", "short.dic"}, testsupport::in_folder(dir.path())).status,
        1);
    ASSERT_EQ(mkdir(dir.file("shut").c_str(), 0755), 0);
    write_file(dir.file("shut/out.dic"), old_dictionary);
    ASSERT_EQ(chmod(dir.file("shut/out.dic").c_str(), 0666), 0);
    RunOptions options = testsupport::in_folder(dir.path());
    options.user = user;
    auto r = run_program("lexforge", {"in.src", "shut/out.dic"}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner);
    EXPECT_EQ(read_file(dir.file("shut/out.dic")), read_file(dir.file("short.dic")));
    r = run_program("lexforge", {"in.src", "shut/new.dic"}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner + "ERROR: Could not open output file: shut/new.dic\n");
    EXPECT_EQ(files_in(dir.file("shut")), std::set<std::string>{"out.dic"});
}

} // namespace
