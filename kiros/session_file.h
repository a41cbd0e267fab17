// Session files: where they live, how one is made and held, and how a program reaches one.
//
// Sessions live in a private folder (KIROS_SESSION_DIR, else $XDG_RUNTIME_DIR/kiros, else
// /tmp/kiros-UID), a directory of the user's own with no access for anyone else. The folder is
// opened once, checked on its descriptor, and every later step in it goes through that
// descriptor: a folder swapped for a link or another folder by name meanwhile changes nothing.
// Each session is one file there, created 0600. Two kinds of lock sit on it, both
// open-file-description (OFD) locks on byte ranges, so that they never meet:
//   - the hold: the `kiros` process that started the session keeps a write lock on the byte
//     just past the record for as long as the session lasts; a session nobody holds is
//     finished (stale): it can still be shown, but a program no longer finds KIROS in it;
//   - the call lock, on the record's bytes: taken for the length of one KIROS call (exclusive
//     for a call that changes the session, shared for the others) and by every reader, so one
//     call at a time changes the record and no one reads it half written.
#pragma once

#include "kiros/services.h"
#include "kiros/session.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace kiros {

// Names the session a program's machine uses; set by `kiros run` for the program it starts.
constexpr const char* session_env = "KIROS_SESSION";
// Chooses the private folder (tests point it at a folder of their own).
constexpr const char* session_dir_env = "KIROS_SESSION_DIR";

// An open session folder: its descriptor, and its path for messages and for the names of the
// sessions in it.
class SessionFolder {
  public:
    SessionFolder() = default;
    SessionFolder(int fd, std::string path);
    SessionFolder(SessionFolder&& other) noexcept;
    SessionFolder& operator=(SessionFolder&& other) noexcept;
    SessionFolder(const SessionFolder&) = delete;
    SessionFolder& operator=(const SessionFolder&) = delete;
    ~SessionFolder();

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// An open session file, with its folder's descriptor and its name there; closing it releases a
// hold on it.
class SessionFile {
  public:
    SessionFile() = default;
    // Takes both descriptors.
    SessionFile(int fd, int folder_fd, std::string name, std::string path);
    SessionFile(SessionFile&& other) noexcept;
    SessionFile& operator=(SessionFile&& other) noexcept;
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;
    ~SessionFile();

    int fd() const { return fd_; }
    int folder_fd() const { return folder_fd_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    int folder_fd_ = -1;
    std::string name_;
    std::string path_;
};

// The folder the environment chooses; dir_env and xdg_env may be null or empty.
std::string session_folder(const char* dir_env, const char* xdg_env, uid_t uid);

enum class FolderReach {
    ok,
    missing, // no such folder (or, with create, it cannot be made: see the message)
    refused, // not private, or it cannot be opened: see the message
};

// Opens dir (its last part never through a link) and checks it on the descriptor: a folder of
// this user's own with no access for group or others. With create, a missing folder is made
// (0700; its parents are not). On anything but ok, a message in error.
FolderReach open_folder(const std::string& dir, bool create, SessionFolder& out,
                        std::string& error);

// Creates the folder (0700) when missing; false, with a message, when it is not private.
bool prepare_folder(const std::string& dir, std::string& error);

// A new session in the folder with a blank screen, held by the returned file while it is open.
std::optional<SessionFile> create_session(const SessionFolder& folder, std::string& error);
// The same in the folder at dir, which must be private already.
std::optional<SessionFile> create_session(const std::string& dir, std::string& error);

enum class Reach {
    ok,
    missing,     // no such file, or it cannot be opened
    not_private, // not a 0600 regular file of this user in a private folder
    damaged,     // its bytes are not a session of this user
    stale,       // no `kiros` holds it any more
};

// Opens the session at path for use, checking everything listed in Reach; with need_held
// a session nobody holds is stale. The folder is checked first, on its descriptor; only a
// regular file is ever opened in it, never through a link and never waiting: a link, a folder,
// a FIFO or a device at path is not_private.
Reach open_session(const std::string& path, bool need_held, SessionFile& out);
// The same for the session `name` in an open folder.
Reach open_session(const SessionFolder& folder, const std::string& name, bool need_held,
                   SessionFile& out);

// Somebody (another open file) holds the session open in file.
bool is_held(const SessionFile& file);

enum class LockKind {
    shared,    // a call that only reads the session, or a reader
    exclusive, // a call that changes it
};

enum class LockWait {
    yes, // wait until the lock is granted
    no,  // take it only if it is free now
};

// The call lock on a session, held while it lives. held() is false when the lock cannot be had
// at all (the file is gone bad underneath, say) or, with LockWait::no, is not free at once.
class CallLock {
  public:
    CallLock(const SessionFile& file, LockKind kind, LockWait wait = LockWait::yes);
    ~CallLock();
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;

    bool held() const { return held_; }

  private:
    int fd_;
    bool held_;
};

// With a CallLock held: the record's bytes, when the file still holds exactly a record's size;
// nothing otherwise.
std::optional<SessionBytes> read_record(const SessionFile& file);
// With an exclusive CallLock held: writes the bytes of `now` that differ from `before`, the
// record as it was read.
bool write_changes(const SessionFile& file, const SessionBytes& before, const SessionBytes& now);

// Each under a CallLock of its own: the state of the session (nothing when the file is no
// longer a private session file of this user), and the whole state written back.
std::optional<State> read_session(const SessionFile& file);
bool write_session(const SessionFile& file, const State& state);

// Deletes the session that `file` was opened on, under an exclusive CallLock, once no call is
// in progress; false, with a message, when its name no longer leads to that very file.
bool delete_session(const SessionFile& file, std::string& error);

// The folder's note of the session started last, which `kiros show` shows when not inside one.
// Recorded as the session's name; read only from a regular 0600 file of this user's.
bool set_last_session(const SessionFile& file);
std::optional<std::string> last_session(const SessionFolder& folder);
// Removes the note when it names `file`.
void forget_last_session(const SessionFile& file);
// Whether path names the note in the folder of `file`.
bool is_last_note(const SessionFile& file, const std::string& path);
// Whether the descriptor `fd` is open on the note in the folder of `file`.
bool is_last_note(const SessionFile& file, int fd);

// Deletes the finished sessions in the folder of `keep`, other than keep: only files that pass
// every check of open_session; anything else under a session name is left alone.
void remove_finished_sessions(const SessionFile& keep);

} // namespace kiros
