// Files replaced whole: the old file stays until every byte of the new one is in place, a
// failure leaves nothing behind, links and modes are kept, every name the host takes works, and
// a folder that refuses a new file has the file written in place. Each case runs both ways a new
// file is made: unnamed (where the file system offers it) and under a scratch name.
#include "host/replace_file.h"

#include "tests/support/child_process.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::files_in;
using testsupport::offers_unnamed_files;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// The permission bits with setuid, setgid and sticky; the mask drops the file type. A failed stat
// leaves the struct zeroed and gives 0, which matches no mode expected here.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// True means only that stdio took every byte. A short text may still sit in the stream's buffer,
// so a full device can show up as late as the commit.
bool write_whole(host::ReplacingFile& f, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f.stream()) == bytes.size();
}

bool is_scratch_name(const std::string& name) {
    return std::regex_match(name, std::regex(R"(\.kiros-[a-z0-9]{6})"));
}

// The cases run once for each way a new file is made.
class ReplacingFileWays : public testing::TestWithParam<host::Scratch> {
  protected:
    bool open(host::ReplacingFile& f, const std::string& name,
              host::Sync sync = host::Sync::to_disk) {
        return f.open(name, sync, GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(, ReplacingFileWays,
                         testing::Values(host::Scratch::unnamed_where_possible,
                                         host::Scratch::named),
                         [](const testing::TestParamInfo<host::Scratch>& way) {
                             return way.param == host::Scratch::named ? "Named" : "Unnamed";
                         });

TEST_P(ReplacingFileWays, ANewNameGetsTheModeFopenWouldGive) {
    TempDir dir;
    const mode_t old_mask = umask(027);
    host::ReplacingFile f;
    ASSERT_TRUE(open(f, dir.file("new.dic")));
    EXPECT_FALSE(f.direct());
    ASSERT_TRUE(write_whole(f, "bytes"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.dic"))) << "visible before the commit";
    ASSERT_TRUE(f.commit());
    umask(old_mask);
    EXPECT_EQ(read_file(dir.file("new.dic")), "bytes");
    EXPECT_EQ(mode_of(dir.file("new.dic")), 0640u);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"new.dic"});
}

TEST_P(ReplacingFileWays, AReplacedFileKeepsItsMode) {
    TempDir dir;
    write_file(dir.file("old.dic"), "old bytes, longer than the new ones");
    chmod(dir.file("old.dic").c_str(), 0604);
    host::ReplacingFile f;
    ASSERT_TRUE(open(f, dir.file("old.dic")));
    ASSERT_TRUE(write_whole(f, "new"));
    EXPECT_EQ(read_file(dir.file("old.dic")), "old bytes, longer than the new ones");
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read_file(dir.file("old.dic")), "new");
    EXPECT_EQ(mode_of(dir.file("old.dic")), 0604u);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"old.dic"});
}

TEST_P(ReplacingFileWays, ALinkReplacesTheFileItPointsTo) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
    write_file(dir.file("real/x.dic"), "old");
    ASSERT_EQ(symlink("real/x.dic", dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("link", dir.file("link2").c_str()), 0);
    ASSERT_EQ(symlink("real/none.dic", dir.file("dangling").c_str()), 0);
    host::ReplacingFile f;
    ASSERT_TRUE(open(f, dir.file("link2")));
    ASSERT_TRUE(write_whole(f, "new"));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read_file(dir.file("real/x.dic")), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link2")));
    ASSERT_TRUE(open(f, dir.file("dangling")));
    ASSERT_TRUE(write_whole(f, "created"));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read_file(dir.file("real/none.dic")), "created");
    EXPECT_EQ(files_in(dir.file("real")), (std::set<std::string>{"none.dic", "x.dic"}));
}

TEST_P(ReplacingFileWays, ADiscardedOrDroppedFileLeavesTheOldOneAndNothingElse) {
    TempDir dir;
    write_file(dir.file("old.dic"), "old");
    {
        host::ReplacingFile f;
        ASSERT_TRUE(open(f, dir.file("old.dic")));
        ASSERT_TRUE(write_whole(f, "half"));
        f.discard();
        EXPECT_EQ(f.stream(), nullptr);
    }
    {
        host::ReplacingFile f;
        ASSERT_TRUE(open(f, dir.file("old.dic")));
        ASSERT_TRUE(write_whole(f, "half"));
    }
    EXPECT_EQ(read_file(dir.file("old.dic")), "old");
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"old.dic"});
}

