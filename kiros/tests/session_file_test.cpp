// Session files: the private folder, holding a session, and refusing what is not safe.
#include "kiros/session_file.h"

#include "kiros/session.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiros {
namespace {

using testsupport::TempDir;

// Uses lstat, so a link is judged itself and not by its target. The mask drops the file type but
// keeps the setuid, setgid and sticky bits, so 0700 means that none of these is set either.
mode_t mode_of(const std::string& path) {
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A private session folder inside a scratch folder.
std::string private_dir(const TempDir& tmp) {
    std::string dir = tmp.file("sessions");
    std::string error;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and so works only in
    // functions returning void.
    EXPECT_TRUE(prepare_folder(dir, error)) << error;
    return dir;
}

TEST(SessionFolder, ChosenByTheEnvironment) {
    // The first argument wins whenever it is not empty; an empty one counts like a null one, as
    // the next case shows.
    EXPECT_EQ(session_folder("/x/s", "/run/user/7", 7), "/x/s");
    EXPECT_EQ(session_folder("", "/run/user/7", 7), "/run/user/7/kiros");
    EXPECT_EQ(session_folder(nullptr, nullptr, 7), "/tmp/kiros-7");
    // A relative runtime folder is passed over, and the choice falls back to the name in /tmp made
    // from the user number 7.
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
    // The mode is set by chmod because the one given to mkdir is cut down by the umask, which
    // could leave the folder private after all.
    ASSERT_EQ(chmod(open_dir.c_str(), 0755), 0);
    EXPECT_FALSE(prepare_folder(open_dir, error));
    EXPECT_NE(error.find("not private"), std::string::npos);

    std::string link = tmp.file("link");
    // The link leads to a folder that was just accepted, so the refusal can only be due to the
    // link itself.
    ASSERT_EQ(symlink(dir.c_str(), link.c_str()), 0);
    EXPECT_FALSE(prepare_folder(link, error));

    std::string file = tmp.file("file");
    testsupport::write_file(file, "x");
    EXPECT_FALSE(prepare_folder(file, error));
}

// What open_folder takes for a session folder, checked on the descriptor it opened.
TEST(SessionFolder, OnlyAPrivateFolderOfOnesOwnIsOpened) {
    TempDir tmp;
    const std::string dir = private_dir(tmp);
    ASSERT_EQ(mkdir(tmp.file("open").c_str(), 0700), 0);
    // Access for the group alone, with none for others, is already enough to be refused.
    ASSERT_EQ(chmod(tmp.file("open").c_str(), 0750), 0);
    ASSERT_EQ(symlink(dir.c_str(), tmp.file("link").c_str()), 0);
    testsupport::write_file(tmp.file("file"), "x");
    ASSERT_EQ(mkdir(tmp.file("theirs").c_str(), 0700), 0);
    // Without root the folder "theirs" stays the user's own with mode 0700, so the table expects
    // it to be opened; as root it is given away and must be refused.
    const bool root = geteuid() == 0;
    if (root) { // only root can give a folder away
        ASSERT_EQ(chown(tmp.file("theirs").c_str(), 4242, 4242), 0);
    }
    // Trailing slashes on a real folder do no harm. After a link they matter: the system follows a
    // link whose name ends in a slash, so that case makes sure the slash does not carry the check
    // past the link.
    const struct {
        std::string path;
        FolderReach reach;
    } cases[] = {
        {dir, FolderReach::ok},
        {dir + "/", FolderReach::ok},
        {dir + "//", FolderReach::ok},
        {tmp.file("missing"), FolderReach::missing},
        {tmp.file("missing/below"), FolderReach::missing},
        {tmp.file("open"), FolderReach::refused},
        {tmp.file("link"), FolderReach::refused},
        {tmp.file("link") + "/", FolderReach::refused},
        {tmp.file("file"), FolderReach::refused},
        {tmp.file("theirs"), root ? FolderReach::refused : FolderReach::ok},
        {"/", FolderReach::refused},
    };
    for (const auto& c : cases) {
        // New for each case, so a descriptor from an earlier success cannot be taken for one of
        // this case.
        SessionFolder folder;
        std::string error;
        EXPECT_EQ(open_folder(c.path, false, folder, error), c.reach) << c.path << ": " << error;
        EXPECT_EQ(folder.fd() >= 0, c.reach == FolderReach::ok) << c.path;
        if (c.reach == FolderReach::refused) {
            EXPECT_NE(error.find("is not private"), std::string::npos) << c.path << ": " << error;
        }
    }
    SessionFolder made;
    std::string error;
    // With `true` a missing folder is made, and made private.
    EXPECT_EQ(open_folder(tmp.file("new"), true, made, error), FolderReach::ok) << error;
    EXPECT_EQ(mode_of(tmp.file("new")), 0700u);
    // Only the last part of the path is created: the folder "missing" above it does not exist, so
    // the result is still missing.
    EXPECT_EQ(open_folder(tmp.file("missing/below"), true, made, error), FolderReach::missing);
    // rfind with position 0 can match only at the start, so this checks how the message begins and
    // leaves its ending open.
    EXPECT_EQ(error.rfind("cannot create the session folder " + tmp.file("missing/below"), 0), 0u)
        << error;
}

// Once open, the folder is used only through its descriptor: moved away and replaced by a link
// to another folder (as another user can do in a folder of theirs), every later step still
// happens in the folder that was checked, and nothing reaches the other one.
TEST(SessionFolder, EveryStepAfterTheOpenStaysInTheFolderOpened) {
    TempDir tmp;
    const std::string dir = private_dir(tmp), moved = tmp.file("moved"), other = tmp.file("other");
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    std::string error;
    SessionFolder folder;
    ASSERT_EQ(open_folder(dir, false, folder, error), FolderReach::ok) << error;
    // Made and let go before the folder is moved, to give the later sweep a finished session that
    // it must find in the moved folder.
    std::optional<SessionFile> finished = create_session(folder, error);
    ASSERT_TRUE(finished) << error;
    const std::string finished_name = finished->name();
    finished.reset();

    ASSERT_EQ(rename(dir.c_str(), moved.c_str()), 0);
    // From here the old path leads to `other`, while `folder` still holds the descriptor of the
    // folder now called "moved". A step that went by path would leave something in `other` or miss
    // what is in "moved".
    ASSERT_EQ(symlink(other.c_str(), dir.c_str()), 0);
    std::optional<SessionFile> file = create_session(folder, error);
    ASSERT_TRUE(file) << error;
    // The path is text built from the name the folder was opened under. It now leads through the
    // link, so it no longer says where the file really is.
    EXPECT_EQ(file->path(), dir + "/" + file->name()) << "named as the folder was opened";
    ASSERT_TRUE(set_last_session(*file));
    remove_finished_sessions(*file);
    EXPECT_EQ(last_session(folder), file->name());
    // The object stays usable after its file is deleted: the next line still needs its name and
    // folder to forget the note.
    ASSERT_TRUE(delete_session(*file, error)) << error;
    forget_last_session(*file);

    EXPECT_TRUE(std::filesystem::is_empty(other)) << "nothing reached the folder of the link";
    EXPECT_FALSE(std::filesystem::exists(moved + "/" + finished_name)) << "the sweep was there";
    EXPECT_FALSE(std::filesystem::exists(moved + "/last")) << "the note was made and forgotten";
    // The finished session went with the sweep, the new one with delete_session and the note with
    // forget_last_session, so nothing may be left.
    EXPECT_TRUE(std::filesystem::is_empty(moved));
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
    // The `true` asks for a session that someone holds; the end of this test shows the same path
    // failing with `true` and opening with `false` once the holder is gone.
    ASSERT_EQ(open_session(holder->path(), true, user), Reach::ok);
    EXPECT_TRUE(is_held(user));
    std::optional<State> state = read_session(user);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->chinese);
    state->chinese = true;
    put_single(state->screen, 3, 4, 0x4E, 'k');
    ASSERT_TRUE(write_session(user, *state));
    // Read through the holder's own open file, so what the user wrote is seen by both without
    // reopening.
    std::optional<State> seen = read_session(*holder);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->chinese);
    EXPECT_EQ(cell_at(seen->screen, 3, 4).ch, 'k');

