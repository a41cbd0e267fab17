// Another local user against `kiros`: a FIFO planted as the note of the last session, and a
// session folder swapped for a link to a folder of the victim's while the victim starts
// sessions. Run as root against the user "nobody" where the other user is needed.
#include "tests/support/other_user.h"
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/close_range.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::OtherUser;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;

// How long a command may take before it is taken to hang (a FIFO opened for reading waits for
// a writer that never comes).
constexpr const char* hang_seconds = "20";

// Runs kiros under timeout(1): a hang is status 124 instead of a test that never ends.
testsupport::RunResult kiros_bounded(const std::vector<std::string>& args,
                                     const RunOptions& options) {
    std::vector<std::string> all{hang_seconds, testsupport::bin_path("kiros")};
    all.insert(all.end(), args.begin(), args.end());
    return run_program("/usr/bin/timeout", all, options);
}

std::string not_private(const std::string& dir) {
    return "kiros: the session folder " + dir +
           " is not private (it must be a directory of yours with mode 0700)\n";
}

// The commands that read a session folder without making one.
const std::vector<std::vector<std::string>> readers = {
    {"show"}, {"end"}, {"show", "--png", "shot.png"}};

// Where the planted folder is and how kiros is told of it.
struct Place {
    const char* env;    // KIROS_SESSION_DIR or XDG_RUNTIME_DIR
    const char* folder; // the session folder below the scratch folder
    const char* value;  // what env is set to, below the scratch folder
};

const Place places[] = {
    {"KIROS_SESSION_DIR", "shared/kiros", "shared/kiros"},
    {"XDG_RUNTIME_DIR", "shared/kiros", "shared"},
};

RunOptions options_for(const TempDir& tmp, const Place& place) {
    RunOptions options = testsupport::session_options(tmp);
    options.cwd = tmp.path();
    options.env.erase("KIROS_SESSION_DIR");
    options.unset_env.push_back(place.env == std::string("XDG_RUNTIME_DIR") ? "KIROS_SESSION_DIR"
                                                                            : "XDG_RUNTIME_DIR");
    options.env[place.env] = tmp.file(place.value);
    return options;
}

// A scratch folder the other user may pass through, holding "shared", a folder of that user's.
void share_with(const TempDir& tmp, const OtherUser& user) {
    ASSERT_EQ(chmod(tmp.path().c_str(), 0711), 0);
    ASSERT_EQ(mkdir(tmp.file("shared").c_str(), 0755), 0);
    ASSERT_EQ(chown(tmp.file("shared").c_str(), user.uid, user.gid), 0);
}

