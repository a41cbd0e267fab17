// The `kiros` program as a user runs it: sessions started, joined, shown and ended.
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::TempDir;

const std::string blank_screen(25, '\n');

// Runs kiros with its sessions in the scratch folder, outside any session.
testsupport::RunResult kiros(const TempDir& tmp, const std::vector<std::string>& args,
                             std::map<std::string, std::string> env = {}) {
    RunOptions options;
    options.no_stdin = true;
    options.env = std::move(env);
    options.env["KIROS_SESSION_DIR"] = tmp.file("sessions");
    if (options.env.count("KIROS_SESSION") == 0)
        options.unset_env = {"KIROS_SESSION"};
    return run_program("kiros", args, options);
}

mode_t mode_of(const std::string& path) {
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(KirosProgram, RunGivesTheProgramAPrivateSessionAndShowsItsScreen) {
    TempDir tmp;
    auto r = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\"; exit 3"});
    EXPECT_EQ(r.status, 3) << r.err;
    std::string path = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(path.rfind(tmp.file("sessions") + "/session-", 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(path.size() + 1), blank_screen);
    EXPECT_EQ(mode_of(tmp.file("sessions")), 0700u);
    EXPECT_EQ(mode_of(path), 0600u);

    auto shown = kiros(tmp, {"show"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, blank_screen);
}

TEST(KirosProgram, ProgramsInsideASessionJoinIt) {
    TempDir tmp;
    // The inner runs show the outer session's path and screen.
    const std::string nested = "\"$KIROS\" run sh -c 'echo \"$KIROS_SESSION\"' >/dev/null; "
                               "echo \"$KIROS_SESSION\"; "
                               "\"$KIROS\" run sh -c 'echo \"$KIROS_SESSION\"'";
    auto r = kiros(tmp, {"run", "sh", "-c", nested}, {{"KIROS", testsupport::bin_path("kiros")}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string outer = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(r.out, outer + "\n" + outer + "\n" + blank_screen + blank_screen);
}

TEST(KirosProgram, EachRunOutsideASessionStartsAFreshOne) {
    TempDir tmp;
    auto first = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    auto second = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    std::string a = first.out.substr(0, first.out.find('\n'));
    std::string b = second.out.substr(0, second.out.find('\n'));
    EXPECT_NE(a, b);
    EXPECT_NE(access(a.c_str(), F_OK), 0) << "the finished session before is cleared away";
    EXPECT_EQ(access(b.c_str(), F_OK), 0);
}

TEST(KirosProgram, ReportsAProgramThatCannotRun) {
    TempDir tmp;
    auto r = kiros(tmp, {"run", tmp.file("no-such-program")});
    EXPECT_EQ(r.status, 127);
    EXPECT_NE(r.err.find("cannot run"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, blank_screen);
}

TEST(KirosProgram, EndDeletesTheSession) {
    TempDir tmp;
    auto none = kiros(tmp, {"show"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "kiros: no session to show\n");

    auto run = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    std::string path = run.out.substr(0, run.out.find('\n'));
    auto end = kiros(tmp, {"end"});
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(kiros(tmp, {"show"}).status, 1);
    EXPECT_EQ(kiros(tmp, {"end"}).status, 1);
}

TEST(KirosProgram, RefusesAFolderOthersCanReach) {
    TempDir tmp;
    ASSERT_EQ(mkdir(tmp.file("sessions").c_str(), 0755), 0);
    ASSERT_EQ(chmod(tmp.file("sessions").c_str(), 0755), 0);
    auto r = kiros(tmp, {"run", "true"});
    EXPECT_EQ(r.status, 125);
    EXPECT_NE(r.err.find("not private"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(KirosProgram, ShowRefusesADamagedSession) {
    TempDir tmp;
    auto run = kiros(tmp, {"run", "sh", "-c", "echo \"$KIROS_SESSION\""});
    std::string path = run.out.substr(0, run.out.find('\n'));
    std::string bytes = testsupport::read_file(path);
    bytes[8] = 9; // version
    testsupport::write_file(path, bytes);
    auto r = kiros(tmp, {"show"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
}

TEST(KirosProgram, BadCommandLinesGiveTheUsage) {
    TempDir tmp;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"run"}, {"bogus"}, {"show", "--colour"}, {"end", "x"}}) {
        auto r = kiros(tmp, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("usage: kiros run", 0), 0u) << r.err;
    }
    EXPECT_EQ(kiros(tmp, {"help"}).status, 0);
}

} // namespace