TEST_P(ReplacingFileWays, AFailedCommitLeavesTheOldFileAsItWas) {
    TempDir dir;
    const std::string old(10000, 'o');
    write_file(dir.file("old.dic"), old);
    // In a child: a file-size limit of 4 KiB fails the write.
    const int status = testsupport::in_child([&] {
        const testsupport::FileSizeLimit limit(4096);
        host::ReplacingFile f;
        if (!open(f, dir.file("old.dic")))
            return 2;
        const std::string bytes(20000, 'n');
        std::fwrite(bytes.data(), 1, bytes.size(), f.stream());
        return f.commit() ? 3 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(dir.file("old.dic")), old);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"old.dic"});
}

// While it is written, the new file is not in the folder at all (unnamed), or is there under a
// short scratch name; once committed, only the output is.
TEST_P(ReplacingFileWays, TheNewFileHasNoNameOrAShortScratchName) {
    TempDir dir;
    if (GetParam() != host::Scratch::named && !offers_unnamed_files(dir.path()))
        GTEST_SKIP() << "the file system of " << dir.path() << " has no unnamed files";
    write_file(dir.file("out"), "old");
    host::ReplacingFile f;
    ASSERT_TRUE(open(f, dir.file("out"), host::Sync::no));
    ASSERT_TRUE(write_whole(f, "new"));
    ASSERT_EQ(std::fflush(f.stream()), 0);
    const std::set<std::string> during = files_in(dir.path());
    if (GetParam() == host::Scratch::named) {
        ASSERT_EQ(during.size(), 2u);
        EXPECT_TRUE(is_scratch_name(*during.begin())) << *during.begin();
        EXPECT_EQ(*during.rbegin(), "out");
    } else {
        EXPECT_EQ(during, std::set<std::string>{"out"});
    }
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read_file(dir.file("out")), "new");
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"out"});
}

// Every name of up to 255 bytes (the host's limit for one name) is created and then replaced;
// a longer one is refused as the host refuses it.
TEST_P(ReplacingFileWays, EveryNameTheHostTakesIsWritten) {
    TempDir dir;
    for (std::size_t length :
         {std::size_t{1}, std::size_t{240}, std::size_t{248}, std::size_t{254}, std::size_t{255}}) {
        const std::string name = dir.file(std::string(length, 'L'));
        for (const std::string bytes : {"first", "second"}) {
            host::ReplacingFile f;
            ASSERT_TRUE(open(f, name)) << length << ": " << std::strerror(errno);
            ASSERT_TRUE(write_whole(f, bytes));
            ASSERT_TRUE(f.commit()) << length;
            EXPECT_EQ(read_file(name), bytes) << length;
        }
        ASSERT_EQ(unlink(name.c_str()), 0);
    }
    host::ReplacingFile f;
    EXPECT_FALSE(open(f, dir.file(std::string(256, 'L'))));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(files_in(dir.path()).empty());
}

