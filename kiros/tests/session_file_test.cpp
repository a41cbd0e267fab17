// Session files: the private folder, holding a session, and refusing what is not safe.
#include "kiros/session_file.h"

#include "kiros/session.h"
#include "temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <run_program.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiros {
namespace {

using testsupport::TempDir;

mode_t mode_of(const std::string& path) {
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A private session folder inside a scratch folder.
std::string private_dir(const TempDir& tmp) {
    std::string dir = tmp.file("sessions");
    std::string error;
    EXPECT_TRUE(prepare_folder(dir, error)) << error;
    return dir;
}

TEST(SessionFolder, ChosenByTheEnvironment) {
    EXPECT_EQ(session_folder("/x/s", "/run/user/7", 7), "/x/s");
    EXPECT_EQ(session_folder("", "/run/user/7", 7), "/run/user/7/kiros");
    EXPECT_EQ(session_folder(nullptr, nullptr, 7), "/tmp/kiros-7");
    EXPECT_EQ(session_folder(nullptr, "relative", 7), "/tmp/kiros-7");
}

TEST(SessionFolder, IsCreatedPrivateAndRefusedWhenNot) {
    TempDir tmp;
    std::string dir = private_dir(tmp);
    EXPECT_EQ(mode_of(dir), 0700u);
    std::string error;
    EXPECT_TRUE(prepare_folder(dir, error)) << "an existing private folder is fine";

    std::string open_dir = tmp.file("open");
    ASSERT_EQ(mkdir(open_dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open_dir.c_str(), 0755), 0);
    EXPECT_FALSE(prepare_folder(open_dir, error));
    EXPECT_NE(error.find("not private"), std::string::npos);

    std::string link = tmp.file("link");
    ASSERT_EQ(symlink(dir.c_str(), link.c_str()), 0);
    EXPECT_FALSE(prepare_folder(link, error));

    std::string file = tmp.file("file");
    testsupport::write_file(file, "x");
    EXPECT_FALSE(prepare_folder(file, error));
}

TEST(SessionFile, IsCreated0600AndUsableOnlyWhileHeld) {
    TempDir tmp;
    std::string dir = private_dir(tmp);
    std::string error;
    std::optional<SessionFile> holder = create_session(dir, error);
    ASSERT_TRUE(holder) << error;
    EXPECT_EQ(holder->path().rfind(dir + "/session-", 0), 0u);
    EXPECT_EQ(mode_of(holder->path()), 0600u);

    SessionFile user;
    ASSERT_EQ(open_session(holder->path(), true, user), Reach::ok);
    EXPECT_TRUE(is_held(user));
    std::optional<State> state = read_session(user);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->chinese);
    state->chinese = true;
    put_single(state->screen, 3, 4, 0x4E, 'k');
    ASSERT_TRUE(write_session(user, *state));
    std::optional<State> seen = read_session(*holder);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->chinese);
    EXPECT_EQ(cell_at(seen->screen, 3, 4).ch, 'k');

    std::string path = holder->path();
    holder.reset(); // the holder ends: the session is finished
    SessionFile late;
    EXPECT_EQ(open_session(path, true, late), Reach::stale);
    EXPECT_EQ(open_session(path, false, late), Reach::ok) << "a finished session can be shown";
}

TEST(SessionFile, RefusesSessionsThatAreNotSafe) {
    TempDir tmp;
    std::string dir = private_dir(tmp);
    std::string error;
    std::optional<SessionFile> holder = create_session(dir, error);
    ASSERT_TRUE(holder) << error;
    const std::string& path = holder->path();
    SessionFile f;

    EXPECT_EQ(open_session(dir + "/session-none", false, f), Reach::missing);
    EXPECT_EQ(open_session("", false, f), Reach::missing);

    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(open_session(path, false, f), Reach::not_private);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);

    if (geteuid() == 0) { // only root can give a file away
        ASSERT_EQ(chown(path.c_str(), 4242, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(open_session(path, false, f), Reach::not_private) << "another user's file";
        ASSERT_EQ(chown(path.c_str(), 0, static_cast<gid_t>(-1)), 0);
    }

    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(open_session(path, false, f), Reach::not_private) << "folder open to others";
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);

    std::string link = dir + "/session-link";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(open_session(link, false, f), Reach::not_private);
    std::string hard = dir + "/session-hard";
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    EXPECT_EQ(open_session(path, false, f), Reach::not_private) << "a second name";
    ASSERT_EQ(unlink(hard.c_str()), 0);

    ASSERT_EQ(open_session(path, true, f), Reach::ok);
    std::string bytes = testsupport::read_file(path);
    bytes[0] = 'X';
    testsupport::write_file(path, bytes);
    EXPECT_EQ(open_session(path, true, f), Reach::damaged);
    EXPECT_FALSE(read_session(*holder));
    testsupport::write_file(path, bytes.substr(0, 100));
    EXPECT_EQ(open_session(path, true, f), Reach::damaged);
    testsupport::write_file(path, "");
    EXPECT_EQ(open_session(path, true, f), Reach::damaged);
}

TEST(SessionFile, LastSessionIsRecordedByName) {
    TempDir tmp;
    std::string dir = private_dir(tmp);
    EXPECT_FALSE(last_session(dir));
    ASSERT_TRUE(set_last_session(dir, dir + "/session-abc123"));
    EXPECT_EQ(last_session(dir), dir + "/session-abc123");
    EXPECT_EQ(mode_of(dir + "/last"), 0600u);
    for (const char* bad : {"../session-x", "session-", "other", "session-a/b", ""}) {
        testsupport::write_file(dir + "/last", bad);
        EXPECT_FALSE(last_session(dir)) << bad;
    }
}

TEST(SessionFile, FinishedSessionsAreRemovedHeldOnesKept) {
    TempDir tmp;
    std::string dir = private_dir(tmp);
    std::string error;
    std::optional<SessionFile> held = create_session(dir, error);
    std::optional<SessionFile> finished = create_session(dir, error);
    std::optional<SessionFile> kept = create_session(dir, error);
    ASSERT_TRUE(held && finished && kept) << error;
    std::string finished_path = finished->path(), kept_path = kept->path();
    finished.reset();
    kept.reset();
    testsupport::write_file(dir + "/notes", "mine");
    remove_finished_sessions(dir, kept_path);
    EXPECT_EQ(access(held->path().c_str(), F_OK), 0);
    EXPECT_EQ(access(kept_path.c_str(), F_OK), 0);
    EXPECT_NE(access(finished_path.c_str(), F_OK), 0);
    EXPECT_EQ(access((dir + "/notes").c_str(), F_OK), 0);
}

} // namespace
} // namespace kiros