    // Copied because the next line destroys the object the path comes from.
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
    // A reference into the holder, which therefore has to live until the end of the test.
    const std::string& path = holder->path();
    SessionFile f;

    EXPECT_EQ(open_session(dir + "/session-none", false, f), Reach::missing);
    EXPECT_EQ(open_session("", false, f), Reach::missing);

    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(open_session(path, false, f), Reach::not_private);
    // Each fault is undone before the next is made, so that every refusal has one cause.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);

    if (geteuid() == 0) { // only root can give a file away
        // A group of -1 leaves the group as it is; only the owner changes.
        ASSERT_EQ(chown(path.c_str(), 4242, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(open_session(path, false, f), Reach::not_private) << "another user's file";
        ASSERT_EQ(chown(path.c_str(), 0, static_cast<gid_t>(-1)), 0);
    }

    // The file itself is back to 0600 here, so this refusal comes from the folder's mode alone.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(open_session(path, false, f), Reach::not_private) << "folder open to others";
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);

    std::string link = dir + "/session-link";
    // This link may stay for the rest of the test: a symbolic link does not add to the link count
    // of its target, while the hard link made next does and has to be removed again.
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(open_session(link, false, f), Reach::not_private);
    std::string hard = dir + "/session-hard";
    // Written with :: because the local string `link` hides the system call of that name.
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    EXPECT_EQ(open_session(path, false, f), Reach::not_private) << "a second name";
    ASSERT_EQ(unlink(hard.c_str()), 0);

    ASSERT_EQ(open_session(path, true, f), Reach::ok);
    std::string bytes = testsupport::read_file(path);
    // One changed byte at the very start, with the size untouched, so it is the content that gives
    // the damage away.
    bytes[0] = 'X';
    testsupport::write_file(path, bytes);
    EXPECT_EQ(open_session(path, true, f), Reach::damaged);
    // The holder opened the file while it was whole, so this shows that the content is checked at
    // each read and not only on opening.
    EXPECT_FALSE(read_session(*holder));
    // Cut off after 100 bytes, and then empty below: a record that is too short counts as damaged,
    // not as missing.
    testsupport::write_file(path, bytes.substr(0, 100));
    EXPECT_EQ(open_session(path, true, f), Reach::damaged);
    testsupport::write_file(path, "");
    EXPECT_EQ(open_session(path, true, f), Reach::damaged);
}

TEST(SessionFile, OnlyARegularFileIsEverOpened) {
    TempDir tmp;
    std::string dir = private_dir(tmp);
    SessionFile f;
    // A FIFO would block an open for reading and a device could act on one: neither is opened.
    ASSERT_EQ(mkfifo((dir + "/session-fifo").c_str(), 0600), 0);
    EXPECT_EQ(open_session(dir + "/session-fifo", false, f), Reach::not_private);
    ASSERT_EQ(mkdir((dir + "/session-dir").c_str(), 0700), 0);
    EXPECT_EQ(open_session(dir + "/session-dir", false, f), Reach::not_private);
    EXPECT_EQ(open_session("/dev/null", false, f), Reach::not_private);
    // After a refusal the object holds no descriptor.
    EXPECT_EQ(f.fd(), -1);
}

// Whether a second open file of the session is granted the call lock of `kind` at once while
// `first` holds one: asked without waiting, so the answer is the lock's own, not a clock's.
bool second_gets_lock(const std::string& path, LockKind first, LockKind kind) {
    SessionFile a, b;
    EXPECT_EQ(open_session(path, true, a), Reach::ok);
    EXPECT_EQ(open_session(path, true, b), Reach::ok);
    bool at_once = false;
    {
        // Both locks end with this block, the probe first, so the request after it meets a free
        // session.
        CallLock held(a, first);
        EXPECT_TRUE(held.held());
        CallLock probe(b, kind, LockWait::no);
        // The answer is copied out because the probe is gone after the block.
        at_once = probe.held();
    }
    CallLock after(b, kind, LockWait::no);
    EXPECT_TRUE(after.held()) << "granted at once when the first is let go";
    return at_once;
}

TEST(SessionFile, OneCallChangesTheSessionAtATime) {
    TempDir tmp;
    std::string dir = private_dir(tmp), error;
    std::optional<SessionFile> holder = create_session(dir, error);
    ASSERT_TRUE(holder) << error;
    // Two shared locks go together; each pair with an exclusive one in it, in either order, must
    // be refused.
    EXPECT_TRUE(second_gets_lock(holder->path(), LockKind::shared, LockKind::shared));
    EXPECT_FALSE(second_gets_lock(holder->path(), LockKind::shared, LockKind::exclusive));
    EXPECT_FALSE(second_gets_lock(holder->path(), LockKind::exclusive, LockKind::shared));
    EXPECT_FALSE(second_gets_lock(holder->path(), LockKind::exclusive, LockKind::exclusive));
    // The holder's hold and the call lock never meet: the holder takes the call lock, and the
    // session still shows as held to others.
    SessionFile other;
    ASSERT_EQ(open_session(holder->path(), true, other), Reach::ok);
    CallLock mine(*holder, LockKind::exclusive);
    EXPECT_TRUE(mine.held());
    EXPECT_TRUE(is_held(other));
    EXPECT_FALSE(is_held(*holder)) << "its own hold does not count";
}

TEST(SessionFile, WriteChangesWritesOnlyTheBytesThatDiffer) {
    TempDir tmp;
    std::string dir = private_dir(tmp), error;
    std::optional<SessionFile> holder = create_session(dir, error);
    ASSERT_TRUE(holder) << error;
    // The file holds 0xAA everywhere; `before` says zeros, `now` changes two bytes of it.
    std::string file_bytes(sizeof(SessionRecord), '\xAA');
    // Filled with a value found in neither `before` nor `now`, so each byte that gets written
    // shows up in the file.
    testsupport::write_file(holder->path(), file_bytes);
    SessionBytes before{}, now{};
    now[100] = 1;
    now[5000] = 2;
    ASSERT_TRUE(write_changes(*holder, before, now));
    std::string after = testsupport::read_file(holder->path());
    ASSERT_EQ(after.size(), file_bytes.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The write is one run from the first difference to the last: bytes 100 to 5000 take their
        // values from `now`, zeros between the two changes included, and all outside keep AAh. The
        // file is not compared first, so `before` must match it wherever the unwritten bytes
        // matter.
        char expected = i == 100 ? 1 : i == 5000 ? 2 : i > 100 && i < 5000 ? 0 : '\xAA';
        ASSERT_EQ(after[i], expected) << i;
    }
    ASSERT_TRUE(write_changes(*holder, now, now));
    EXPECT_EQ(testsupport::read_file(holder->path()), after) << "nothing to write";
}

TEST(SessionFile, DeletingChecksTheNameStillLeadsToTheSession) {
    TempDir tmp;
    std::string dir = private_dir(tmp), error;
    std::optional<SessionFile> holder = create_session(dir, error);
    ASSERT_TRUE(holder) << error;
    SessionFile f;
    ASSERT_EQ(open_session(holder->path(), true, f), Reach::ok);
    // Another file put in its place meanwhile is not deleted.
    testsupport::write_file(dir + "/other", "precious");
    // The rename puts another file under the session's name, while `f` still has the old one open.
    // Deleting by name alone would now destroy the wrong file.
    ASSERT_EQ(rename((dir + "/other").c_str(), holder->path().c_str()), 0);
    EXPECT_FALSE(delete_session(f, error));
    EXPECT_NE(error.find("replaced"), std::string::npos) << error;
    EXPECT_EQ(testsupport::read_file(holder->path()), "precious");
}

TEST(SessionFile, LastSessionIsRecordedByName) {
    TempDir tmp;
    std::string dir = private_dir(tmp), error;
    SessionFolder folder;
    ASSERT_EQ(open_folder(dir, false, folder, error), FolderReach::ok) << error;
    EXPECT_FALSE(last_session(folder));
    std::optional<SessionFile> holder = create_session(folder, error);
    ASSERT_TRUE(holder) << error;
    ASSERT_TRUE(set_last_session(*holder));
    EXPECT_EQ(last_session(folder), holder->name());
    EXPECT_EQ(mode_of(dir + "/last"), 0600u);
    EXPECT_TRUE(is_last_note(*holder, dir + "/last"));
    EXPECT_FALSE(is_last_note(*holder, holder->path()));
    // In turn: a way out of the folder, the prefix with nothing after it, a name without the
    // prefix, a name with a slash in it, and an empty note.
    for (const char* bad : {"../session-x", "session-", "other", "session-a/b", ""}) {
        testsupport::write_file(dir + "/last", bad);
        // Gives the note the private mode it needs, so that only its text can be the reason it is
        // turned down.
        ASSERT_EQ(chmod((dir + "/last").c_str(), 0600), 0);
        EXPECT_FALSE(last_session(folder)) << bad;
    }
    // A note that is no private regular file is not read.
    testsupport::write_file(dir + "/last", holder->name());
    ASSERT_EQ(chmod((dir + "/last").c_str(), 0644), 0);
    EXPECT_FALSE(last_session(folder)) << "mode 0644";
    ASSERT_EQ(unlink((dir + "/last").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/last").c_str(), 0600), 0);
    EXPECT_FALSE(last_session(folder)) << "a FIFO, not waited on";
    ASSERT_EQ(unlink((dir + "/last").c_str()), 0);
    testsupport::write_file(tmp.file("elsewhere"), holder->name());
    // The target is a private regular file with a good name, so only the link stands in the way.
    ASSERT_EQ(chmod(tmp.file("elsewhere").c_str(), 0600), 0);
    ASSERT_EQ(symlink(tmp.file("elsewhere").c_str(), (dir + "/last").c_str()), 0);
    EXPECT_FALSE(last_session(folder)) << "a link";

    // Forgotten only when it names the session ended.
    ASSERT_EQ(unlink((dir + "/last").c_str()), 0);
    ASSERT_TRUE(set_last_session(*holder));
    std::optional<SessionFile> other = create_session(folder, error);
    ASSERT_TRUE(other) << error;
    // `other` is a session of the same folder, but the note names `holder`, so it must survive
    // this call.
    forget_last_session(*other);
    EXPECT_EQ(last_session(folder), holder->name());
    forget_last_session(*holder);
    EXPECT_FALSE(last_session(folder));
    // Looks for the file itself, as last_session also gives nothing for a note that is there but
    // unusable.
    EXPECT_NE(access((dir + "/last").c_str(), F_OK), 0);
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
    // Ends the hold only: the file stays in the folder as a finished session.
    finished.reset();
    kept.reset();
    // Finished too: the one the sweep is told to keep.
    SessionFile kept_file;
    // Opened with `false`, since nobody holds this session any more.
    ASSERT_EQ(open_session(kept_path, false, kept_file), Reach::ok);
    testsupport::write_file(dir + "/notes", "mine");
    // Under session names, things that are no sound session: all left alone.
    testsupport::write_file(dir + "/session-damaged", "not a session");
    // With the right mode, the damaged content is the only thing that sets this file apart from a
    // finished session.
    ASSERT_EQ(chmod((dir + "/session-damaged").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/session-fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/session-dir").c_str(), 0700), 0);
    // A sweep that followed this link would come to a real finished session.
    ASSERT_EQ(symlink(kept_path.c_str(), (dir + "/session-link").c_str()), 0);
    remove_finished_sessions(kept_file);
    // Kept because it is still held, although it is not the one passed to the sweep.
    EXPECT_EQ(access(held->path().c_str(), F_OK), 0);
    EXPECT_EQ(access(kept_path.c_str(), F_OK), 0);
    EXPECT_NE(access(finished_path.c_str(), F_OK), 0);
    for (const char* name : {"notes", "session-damaged", "session-fifo", "session-dir"})
        EXPECT_EQ(access((dir + "/" + name).c_str(), F_OK), 0) << name;
    struct stat st;
    // lstat looks at the link itself; access would follow it and only tell that the kept session
    // is there.
    EXPECT_EQ(lstat((dir + "/session-link").c_str(), &st), 0);
}

} // namespace
} // namespace kiros
