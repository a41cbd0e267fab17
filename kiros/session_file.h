// Session files: where they live, how one is made and held, and how a program reaches one.
//
// Sessions live in a private folder (KIROS_SESSION_DIR, else $XDG_RUNTIME_DIR/kiros, else
// /tmp/kiros-UID), a directory of the user's own with no access for anyone else. Each session
// is one file there, created 0600. The `kiros` process that started a session holds an
// exclusive lock on it for as long as the session lasts; a session nobody holds is finished
// (stale): it can still be shown, but a program no longer finds KIROS in it.
#pragma once

#include "kiros/services.h"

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
// a session nobody holds is stale.
Reach open_session(const std::string& path, bool need_held, SessionFile& out);

// Somebody (another open file) holds the session open in file.
bool is_held(const SessionFile& file);

std::optional<State> read_session(const SessionFile& file);
bool write_session(const SessionFile& file, const State& state);

// The session `kiros show` shows when not inside one: the one started last in dir.
bool set_last_session(const std::string& dir, const std::string& path);
std::optional<std::string> last_session(const std::string& dir);

// Deletes the finished sessions in dir other than keep.
void remove_finished_sessions(const std::string& dir, const std::string& keep);

} // namespace kiros
