// Files replaced whole: the old file stays until every byte of the new one is in place, a
// failure leaves nothing behind, links and modes are kept.
#include "host/replace_file.h"

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

bool write_whole(host::ReplacingFile& f, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f.stream()) == bytes.size();
}

TEST(ReplacingFile, ANewNameGetsTheModeFopenWouldGive) {
    TempDir dir;
    const mode_t old_mask = umask(027);
    host::ReplacingFile f;
    ASSERT_TRUE(f.open(dir.file("new.dic")));
    EXPECT_FALSE(f.direct());
    ASSERT_TRUE(write_whole(f, "bytes"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.dic"))) << "visible before the commit";
    ASSERT_TRUE(f.commit());
    umask(old_mask);
    EXPECT_EQ(read_file(dir.file("new.dic")), "bytes");
    EXPECT_EQ(mode_of(dir.file("new.dic")), 0640u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"new.dic"});
}

TEST(ReplacingFile, AReplacedFileKeepsItsMode) {
    TempDir dir;
    write_file(dir.file("old.dic"), "old bytes, longer than the new ones");
    chmod(dir.file("old.dic").c_str(), 0604);
    host::ReplacingFile f;
    ASSERT_TRUE(f.open(dir.file("old.dic")));
    ASSERT_TRUE(write_whole(f, "new"));
    EXPECT_EQ(read_file(dir.file("old.dic")), "old bytes, longer than the new ones");
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read_file(dir.file("old.dic")), "new");
    EXPECT_EQ(mode_of(dir.file("old.dic")), 0604u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.dic"});
}

TEST(ReplacingFile, ALinkReplacesTheFileItPointsTo) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
    write_file(dir.file("real/x.dic"), "old");
    ASSERT_EQ(symlink("real/x.dic", dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("link", dir.file("link2").c_str()), 0);
    ASSERT_EQ(symlink("real/none.dic", dir.file("dangling").c_str()), 0);
    host::ReplacingFile f;
    ASSERT_TRUE(f.open(dir.file("link2")));
    ASSERT_TRUE(write_whole(f, "new"));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read_file(dir.file("real/x.dic")), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link2")));
    ASSERT_TRUE(f.open(dir.file("dangling")));
    ASSERT_TRUE(write_whole(f, "created"));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(read_file(dir.file("real/none.dic")), "created");
    EXPECT_EQ(names_in(dir.file("real")), (std::vector<std::string>{"none.dic", "x.dic"}));
}

TEST(ReplacingFile, ADiscardedOrDroppedFileLeavesTheOldOneAndNothingElse) {
    TempDir dir;
    write_file(dir.file("old.dic"), "old");
    {
        host::ReplacingFile f;
        ASSERT_TRUE(f.open(dir.file("old.dic")));
        ASSERT_TRUE(write_whole(f, "half"));
        f.discard();
        EXPECT_EQ(f.stream(), nullptr);
    }
    {
        host::ReplacingFile f;
        ASSERT_TRUE(f.open(dir.file("old.dic")));
        ASSERT_TRUE(write_whole(f, "half"));
    }
    EXPECT_EQ(read_file(dir.file("old.dic")), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.dic"});
}

TEST(ReplacingFile, AFailedCommitLeavesTheOldFileAsItWas) {
    TempDir dir;
    const std::string old(10000, 'o');
    write_file(dir.file("old.dic"), old);
    // In a child: a file-size limit of 4 KiB, with the signal ignored, fails the write.
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        host::ReplacingFile f;
        if (!f.open(dir.file("old.dic")))
            _exit(2);
        const std::string bytes(20000, 'n');
        std::fwrite(bytes.data(), 1, bytes.size(), f.stream());
        _exit(f.commit() ? 3 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(dir.file("old.dic")), old);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.dic"});
}

TEST(ReplacingFile, DevicesAreWrittenDirectly) {
    host::ReplacingFile f;
    ASSERT_TRUE(f.open("/dev/null"));
    EXPECT_TRUE(f.direct());
    ASSERT_TRUE(write_whole(f, "anything"));
    EXPECT_TRUE(f.commit());
    ASSERT_TRUE(f.open("/dev/full"));
    ASSERT_TRUE(write_whole(f, "anything"));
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
    const std::string name = "/proc/self/fd/" + std::to_string(fds[1]);
    host::ReplacingFile f;
    ASSERT_TRUE(f.open(name));
    EXPECT_TRUE(f.direct());
    ASSERT_TRUE(write_whole(f, "through"));
    ASSERT_TRUE(f.commit());
    close(fds[1]);
    char got[16] = {};
    EXPECT_EQ(read(fds[0], got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    close(fds[0]);
}

TEST(ReplacingFile, NamesThatCannotBeOpenedFail) {
    TempDir dir;
    host::ReplacingFile f;
    EXPECT_FALSE(f.open(dir.file("no/such/folder/x.dic")));
    EXPECT_FALSE(f.open(dir.path()));
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_FALSE(f.open(dir.file("loop")));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(f.stream(), nullptr);
}

} // namespace
