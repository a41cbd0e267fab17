// lexforge when things go wrong around it: a full device, a file-size limit, closed
// standard descriptors, and an output that names its own source. Each case checks the exit
// status, the message and the bytes left on disk.
#include "dict/tests/sources.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::write_file;

using lextest::kBanner;
const std::string kSmall = "ENTRY_BEGIN:\na = \xB0\xA1\n";

// A source whose dictionary takes 81080 bytes: well over 40 KiB.
std::string big_source() {
    std::string source = "ENTRY_BEGIN:\n";
    for (int i = 0; i < 9000; i++)
        source += std::string(1, static_cast<char>('a' + i % 26)) +
                  static_cast<char>('a' + i / 26 % 26) + " = \xB0\xA1\xB0\xA2\n";
    return source;
}

// A direct-translation source whose table passes 2048 bytes.
std::string big_table_source() {
    std::string source = "direct_transl = 1\nENTRY_BEGIN:\n";
    for (int i = 0; i < 40; i++)
        source += "a = " + std::string(100, 'x') + "\n";
    return source;
}

class LexforgeFaults : public ::testing::Test {
  protected:
    // Runs a bash command line in the scratch folder; $LEXFORGE is the program.
    testsupport::RunResult shell(const std::string& script) {
        testsupport::RunOptions o = testsupport::in_folder(dir.path());
        o.env["LEXFORGE"] = testsupport::bin_path("lexforge");
        return run_program("/bin/bash", {"-c", script}, o);
    }
    // What a run with every stream open writes, as a reference.
    std::string compiled(const std::string& source, const std::string& name, int status = 1) {
        write_file(dir.file("ref.src"), source);
        auto r = shell("\"$LEXFORGE\" ref.src " + name);
        EXPECT_EQ(r.status, status) << r.err;
        return read_file(dir.file(name));
    }
    testsupport::TempDir dir;
};

// A write that fails part way leaves the old file as it was and no scratch file; the report
// gives the size of what is under the name then.
TEST_F(LexforgeFaults, FailedWritesLeaveTheOldFile) {
    const std::string old = compiled(kSmall, "old.dic");
    ASSERT_EQ(old.size(), 86u);
    write_file(dir.file("big.src"), big_source());
    write_file(dir.file("table.src"), big_table_source());
    struct Case {
        const char* what;
        std::string script;
        std::string output;  // the output name the run was given
        std::string message; // the line on standard error after the banner
        std::string report;  // the report's size line, or "" when no report follows
        std::string on_disk; // the output's bytes afterwards ("" for no file)
        bool exists;
    };
    const Case cases[] = {
        {"a full device", "\"$LEXFORGE\" big.src /dev/full", "/dev/full",
         "ERROR: Could not write output file: /dev/full\n", "Actual size of file /dev/full: 0.\n",
         "", true},
        {"a file-size limit over an old file",
         "ulimit -f 40; trap '' XFSZ; \"$LEXFORGE\" big.src old.dic", "old.dic",
         "ERROR: Could not write output file: old.dic\n", "Actual size of file old.dic: 86.\n", old,
         true},
        {"a file-size limit, no file yet",
         "ulimit -f 40; trap '' XFSZ; \"$LEXFORGE\" big.src new.dic", "new.dic",
         "ERROR: Could not write output file: new.dic\n", "Actual size of file new.dic: 0.\n", "",
         false},
        {"a table over a file-size limit",
         "ulimit -f 2; trap '' XFSZ; \"$LEXFORGE\" table.src old.dic", "old.dic",
         "ERROR: Could not write output file: old.dic\n", "", old, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = shell(c.script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, kBanner + c.message);
        if (c.report.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_NE(r.out.find("Dictionary saved under format 00.\n" + c.report),
                      std::string::npos)
                << r.out;
        if (c.output[0] != '/') {
            EXPECT_EQ(fs::exists(dir.file(c.output)), c.exists);
            if (c.exists) {
                EXPECT_EQ(read_file(dir.file(c.output)), c.on_disk);
            }
        }
        // No scratch file may be left behind.
        EXPECT_EQ(testsupport::files_in(dir.path()),
                  (std::set<std::string>{"big.src", "old.dic", "ref.src", "table.src"}));
    }
}

// With 0, 1 or 2 closed, the files the program opens must not take their numbers: the
// dictionary is what an ordinary run writes, with no message or report in it, and the
// source is untouched. The report for a closed standard output is a write error.
TEST_F(LexforgeFaults, ClosedStandardDescriptors) {
    const std::string want = compiled(kSmall, "want.dic");
    const std::string table = compiled("direct_transl = 1\nENTRY_BEGIN:\na = b\n", "want.dtd", 0);
    write_file(dir.file("in.src"), kSmall);
    write_file(dir.file("dt.src"), "direct_transl = 1\nENTRY_BEGIN:\na = b\n");
    struct Case {
        const char* closed;
        const char* source;
        int status;
        const std::string& file;
    };
    const Case cases[] = {
        {"0<&-", "in.src", 1, want},      {"1>&-", "in.src", 1, want},
        {"2>&-", "in.src", 1, want},      {"0<&-", "dt.src", 0, table},
        {"1>&-", "dt.src", 0, table},     {"2>&-", "dt.src", 0, table},
        {"1>&- 2>&-", "in.src", 1, want}, {"0<&- 1>&- 2>&-", "in.src", 1, want},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.closed) + " " + c.source);
        const std::string source_before = read_file(dir.file(c.source));
        auto r = shell("\"$LEXFORGE\" " + std::string(c.source) + " out.bin " + c.closed);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(read_file(dir.file("out.bin")), c.file);
        EXPECT_EQ(read_file(dir.file(c.source)), source_before);
        const std::string closed = c.closed;
        if (closed.find("1>&-") != std::string::npos) {
            EXPECT_EQ(r.out, "");
        }
        const bool report = std::string(c.source) == "in.src";
        const std::string message =
            report && closed.find("1>&-") != std::string::npos
                ? "ERROR: Could not write standard output: Bad file descriptor\n"
                : "";
        EXPECT_EQ(r.err, closed.find("2>&-") != std::string::npos ? "" : kBanner + message);
    }
}

