// The four converters under faults, run from a shell as a user would: a full device, a file-size
// limit, closed standard descriptors, read errors, and standard output on the input file. Each
// case checks the exit status, every message, and the bytes left on disk.
#include "convert/tests/program_model.h"
#include "convert/tests/random_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::write_file;

using converttest::banner;
using converttest::converted;
using converttest::programs;

// Runs `script` in bash, in `dir`, with $0 the program and $READ_FAULT the preload library that
// makes reads fail.
RunResult run_script(const std::string& program, const std::string& script, const TempDir& dir) {
    RunOptions options;
    options.cwd = dir.path();
    options.no_stdin = true;
    options.env["READ_FAULT"] = READ_FAULT_LIBRARY;
    // The preloaded library comes before the sanitizer runtime of a sanitized build.
    options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1";
    return run_program("/bin/bash", {"-c", script, testsupport::bin_path(program)}, options);
}

// A few hundred KiB of mixed text: every program's output of it passes the size limits below.
std::string fault_input() {
    converttest::random_source rng{31};
    converttest::text_shape shape;
    shape.length = 300 << 10;
    return converttest::random_text(rng, shape);
}

const std::string old_output = "old output\n";

// What a case leaves in a file: the old bytes, the whole conversion, the first `length` bytes
// of it, or nothing.
enum class left { old, whole, first, empty };

struct fault_case {
    const char* what;
    std::string script; // `in` holds the input, `out` the old output
    int status;
    std::string message; // after the banner
    bool banner_seen;    // false when standard error is closed
    const char* file;    // the file checked afterwards
    left content;
    std::size_t length = 0; // for left::first: the bytes of the conversion, or of the input
    bool of_input = false;  // left::first is the conversion of the input's first `length`
};

TEST(Faults, EachProgramReportsTheFaultAndLeavesTheRightBytes) {
    const std::string input = fault_input();
    const std::string limit = "ulimit -f 40; trap '' XFSZ; ";
    const std::string fault = "LD_PRELOAD=$READ_FAULT KIROS_READ_FAULT=";
    const fault_case cases[] = {
        {"named output on a full device", "exec \"$0\" in /dev/full", 255,
         "Can't write output file /dev/full\n", true, "out", left::old},
        {"standard output on a full device", "exec \"$0\" in > /dev/full", 255,
         "Can't write output file standard output\n", true, "out", left::old},
        {"named output past the file-size limit", limit + "exec \"$0\" in out", 255,
         "Can't write output file out\n", true, "out", left::old},
        {"standard output past the file-size limit", limit + "exec \"$0\" in > part", 255,
         "Can't write output file standard output\n", true, "part", left::first, 40960},
        {"standard error closed", "exec \"$0\" missing out extra < in 2>&-", 1, "", false, "out",
         left::whole},
        {"standard output closed", "exec \"$0\" in 1>&-", 255,
         "Can't write output file standard output\n", true, "out", left::old},
        {"standard output closed, named output", "exec \"$0\" in out 1>&-", 0, "", true, "out",
         left::whole},
        {"standard output closed, an output that cannot be opened", "exec \"$0\" in no/out 1>&-",
         255, "Can't open output file no/out\nCan't write output file standard output\n", true,
         "out", left::old},
        {"standard output and standard error closed", "exec \"$0\" in 1>&- 2>&-", 255, "", false,
         "out", left::old},
        {"standard input closed, named input", "exec \"$0\" in out 0<&-", 0, "", true, "out",
         left::whole},
        {"standard input closed", "exec \"$0\" 0<&- > part", 1,
         "Can't read input file standard input\n", true, "part", left::empty},
        {"standard input closed, an input that cannot be opened", "exec \"$0\" missing out 0<&-", 1,
         "Can't open input file missing\nCan't read input file standard input\n", true, "out",
         left::old},
        {"standard input and standard error closed", "exec \"$0\" 0<&- 2>&- > part", 1, "", false,
         "part", left::empty},
        {"standard input and standard output closed", "exec \"$0\" 0<&- 1>&-", 255,
         "Can't read input file standard input\nCan't write output file standard output\n", true,
         "out", left::old},
        // A name that reaches a closed standard descriptor opens only the /dev/null that holds
        // its number: it is no input, and no output, to be used.
        {"standard input closed, named by /dev/stdin", "exec \"$0\" /dev/stdin out 0<&-", 1,
         "Can't open input file /dev/stdin\nCan't read input file standard input\n", true, "out",
         left::old},
        {"standard output closed, named by /dev/stdout", "exec \"$0\" in /dev/stdout 1>&-", 255,
         "Can't open output file /dev/stdout\nCan't write output file standard output\n", true,
         "out", left::old},
        {"standard input failing after 5000 bytes",
         "cat in | " + fault + "'5000 /dev/stdin' \"$0\" > part", 1,
         "Can't read input file standard input\n", true, "part", left::first, 5000, true},
        {"named input failing after 70000 bytes",
         "mkfifo fifo; cat in > fifo & " + fault +
             "'70000 fifo' \"$0\" fifo out; s=$?; wait; exit $s",
         1, "Can't read input file fifo\n", true, "out", left::first, 70000, true},
        {"a directory as standard input", "exec \"$0\" < . > part", 1,
         "Can't read input file standard input\n", true, "part", left::empty},
    };
    for (const char* program : programs) {
        const std::string whole = converted(program, input);
        for (const fault_case& c : cases) {
            SCOPED_TRACE(std::string(program) + ": " + c.what);
            TempDir dir;
            write_file(dir.file("in"), input);
            write_file(dir.file("out"), old_output);
            RunResult r = run_script(program, c.script, dir);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.err, (c.banner_seen ? banner(program) : "") + c.message);
            EXPECT_EQ(r.out, "");
            const std::string bytes = read_file(dir.file(c.file));
            switch (c.content) {
            case left::old:
                EXPECT_EQ(bytes, old_output);
                break;
            case left::whole:
                EXPECT_TRUE(bytes == whole);
                break;
            case left::first:
                EXPECT_TRUE(bytes == (c.of_input ? converted(program, input.substr(0, c.length))
                                                 : whole.substr(0, c.length)));
                break;
            case left::empty:
                EXPECT_EQ(bytes, "");
                break;
            }
            // No scratch file of a replaced output stays behind.
            for (const std::string& name : testsupport::files_in(dir.path()))
                EXPECT_TRUE(name == "in" || name == "out" || name == "part" || name == "fifo")
                    << name;
        }
    }
}