// A FIFO as the folder's note of the last session: show, end and show --png never wait on it.
// The folder is the other user's (refused before anything in it is opened), or one's own but
// open to others (the same), or one's own and private (the FIFO is no note: no session).
TEST(KirosAttack, AFifoAsTheLastSessionNoteIsNeverWaitedOn) {
    const struct {
        bool other;  // the folder and the FIFO are the other user's
        mode_t mode; // the folder's mode
        bool refused;
    } cases[] = {{true, 0700, true}, {true, 0755, true}, {false, 0755, true}, {false, 0700, false}};
    for (const Place& place : places) {
        for (const auto& c : cases) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
            const std::string what = std::string(place.env) +
                                     (c.other ? ", the other user's folder " : ", own folder ") +
                                     mode;
            std::optional<OtherUser> user = testsupport::other_user();
            if (c.other && !user) {
                std::printf("skipped %s: %s\n", what.c_str(),
                            testsupport::why_no_other_user().c_str());
                continue;
            }
            TempDir tmp;
            const std::string dir = tmp.file(place.folder);
            if (c.other) {
                share_with(tmp, *user);
                ASSERT_EQ(testsupport::as_user(*user,
                                               [&] {
                                                   return mkdir(dir.c_str(), c.mode) == 0 &&
                                                                  chmod(dir.c_str(), c.mode) == 0 &&
                                                                  mkfifo((dir + "/last").c_str(),
                                                                         0600) == 0
                                                              ? 0
                                                              : 1;
                                               }),
                          0)
                    << what;
            } else {
                ASSERT_EQ(mkdir(tmp.file("shared").c_str(), 0755), 0);
                ASSERT_EQ(mkdir(dir.c_str(), c.mode), 0);
                ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
                ASSERT_EQ(mkfifo((dir + "/last").c_str(), 0600), 0);
            }
            for (const auto& args : readers) {
                auto r = kiros_bounded(args, options_for(tmp, place));
                const std::string command =
                    what + ": " + args[0] + " " + std::to_string(args.size());
                EXPECT_EQ(r.status, 1) << command << " (124: it hung)";
                const std::string none =
                    args[0] == "end" ? "kiros: no session to end\n" : "kiros: no session to show\n";
                EXPECT_EQ(r.err, c.refused ? not_private(dir) : none) << command;
                EXPECT_EQ(r.out, "") << command;
                EXPECT_FALSE(std::filesystem::exists(tmp.file("shot.png"))) << command;
                struct stat st;
                EXPECT_TRUE(lstat((dir + "/last").c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
                    << command << ": the FIFO is left as it was";
            }
        }
    }
}

// The same in the folder of the default place, /tmp/kiros-UID: in a mount namespace of its own
// with a fresh /tmp, so that the machine's own /tmp is never touched.
TEST(KirosAttack, AFifoInTheDefaultFolderOfAnotherUserIsNeverWaitedOn) {
    std::optional<OtherUser> user = testsupport::other_user();
    if (!user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    // kiros is reached through a descriptor opened before /tmp is covered (the build may be
    // below /tmp).
    const std::string script =
        "exec 3<\"$KIROS\" || exit 1; "
        "mount -t tmpfs -o mode=1777 kiros-test /tmp || exit 77; "
        "dir=/tmp/kiros-$(id -u); "
        "setpriv --reuid=$OTHER_UID --regid=$OTHER_GID --clear-groups -- "
        "sh -c 'mkdir -m 700 \"$1\" && mkfifo -m 600 \"$1/last\"' sh \"$dir\" || exit 1; "
        "cd /tmp || exit 1; "
        "for args in show end 'show --png shot.png'; do "
        "  timeout 20 /dev/fd/3 $args; echo \"$args: $?\"; "
        "done; "
        "test -p \"$dir/last\" && echo 'fifo kept'; test -e shot.png && echo 'picture written'; "
        "exit 0";
    RunOptions options;
    options.no_stdin = true;
    options.env = {{"KIROS", testsupport::bin_path("kiros")},
                   {"OTHER_UID", std::to_string(user->uid)},
                   {"OTHER_GID", std::to_string(user->gid)},
                   {"LC_ALL", "C.UTF-8"}};
    options.unset_env = {"KIROS_SESSION", "KIROS_SESSION_DIR", "XDG_RUNTIME_DIR"};
    auto r = run_program("/usr/bin/unshare", {"--mount", "sh", "-c", script}, options);
    if (r.status == 77 || (r.status != 0 && r.err.find("unshare") != std::string::npos))
        GTEST_SKIP() << "no mount namespace of its own can be made here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "show: 1\nend: 1\nshow --png shot.png: 1\nfifo kept\n") << "124: it hung";
    const std::string message = not_private("/tmp/kiros-" + std::to_string(geteuid()));
    EXPECT_EQ(r.err, message + message + message);
}

// The other user swaps the session folder, in a folder of theirs, with a link to a folder of
// the victim's, over and over (renameat2 RENAME_EXCHANGE), while the victim starts sessions:
// nothing is ever written into the victim's folder or left there.
TEST(KirosAttack, ASessionFolderSwappedForALinkMeanwhileIsNeverLeft) {
    std::optional<OtherUser> user = testsupport::other_user();
    if (!user)
        GTEST_SKIP() << testsupport::why_no_other_user();
    constexpr int rounds = 300;
    for (const Place& place : places) {
        TempDir tmp;
        share_with(tmp, *user);
        const std::string victim = tmp.file("victim");
        ASSERT_EQ(mkdir(victim.c_str(), 0700), 0);
        testsupport::write_file(victim + "/last", "precious");
        ASSERT_EQ(chmod((victim + "/last").c_str(), 0600), 0);
        const RunOptions options = options_for(tmp, place);
        // The victim's first run makes the folder: the victim's own, 0700.
        ASSERT_EQ(kiros_bounded({"run", "true"}, options).status, 0) << place.env;

        const std::string dir = tmp.file(place.folder), link = tmp.file("shared/link");
        const std::string stop = tmp.file("stop"), count = tmp.file("shared/count");
        std::thread swapper([&] {
            testsupport::as_user(*user, [&] {
                // Nothing of the test's own (the pipes of a run) may stay open here.
                close_range(3, ~0u, 0);
                if (symlink(victim.c_str(), link.c_str()) != 0)
                    return 1;
                long swaps = 0;
                // Bounded, should the stop never be seen.
                for (long i = 0; i < 100'000'000 && access(stop.c_str(), F_OK) != 0; ++i)
                    swaps += renameat2(AT_FDCWD, dir.c_str(), AT_FDCWD, link.c_str(),
                                       RENAME_EXCHANGE) == 0;
                testsupport::write_file(count, std::to_string(swaps));
                return 0;
            });
        });
        // The swapper is forked before any run starts, so it holds none of a run's pipes.
        struct stat st;
        for (int i = 0; i < 60'000 && lstat(link.c_str(), &st) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int started = 0, refused = 0;
        for (int i = 0; i < rounds; ++i) {
            auto r = kiros_bounded({"run", "true"}, options);
            started += r.status == 0;
            refused += r.status == 125;
            EXPECT_TRUE(r.status == 0 || r.status == 125) << place.env << ": " << r.status << r.err;
        }
        testsupport::write_file(stop, "");
        swapper.join();
        EXPECT_GT(std::stol(testsupport::read_file(count)), 0) << "the folder was swapped";
        EXPECT_EQ(testsupport::files_in(victim), std::set<std::string>{"last"}) << place.env;
        EXPECT_EQ(testsupport::read_file(victim + "/last"), "precious") << place.env;
        std::printf("%s: %d runs started a session, %d found a link and were refused\n", place.env,
                    started, refused);
    }
}

} // namespace