// A folder the user may not write, holding a file the user may: the file is written in place.
// A file the user may not write there, or a new name, cannot be written.
TEST_P(ReplacingFileWays, AFolderThatRefusesANewFileHasTheFileWrittenInPlace) {
    const std::optional<testsupport::OtherUser> user = testsupport::other_user();
    if (!user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("shut");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write_file(folder + "/open", "old bytes, longer than the new ones");
    ASSERT_EQ(chmod((folder + "/open").c_str(), 0666), 0);
    write_file(folder + "/closed", "old");
    ASSERT_EQ(chmod((folder + "/closed").c_str(), 0644), 0);
    const host::Scratch way = GetParam();
    const int status = testsupport::as_user(*user, [&] {
        host::ReplacingFile f;
        if (!f.open(folder + "/open", host::Sync::to_disk, way) || !f.direct())
            return 10;
        if (!write_whole(f, "new") || !f.commit())
            return 11;
        if (f.open(folder + "/closed", host::Sync::to_disk, way) || errno != EACCES)
            return 12;
        if (f.open(folder + "/new", host::Sync::to_disk, way) || errno != EACCES)
            return 13;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(folder + "/open"), "new");
    EXPECT_EQ(mode_of(folder + "/open"), 0666u);
    EXPECT_EQ(read_file(folder + "/closed"), "old");
    EXPECT_EQ(files_in(folder), (std::set<std::string>{"closed", "open"}));
}

// A sticky folder anyone may write (as /tmp): another user's file there cannot be renamed over,
// so one this user may write is written in place; the user's own files are replaced as anywhere.
TEST_P(ReplacingFileWays, AnotherUsersFileInAStickyFolderIsWrittenInPlace) {
    const std::optional<testsupport::OtherUser> user = testsupport::other_user();
    if (!user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("shared");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    write_file(folder + "/theirs", "old bytes, longer than the new ones");
    ASSERT_EQ(chmod((folder + "/theirs").c_str(), 0666), 0);
    const host::Scratch way = GetParam();
    const int status = testsupport::as_user(*user, [&] {
        host::ReplacingFile f;
        if (!f.open(folder + "/theirs", host::Sync::to_disk, way) || !f.direct())
            return 10;
        if (!write_whole(f, "new") || !f.commit())
            return 11;
        for (const char* bytes : {"mine", "mine again"}) {
            if (!f.open(folder + "/mine", host::Sync::to_disk, way) || f.direct())
                return 12;
            if (!write_whole(f, bytes) || !f.commit())
                return 13;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(folder + "/theirs"), "new");
    EXPECT_EQ(read_file(folder + "/mine"), "mine again");
    EXPECT_EQ(files_in(folder), (std::set<std::string>{"mine", "theirs"}));
}

// As an ordinary user, who may not link any descriptor: the new file is still named and put in
// place, and nothing else is left.
TEST_P(ReplacingFileWays, AnOrdinaryUserReplacesFilesToo) {
    const std::optional<testsupport::OtherUser> user = testsupport::other_user();
    if (!user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("open");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    const host::Scratch way = GetParam();
    const int status = testsupport::as_user(*user, [&] {
        for (const char* bytes : {"first", "second"}) {
            host::ReplacingFile f;
            if (!f.open(folder + "/out", host::Sync::to_disk, way) || f.direct())
                return 10;
            if (!write_whole(f, bytes) || !f.commit())
                return 11;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(folder + "/out"), "second");
    EXPECT_EQ(files_in(folder), std::set<std::string>{"out"});
}

TEST(ReplacingFile, DevicesAreWrittenDirectly) {
    host::ReplacingFile f;
    ASSERT_TRUE(f.open("/dev/null"));
    EXPECT_TRUE(f.direct());
    ASSERT_TRUE(write_whole(f, "anything"));
    EXPECT_TRUE(f.commit());
    ASSERT_TRUE(f.open("/dev/full"));
    ASSERT_TRUE(write_whole(f, "anything"));
    // The eight bytes fit the buffer, so fwrite succeeded; the flush inside the commit is what
    // meets the full device.
    EXPECT_FALSE(f.commit());
    EXPECT_EQ(errno, ENOSPC);
    // A write too large for the buffer fails at once and leaves nothing for the flush to fail
    // on: the commit still reports it.
    ASSERT_TRUE(f.open("/dev/full"));
    EXPECT_FALSE(write_whole(f, std::string(1 << 20, 'x')));
    EXPECT_FALSE(f.commit());
}

TEST(ReplacingFile, DevStdoutOnAPipeIsThePipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The name leads to the write end of the pipe. stat sees a FIFO there, so open writes directly
    // and never tries to resolve the link's text as a path.
    const std::string name = "/proc/self/fd/" + std::to_string(fds[1]);
    host::ReplacingFile f;
    ASSERT_TRUE(f.open(name));
    EXPECT_TRUE(f.direct());
    ASSERT_TRUE(write_whole(f, "through"));
    ASSERT_TRUE(f.commit());
    close(fds[1]);
    // Zeroed and longer than the seven bytes read, so the text ends in a NUL for the string
    // comparison.
    char got[16] = {};
    EXPECT_EQ(read(fds[0], got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    close(fds[0]);
}

TEST(ReplacingFile, NamesThatCannotBeOpenedFail) {
    TempDir dir;
    host::ReplacingFile f;
    // A missing folder gives ENOENT just as a missing file does, so open goes on and fails only
    // when it creates the scratch file.
    EXPECT_FALSE(f.open(dir.file("no/such/folder/x.dic")));
    // A folder is no regular file, so it goes to fopen, which cannot open it for writing.
    EXPECT_FALSE(f.open(dir.path()));
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_FALSE(f.open(dir.file("loop")));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(f.stream(), nullptr);
}

} // namespace
