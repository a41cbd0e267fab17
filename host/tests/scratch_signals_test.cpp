// Scratch files and the signals that end a program: a held file is removed and the program still
// dies of the signal; ignored and caught signals are left to the program; nothing is done for a
// forked child; the signals are given back once nothing is held. Each case runs in a child
// process, which the signal ends.
#include "host/replace_file.h"
#include "host/scratch_signals.h"

#include "tests/support/child_process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::files_in;
using testsupport::in_child;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// Opens `name` to be replaced under a scratch name and writes part of the new file.
bool start_writing(host::ReplacingFile& f, const std::string& name) {
    if (!f.open(name, host::Sync::no, host::Scratch::named))
        return false;
    const std::string part(100000, 'n');
    return std::fwrite(part.data(), 1, part.size(), f.stream()) == part.size();
}

// Ends the calling process with SIGPIPE as a write to a pipe nobody reads does.
void write_to_a_closed_pipe() {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    close(fds[0]);
    (void)!write(fds[1], "x", 1);
}

const std::string old_bytes = "old bytes";

TEST(ScratchSignals, EachSignalRemovesTheScratchFileAndStillEndsTheProgram) {
    const std::vector<int> listed(host::scratch_signals().begin(), host::scratch_signals().end());
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        EXPECT_NE(std::find(listed.begin(), listed.end(), sig), listed.end()) << sig;
    for (int sig : listed) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        write_file(dir.file("out"), old_bytes);
        const int status = in_child([&] {
            host::ReplacingFile f;
            if (!start_writing(f, dir.file("out")))
                return 10;
            if (files_in(dir.path()).size() != 2)
                return 11; // the scratch file was not there to remove
            if (sig == SIGPIPE)
                write_to_a_closed_pipe();
            else
                kill(getpid(), sig);
            return 12;
        });
        EXPECT_EQ(status, 128 + sig);
        EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"out"});
        EXPECT_EQ(read_file(dir.file("out")), old_bytes);
    }
}

// The signal may come to any thread of the program.
TEST(ScratchSignals, ASignalToAnotherThreadRemovesTheFileToo) {
    TempDir dir;
    write_file(dir.file("out"), old_bytes);
    const int status = in_child([&] {
        host::ReplacingFile f;
        if (!start_writing(f, dir.file("out")))
            return 10;
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr); // only the new thread can take it
        std::thread other([] {
            sigset_t none;
            sigemptyset(&none);
            pthread_sigmask(SIG_SETMASK, &none, nullptr);
            pause();
        });
        kill(getpid(), SIGTERM);
        other.join();
        return 12;
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"out"});
}

// A signal the program ignores (nohup, a background job) or catches itself is left to it; the
// file is then committed as usual. After the commit the signals are as they were.
TEST(ScratchSignals, IgnoredAndCaughtSignalsAreLeftToTheProgram) {
    TempDir dir;
    write_file(dir.file("out"), old_bytes);
    static volatile sig_atomic_t caught = 0;
    const int status = in_child([&] {
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGUSR1, [](int) { caught = 1; });
        host::ReplacingFile f;
        if (!start_writing(f, dir.file("out")))
            return 10;
        raise(SIGHUP);
        raise(SIGUSR1);
        if (caught != 1)
            return 11;
        if (files_in(dir.path()).size() != 2)
            return 12;
        struct sigaction term {};
        sigaction(SIGTERM, nullptr, &term);
        if (term.sa_handler == SIG_DFL)
            return 13; // a held file must be guarded
        if (!f.commit())
            return 14;
        sigaction(SIGTERM, nullptr, &term);
        struct sigaction hup {};
        sigaction(SIGHUP, nullptr, &hup);
        if (term.sa_handler != SIG_DFL || hup.sa_handler != SIG_IGN)
            return 15;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"out"});
    EXPECT_EQ(read_file(dir.file("out")).size(), 100000u);
}

// A child forked while the file is held and then killed does not remove its parent's file; an
// exit without a commit does remove it.
TEST(ScratchSignals, AForkedChildLeavesTheFileAndAnExitRemovesIt) {
    TempDir dir;
    write_file(dir.file("out"), old_bytes);
    const int status = in_child([&] {
        host::ReplacingFile f;
        if (!start_writing(f, dir.file("out")))
            return 10;
        std::fflush(f.stream());
        if (in_child([] {
                kill(getpid(), SIGTERM);
                return 0;
            }) != 128 + SIGTERM)
            return 11;
        if (files_in(dir.path()).size() != 2)
            return 12;
        std::exit(0); // no destructor runs
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"out"});
    EXPECT_EQ(read_file(dir.file("out")), old_bytes);
}

TEST(ScratchSignals, HeldNamesAreFileNamesAndResetGivesBackTheSignals) {
    const int status = in_child([] {
        struct sigaction now {};
        if (host::hold_scratch(AT_FDCWD, std::string(256, 'x').c_str()) != -1)
            return 10;
        sigaction(SIGINT, nullptr, &now);
        if (now.sa_handler != SIG_DFL)
            return 11;
        const int slot = host::hold_scratch(AT_FDCWD, std::string(255, 'x').c_str());
        if (slot < 0)
            return 12;
        sigaction(SIGINT, nullptr, &now);
        if (now.sa_handler == SIG_DFL)
            return 13;
        host::reset_scratch_signals();
        sigaction(SIGINT, nullptr, &now);
        if (now.sa_handler != SIG_DFL)
            return 14;
        host::release_scratch(slot); // already let go of: nothing changes
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// A signal held off while a scratch file is made and held comes once it is held: the file is
// removed all the same.
TEST(ScratchSignals, ASignalHeldOffMeanwhileStillRemovesTheFile) {
    TempDir dir;
    write_file(dir.file("out"), old_bytes);
    const int status = in_child([&] {
        host::ReplacingFile f;
        {
            host::ScratchSignalsBlocked blocked;
            raise(SIGINT);
            if (!start_writing(f, dir.file("out")))
                return 10;
            if (files_in(dir.path()).size() != 2)
                return 11;
        }
        return 12;
    });
    EXPECT_EQ(status, 128 + SIGINT);
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"out"});
}

} // namespace