TEST(Faults, AMessageNeverLandsInTheOutputFile) {
    TempDir dir;
    write_file(dir.file("in"), "abc\n");
    for (const char* program : programs) {
        RunResult r = run_script(program, "exec \"$0\" missing out extra < in 2>&-", dir);
        EXPECT_EQ(read_file(dir.file("out")), "abc\n") << program;
        EXPECT_EQ(r.status, 1);
    }
}

// Standard error on the file that is read, however the shell opened it and whichever way the
// file is the input: not even the banner is written, no output either, and the status is 1.
TEST(Faults, StandardErrorOnTheInputGetsNothing) {
    const std::string input = "ab\xB0\xA1~{0!~}\n\xA4\x40~>&\"~}\n";
    struct error_case {
        const char* script;
        std::string in_after; // what the input holds afterwards
    };
    const error_case cases[] = {
        {"exec \"$0\" in out 2>> in", input},
        {"exec \"$0\" link out 2>> in", input},
        {"exec \"$0\" in out 2<> in", input},
        {"exec \"$0\" < in 2>> in", input},
        {"exec \"$0\" < in > out 2>> in", input},
        {"exec \"$0\" missing out < in 2>> in", input},
        {"exec \"$0\" in out extra 2>> link", input},
        {"exec \"$0\" in out 2> in", ""}, // emptied by the shell before the program starts
    };
    for (const char* program : programs) {
        for (const error_case& c : cases) {
            SCOPED_TRACE(std::string(program) + ": " + c.script);
            TempDir dir;
            write_file(dir.file("in"), input);
            write_file(dir.file("out"), old_output);
            std::filesystem::create_symlink("in", dir.file("link"));
            RunResult r = run_script(program, c.script, dir);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(read_file(dir.file("in")), c.in_after);
            const std::string out = read_file(dir.file("out"));
            EXPECT_TRUE(out == old_output || out.empty()) << out; // `> out` empties it
            EXPECT_EQ(testsupport::files_in(dir.path()),
                      (std::set<std::string>{"in", "link", "out"}));
        }
        // Standard error on another regular file gets the banner as ever.
        TempDir dir;
        write_file(dir.file("in"), input);
        RunResult r = run_script(program, "exec \"$0\" in out 2>> log", dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(dir.file("log")), banner(program));
        EXPECT_EQ(read_file(dir.file("out")), converted(program, input));
    }
}

// Standard output on the file that is read, however the shell opened it: nothing is read or
// written, and the file stays as it was.
TEST(Faults, StandardOutputOnTheInputIsRefused) {
    const std::string input = "ab\xB0\xA1~{0!~}\n\xA4\x40~>&\"~}\n";
    const std::string message = "Can't write output to the input file\n";
    struct same_file_case {
        const char* script;
        std::string messages; // before the refusal
    };
    const same_file_case cases[] = {
        {"exec \"$0\" in >> in", ""},
        {"exec \"$0\" < in >> in", ""},
        {"exec \"$0\" link >> in", ""},
        {"exec \"$0\" missing < in >> in", "Can't open input file missing\n"},
        {"exec \"$0\" in in >> in", "Can't open output file in\n"},
        {"exec \"$0\" in in 1<> in", "Can't open output file in\n"},
    };
    for (const char* program : programs) {
        for (const same_file_case& c : cases) {
            SCOPED_TRACE(std::string(program) + ": " + c.script);
            TempDir dir;
            write_file(dir.file("in"), input);
            std::filesystem::create_symlink("in", dir.file("link"));
            RunResult r = run_script(program, c.script, dir);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, banner(program) + c.messages + message);
            EXPECT_EQ(read_file(dir.file("in")), input);
        }
        // Truncated by the shell before the program starts: still nothing is written.
        TempDir dir;
        write_file(dir.file("in"), input);
        RunResult r = run_script(program, "exec \"$0\" in > in", dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, banner(program) + message);
        EXPECT_EQ(read_file(dir.file("in")), "");
    }
}

} // namespace
