// `kiros show --png FILE`, the picture replaced whole: every name the host takes, a run ended by
// a signal just before the new file takes the old one's place (kiros waits there) on both ways a
// new file is made, and a folder the user may not write.
#include "tests/support/held_program.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::files_in;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;
using testsupport::write_file;

const std::string old_picture = "old picture";

// A session of a program that draws nothing, and a font of one glyph, so that the picture needs
// nothing installed.
class PictureFile : public testing::Test {
  protected:
    void SetUp() override {
        write_file(tmp_.file("block.hex"), "FFFD:" + std::string(64, 'F') + "\n");
        ASSERT_EQ(mkdir(out_.file("pictures").c_str(), 0755), 0);
        auto r = run_program("kiros", {"run", "/bin/true"}, options());
        ASSERT_EQ(r.status, 0) << r.err;
    }

    RunOptions options() const {
        return testsupport::session_options(tmp_, {{"KIROS_FONT", tmp_.file("block.hex")}});
    }

    std::string folder() const { return out_.file("pictures"); }

    TempDir tmp_;
    TempDir out_;
};

TEST_F(PictureFile, EveryNameTheHostTakesIsWritten) {
    ASSERT_EQ(run_program("kiros", {"show", "--png", folder() + "/short.png"}, options()).status,
              0);
    const std::string picture = read_file(folder() + "/short.png");
    ASSERT_EQ(picture.substr(0, 4), "\x89PNG");
    for (std::size_t length : {std::size_t{254}, std::size_t{255}}) {
        const std::string name = folder() + "/" + std::string(length - 4, 'P') + ".png";
        for (int run = 0; run < 2; ++run) { // a new file, then one replaced
            SCOPED_TRACE(std::to_string(length) + " bytes, run " + std::to_string(run));
            auto r = run_program("kiros", {"show", "--png", name}, options());
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(read_file(name), picture);
        }
        std::filesystem::remove(name);
    }
    EXPECT_EQ(files_in(folder()), std::set<std::string>{"short.png"});
}

TEST_F(PictureFile, ASignalJustBeforeTheRenameLeavesTheOldFile) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        for (const testsupport::ScratchWay& w : testsupport::scratch_ways) {
            SCOPED_TRACE(std::string(strsignal(sig)) + ", " + w.name);
            write_file(folder() + "/out.png", old_picture);
            testsupport::ProgramPausedAtRename run(
                "kiros", {"show", "--png", folder() + "/out.png"}, options(), w.named);
            EXPECT_TRUE(run.paused());
            EXPECT_EQ(files_in(folder()).size(), 2u) << "the new picture, named";
            EXPECT_EQ(run.end_with(sig), 128 + sig);
            EXPECT_EQ(files_in(folder()), std::set<std::string>{"out.png"});
            EXPECT_EQ(read_file(folder() + "/out.png"), old_picture);
        }
    }
}

// Another user's picture written by that user: the session is the other user's too.
TEST(PictureFolder, AFileInAFolderThatRefusesANewFileIsWrittenInPlace) {
    const std::optional<testsupport::OtherUser> user = testsupport::other_user();
    if (!user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string home = dir.file("home");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(chown(home.c_str(), user->uid, user->gid), 0);
    write_file(dir.file("block.hex"), "FFFD:" + std::string(64, 'F') + "\n");
    ASSERT_EQ(chmod(dir.file("block.hex").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("shut").c_str(), 0755), 0);
    write_file(dir.file("shut/out.png"), old_picture);
    ASSERT_EQ(chmod(dir.file("shut/out.png").c_str(), 0666), 0);
    RunOptions options = testsupport::in_folder(home);
    options.user = user;
    options.env = {{"KIROS_SESSION_DIR", home + "/sessions"},
                   {"KIROS_FONT", dir.file("block.hex")},
                   {"LC_ALL", "C.UTF-8"}};
    options.unset_env = {"KIROS_SESSION"};
    auto r = run_program("kiros", {"run", "/bin/true"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_program("kiros", {"show", "--png", dir.file("shut/out.png")}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("shut/out.png")).substr(0, 4), "\x89PNG");
    r = run_program("kiros", {"show", "--png", dir.file("shut/new.png")}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiros: cannot create " + dir.file("shut/new.png") + ": " +
                         std::strerror(EACCES) + "\n");
    EXPECT_EQ(files_in(dir.file("shut")), std::set<std::string>{"out.png"});
}

} // namespace
