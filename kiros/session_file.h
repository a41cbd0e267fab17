// Session files: where they live, how one is made and held, and how a program reaches one.
//
// Sessions live in a private folder (KIROS_SESSION_DIR, else $XDG_RUNTIME_DIR/kiros, else
// /tmp/kiros-UID), a directory of the user's own with no access for anyone else. Each session
// is one file there, created 0600. Two kinds of lock sit on it, both open-file-description
// (OFD) locks on byte ranges, so that they never meet:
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
#include <utility>

namespace kiros {

// Names the session a program's machine uses; set by `kiros run` for the program it starts.
constexpr const char* session_env = "KIROS_SESSION";
// Chooses the private folder (tests point it at a folder of their own).
constexpr const char* session_dir_env = "KIROS_SESSION_DIR";

// An open session file; closing it releases a hold on it.
class SessionFile {
  public:
    SessionFile() = default;
    SessionFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    SessionFile(SessionFile&& other) noexcept;
    SessionFile& operator=(SessionFile&& other) noexcept;
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;
    ~SessionFile();

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// The folder the environment chooses; dir_env and xdg_env may be null or empty.
std::string session_folder(const char* dir_env, const char* xdg_env, uid_t uid);

// A folder of uid's own, a real directory, with no access for group or others.
bool is_private_folder(const std::string& dir, uid_t uid);

// Creates the folder (0700) when missing; false, with a message, when it is not private.
bool prepare_folder(const std::string& dir, std::string& error);

// A new session in dir with a blank screen, held by the returned file while it is open.
std::optional<SessionFile> create_session(const std::string& dir, std::string& error);

enum class Reach {
    ok,
    missing,     // no such file, or it cannot be opened
    not_private, // not a 0600 regular file of this user in a private folder
    damaged,     // its bytes are not a session of this user
    stale,       // no `kiros` holds it any more
};

// Opens the session at path for use, checking everything listed in Reach; with need_held
// a session nobody holds is stale. Only a regular file is ever opened: a link, a folder, a
// FIFO or a device at path is not_private, untouched.
Reach open_session(const std::string& path, bool need_held, SessionFile& out);

// Somebody (another open file) holds the session open in file.
bool is_held(const SessionFile& file);

enum class LockKind {
    shared,    // a call that only reads the session, or a reader
    exclusive, // a call that changes it
};

// The call lock on a session, held while it lives; waits for it. held() is false only when
// the lock cannot be had at all (the file is gone bad underneath, say).
class CallLock {
  public:
    CallLock(const SessionFile& file, LockKind kind);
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

// The session `kiros show` shows when not inside one: the one started last in dir.
bool set_last_session(const std::string& dir, const std::string& path);
std::optional<std::string> last_session(const std::string& dir);
// The file in dir that names the session started last.
std::string last_session_file(const std::string& dir);

// Deletes the finished sessions in dir other than keep: only files that pass every check of
// open_session; anything else under a session name is left alone.
void remove_finished_sessions(const std::string& dir, const std::string& keep);

} // namespace kiros
