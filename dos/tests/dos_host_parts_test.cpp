// The machine's host-facing parts: the SIGINT flag (dos/ctrl_break.h) and the print spooler's
// destinations (dos/print_out.h).
#include "dos/ctrl_break.h"
#include "dos/print_out.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

TEST(CtrlBreak, SigintOnlyRaisesTheFlagUntilTaken) {
    dos::catch_host_break();
    EXPECT_FALSE(dos::take_host_break());
    std::raise(SIGINT);
    EXPECT_TRUE(dos::take_host_break());
    EXPECT_FALSE(dos::take_host_break());
    std::raise(SIGINT);
    dos::release_host_break();
    EXPECT_FALSE(dos::take_host_break());
}

TEST(PrintSettings, LoadedByAnySettingWithAFolderByDefault) {
    EXPECT_FALSE(dos::print_settings_from({}).load);
    EXPECT_FALSE(dos::print_settings_from({{"KIROS_PRINT", "0"}}).load);
    dos::PrintSettings on = dos::print_settings_from({{"KIROS_PRINT", "1"}});
    EXPECT_TRUE(on.load);
    EXPECT_TRUE(on.command.empty());
    EXPECT_NE(on.folder.find("kiros-print-" + std::to_string(getuid())), std::string::npos);
    EXPECT_TRUE(dos::print_settings_from({{"KIROS_PRINT_DIR", "/x"}}).load);
    dos::PrintSettings cmd = dos::print_settings_from({{"KIROS_PRINT_COMMAND", "lpr -P office"}});
    EXPECT_TRUE(cmd.load);
    EXPECT_EQ(cmd.command, (std::vector<std::string>{"lpr", "-P", "office"}));
}

TEST(PrintSettings, CommandWordsSplitAtBlanksAndGroupByQuotes) {
    EXPECT_EQ(dos::split_command("  lp  -d \"big printer\"\t-o x"),
              (std::vector<std::string>{"lp", "-d", "big printer", "-o", "x"}));
    EXPECT_EQ(dos::split_command("a \"\" b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(dos::split_command("   ").empty());
}

TEST(PrintOut, FolderKeepsEveryJob) {
    testsupport::TempDir dir;
    testsupport::write_file(dir.file("report.txt"), "page one\n");
    dos::PrintSettings s;
    s.folder = dir.file("printed");
    ASSERT_TRUE(dos::print_host_file(s, dir.file("report.txt"), "REPORT.TXT"));
    ASSERT_TRUE(dos::print_host_file(s, dir.file("report.txt"), "REPORT.TXT"));
    EXPECT_EQ(testsupport::read_file(dir.file("printed/0001-REPORT.TXT")), "page one\n");
    EXPECT_EQ(testsupport::read_file(dir.file("printed/0002-REPORT.TXT")), "page one\n");
    EXPECT_FALSE(dos::print_host_file(s, dir.file("missing.txt"), "MISSING.TXT"));
}

TEST(PrintOut, ACopyThatFailsLeavesNoJob) {
    testsupport::TempDir dir;
    testsupport::write_file(dir.file("big.txt"), std::string(64 * 1024, 'x'));
    dos::PrintSettings s;
    s.folder = dir.file("printed");
    // A file-size limit below the file's size makes the copy fail part way.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    void (*was)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool printed = dos::print_host_file(s, dir.file("big.txt"), "BIG.TXT");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, was);
    EXPECT_FALSE(printed);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("printed")));
    // With room again the job is the first.
    ASSERT_TRUE(dos::print_host_file(s, dir.file("big.txt"), "BIG.TXT"));
    EXPECT_EQ(testsupport::read_file(dir.file("printed/0001-BIG.TXT")).size(), 64u * 1024);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("printed")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PrintOut, CommandGetsTheFileNameAsOneArgumentWithoutAShell) {
    testsupport::TempDir dir;
    // A name a shell would split and act on.
    std::string name = dir.file("a b; touch injected");
    testsupport::write_file(name, "text\n");
    std::filesystem::create_directory(dir.file("out"));
    dos::PrintSettings s;
    s.command = {"cp", "-t", dir.file("out")};
    ASSERT_TRUE(dos::print_host_file(s, name, "AB~1"));
    EXPECT_EQ(testsupport::read_file(dir.file("out/a b; touch injected")), "text\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("injected")));
    EXPECT_FALSE(std::filesystem::exists("injected"));
}

TEST(PrintOut, FailingOrMissingCommandIsAnError) {
    testsupport::TempDir dir;
    testsupport::write_file(dir.file("f.txt"), "x");
    dos::PrintSettings s;
    s.command = {"false"};
    EXPECT_FALSE(dos::print_host_file(s, dir.file("f.txt"), "F.TXT"));
    s.command = {dir.file("no-such-command")};
    EXPECT_FALSE(dos::print_host_file(s, dir.file("f.txt"), "F.TXT"));
}

} // namespace