// A closed stream the run must use is an error, with lexforge's own line and status 1: the
// report or the two-letter layout's refusal lines on a closed standard output, a source named
// by the closed standard input. What it need not use may be closed: a table writes no report,
// and a closed standard error only loses the messages.
TEST_F(LexforgeFaults, AClosedStreamTheRunMustUseIsAnError) {
    const std::string want = compiled(kSmall, "want.dic");
    const std::string table = compiled("direct_transl = 1\nENTRY_BEGIN:\na = b\n", "want.dtd", 0);
    write_file(dir.file("in.src"), kSmall);
    write_file(dir.file("dt.src"), "direct_transl = 1\nENTRY_BEGIN:\na = b\n");
    write_file(dir.file("ab.src"), "format_options = 1\nENTRY_BEGIN:\nA = \xB0\xA1\n");
    const std::string write_error = "ERROR: Could not write standard output: Bad file descriptor\n";
    struct Case {
        const char* args;
        int status;
        std::string err;     // after the banner
        std::string on_disk; // out.bin afterwards, "" for none
    };
    const Case cases[] = {
        {"in.src out.bin 1>&-", 1, write_error, want},
        {"ab.src out.bin 1>&-", 1, "ERROR: Can't save under format 01.\n" + write_error, ""},
        {"dt.src out.bin 1>&-", 0, "", table},
        // The output named by the closed standard output cannot be created.
        {"in.src /dev/stdout 1>&-", 1,
         "ERROR: Could not open output file: /dev/stdout\n" + write_error, ""},
        {"dt.src /dev/stdout 1>&-", 1, "ERROR: Could not open output file: /dev/stdout\n", ""},
        {"/dev/stdin out.bin 0<&-", 1, "ERROR: Could not read source file: /dev/stdin\n", ""},
        {"/dev/stdin out.bin 0<&- 1>&-", 1, "ERROR: Could not read source file: /dev/stdin\n", ""},
        {"/dev/stdin out.bin <in.src", 1, "", want},
        {"/dev/stdin out.bin <dt.src 1>&-", 0, "", table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(dir.file("out.bin"));
        auto r = shell(std::string("\"$LEXFORGE\" ") + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, kBanner + c.err);
        if (c.on_disk.empty()) {
            EXPECT_FALSE(fs::exists(dir.file("out.bin")));
        } else {
            EXPECT_EQ(read_file(dir.file("out.bin")), c.on_disk);
        }
        // With standard error closed too, the same run says nothing and ends the same.
        auto quiet = shell(std::string("\"$LEXFORGE\" ") + c.args + " 2>&-");
        EXPECT_EQ(quiet.status, c.status);
        EXPECT_EQ(quiet.err, "");
    }
}

// Standard error on the source, however it was opened: the run writes nothing into it (not
// even the banner), no file and no report, and ends with 1, whatever the source holds.
TEST_F(LexforgeFaults, StandardErrorThatIsTheSource) {
    const std::string sources[] = {
        kSmall,
        "direct_transl = 1\nENTRY_BEGIN:\na = b\n",
        "no_such_keyword = 1\n",
        "format_options = 1\nENTRY_BEGIN:\nA = \xB0\xA1\n",
        "ENTRY_BEGIN:\na =\n",
    };
    for (const std::string& source : sources) {
        for (const char* script :
             {"\"$LEXFORGE\" x.src out.dic 2>> x.src", "\"$LEXFORGE\" ./x.src out.dic 2<> x.src",
              "ln x.src hard.src; \"$LEXFORGE\" hard.src out.dic 2>> x.src",
              "\"$LEXFORGE\" x.src out.dic 2>> x.src >/dev/null",
              "\"$LEXFORGE\" x.src out.dic 2>> x.src 1>&-"}) {
            SCOPED_TRACE(source + script);
            write_file(dir.file("x.src"), source);
            auto r = shell(script);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(read_file(dir.file("x.src")), source);
            EXPECT_FALSE(fs::exists(dir.file("out.dic")));
            fs::remove(dir.file("hard.src"));
        }
    }
    // Standard error on another file is no concern of the run's.
    write_file(dir.file("x.src"), kSmall);
    auto r = shell("\"$LEXFORGE\" x.src out.dic 2>> log.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.file("log.txt")), kBanner);
    EXPECT_TRUE(fs::exists(dir.file("out.dic")));
}

// The report that cannot be written is a message; the dictionary is still whole.
TEST_F(LexforgeFaults, ReportToAFullDevice) {
    const std::string want = compiled(kSmall, "want.dic");
    write_file(dir.file("in.src"), kSmall);
    auto r = shell("\"$LEXFORGE\" in.src out.dic >/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner + "ERROR: Could not write standard output: No space left on device\n");
    EXPECT_EQ(read_file(dir.file("out.dic")), want);

    write_file(dir.file("dt.src"), "direct_transl = 1\nENTRY_BEGIN:\na = b\n");
    r = shell("\"$LEXFORGE\" dt.src out.dtd 2>/dev/full");
    EXPECT_EQ(r.status, 1) << "the banner could not be written";
    EXPECT_TRUE(fs::exists(dir.file("out.dtd")));
}

// However the output names the source, nothing is written over it.
TEST_F(LexforgeFaults, OutputThatIsTheSource) {
    fs::create_directory(dir.file("sub"));
    const std::string sources[] = {kSmall, "direct_transl = 1\nENTRY_BEGIN:\na = b\n"};
    for (const std::string& source : sources) {
        write_file(dir.file("x.src"), source);
        fs::create_hard_link(dir.file("x.src"), dir.file("hard.src"));
        fs::create_symlink("x.src", dir.file("soft.src"));
        for (const char* output : {"x.src", "./x.src", "sub/../x.src", "hard.src", "soft.src"}) {
            SCOPED_TRACE(output);
            auto r = shell(std::string("\"$LEXFORGE\" x.src ") + output);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, kBanner + "ERROR: Output file is the source file: " + output + "\n");
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(read_file(dir.file("x.src")), source);
            EXPECT_TRUE(fs::is_symlink(dir.file("soft.src")));
        }
        fs::remove(dir.file("hard.src"));
        fs::remove(dir.file("soft.src"));
    }
}

// Standard output on the source, however it was opened: the source keeps its bytes and no
// dictionary is written.
TEST_F(LexforgeFaults, StandardOutputThatIsTheSource) {
    write_file(dir.file("x.src"), kSmall);
    struct Case {
        const char* script;
        const char* name;
    };
    const Case cases[] = {
        {"\"$LEXFORGE\" x.src out.dic >> x.src", "x.src"},
        {"\"$LEXFORGE\" ./x.src out.dic 1<> x.src", "./x.src"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = shell(c.script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, kBanner + "ERROR: Standard output is the source file: " + c.name + "\n");
        EXPECT_EQ(read_file(dir.file("x.src")), kSmall);
        EXPECT_FALSE(fs::exists(dir.file("out.dic")));
    }
}

// A replaced file keeps its mode, a link its target; a new file gets the mode fopen gives.
TEST_F(LexforgeFaults, ReplacedFilesKeepModeAndLinks) {
    write_file(dir.file("in.src"), kSmall);
    write_file(dir.file("target.dic"), "old");
    ASSERT_EQ(chmod(dir.file("target.dic").c_str(), 0640), 0);
    fs::create_symlink("target.dic", dir.file("link.dic"));
    auto r = shell("\"$LEXFORGE\" in.src link.dic");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir.file("link.dic")));
    EXPECT_EQ(read_file(dir.file("target.dic")).size(), 86u);
    EXPECT_NE(r.out.find("Actual size of file link.dic: 86.\n"), std::string::npos) << r.out;
    struct stat st {};
    ASSERT_EQ(stat(dir.file("target.dic").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    r = shell("umask 027; \"$LEXFORGE\" in.src new.dic");
    ASSERT_EQ(stat(dir.file("new.dic").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

} // namespace
