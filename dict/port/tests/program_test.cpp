// lexport run as a user runs it: the source or the table on standard output, the summary and
// the messages on standard error, the exit status; lexforge and lexdump on what it writes.
#include "dict/port/tests/port_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::write_file;

// gong, le, zhong, guo (simplified), guo (traditional), in UTF-8.
const std::string kGong = "\xE5\xB7\xA5";
const std::string kLe = "\xE4\xBA\x86";
const std::string kZhong = "\xE4\xB8\xAD";
const std::string kGuo = "\xE5\x9B\xBD";
// The two forms of guo pull the charsets apart: the simplified one is in GB2312 but not in Big5,
// the traditional one in Big5 but not in GB2312. The tests use them to force a drop for the
// charset.
const std::string kGuoTrad = "\xE5\x9C\x8B";

// gtest builds a new fixture for each test, so each has its own scratch folder and the file names
// used in one test do not meet those of another.
class LexportRun : public porttest::PortRun {
  protected:
    // For what run() cannot express: redirections and closed descriptors. The script runs in the
    // scratch folder and finds the program through $LEXPORT, which it should quote in case the
    // path has blanks.
    testsupport::RunResult shell(const std::string& script) {
        testsupport::RunOptions o = here();
        o.env["LEXPORT"] = testsupport::bin_path("lexport");
        return run_program("/bin/sh", {"-c", script}, o);
    }
    // The summary line that starts with `label`, its value.
    static std::string figure(const std::string& err, const std::string& label) {
        // The first place the label occurs counts, so a label must not also turn up in an earlier
        // message. A missing label gives "(none)", which fails the comparison and shows up in its
        // report.
        const std::size_t at = err.find(label);
        if (at == std::string::npos)
            return "(none)";
        const std::size_t end = err.find('\n', at);
        // Takes what lies between the label and the line end, then drops the padding that aligns
        // the column: "Format:", blanks and "04" give "04". The label must have a value after it,
        // since find_first_not_of would otherwise give npos and substr would throw.
        const std::string line = err.substr(at + label.size(), end - at - label.size());
        return line.substr(line.find_first_not_of(' '));
    }
};

TEST_F(LexportRun, ImportsARimeTable) {
    // Five entries, with the two of code a in ascending weight, 10 then 30, so that file order and
    // weight order differ and the output shows which one was used.
    write_file(dir.file("t.dict.yaml"), "# a table\n---\nname: tiny\nversion: \"1\"\n...\n" +
                                            kGong + "\ta\t10\n" + kLe + "\ta\t30\n" + kZhong +
                                            kGuo + "\tkhlg\t5\n" + kGuoTrad + "\tl\t1\n" + kZhong +
                                            "\tK\t1\n");
    auto r = lexport({"--from", "rime", "t.dict.yaml"});
    // Dropping an entry for the charset is not an error: the status stays 0 and only the summary
    // tells of it.
    EXPECT_EQ(r.status, 0) << r.err;
    // Candidates of one code by descending weight; the traditional character is not in
    // GB2312; the capital K keeps format 01 out, so format 00 holds the rest.
    EXPECT_EQ(r.out, "# Written by lexport: 4 of 5 entries kept.\n"
                     "dictionary_name = tiny\ncode_type = 1\nformat_options = 0\nENTRY_BEGIN:\n"
                     "K = \xD6\xD0\na = \xC1\xCB\na = \xB9\xA4\nkhlg = \xD6\xD0\xB9\xFA\n");
    // The whole summary is compared, padding included, so a change to a label or to the column
    // width has to be made here too.
    EXPECT_EQ(r.err, "Entries read:                   5\n"
                     "Entries kept:                   4\n"
                     "Dropped for the charset:        1\n"
                     "Dropped for the key:            0\n"
                     "Dropped for space:              0\n"
                     "Format:                        00\n"
                     "Estimated size:                29\n"
                     "File size:                    109\n");
    compile(r.out, "t");
    // Ties the summary to the real file: the 109 bytes lexport announced must be what lexforge
    // wrote.
    EXPECT_EQ(read_file(dir.file("t.dic")).size(), 109u);
    // In the file the candidates of a keep their order.
    EXPECT_NE(listing("t.dic").find("a\t = \xC1\xCB\na\t = \xB9\xA4\n"), std::string::npos);
}

TEST_F(LexportRun, OptionsAndTheOtherTables) {
    // Code b has two candidates, and only the simplified guo is missing from Big5, so b keeps one
    // line and 2 of 3 entries remain.
    write_file(dir.file("t.cin"), "%ename cj\n%chardef begin\na " + kGuoTrad + "\nb " + kGong +
                                      "\nb " + kGuo + "\n%chardef end\n");
    // The table names itself cj; the output has CJ5, so --name wins over %ename. With keys of
    // letters only, the format chosen is 01.
    auto r = lexport({"--from", "cin", "t.cin", "--charset", "big5", "--name", "CJ5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "# Written by lexport: 2 of 3 entries kept.\n"
                     "dictionary_name = CJ5\ncode_type = 2\nformat_options = 1\nENTRY_BEGIN:\n"
                     "a = \xB0\xEA\nb = \xA4\x75\n");
    EXPECT_EQ(figure(r.err, "Dropped for the charset:"), "1");

    write_file(dir.file("t.txt"), "KeyCode=ab\nLength=2\n[Data]\nab " + kGong + "\na " + kLe +
                                      "\nab " + kZhong + "\n");
    // The options come before the table kind here, in another order than above. No name is given
    // and an fcitx table has none, so the output has no dictionary_name line.
    r = lexport({"--format", "04", "--from", "fcitx", "t.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Keys come out sorted, a before ab although the file starts with ab, while the two candidates
    // of ab stay in file order.
    EXPECT_EQ(r.out, "# Written by lexport: 3 of 3 entries kept.\n"
                     "code_type = 1\nformat_options = 4\nENTRY_BEGIN:\n"
                     "a = \xC1\xCB\nab = \xB9\xA4\nab = \xD6\xD0\n");
    EXPECT_EQ(figure(r.err, "Format:"), "04");
}

TEST_F(LexportRun, BadLinesAreNamedAndTheGoodOnesKept) {
    write_file(dir.file("t.dict.yaml"), "---\n...\n" + kGong + "\ta\n\xD6\xD0\tb\n" + kLe +
                                            "\tb\tmany\n" + kZhong + "\tc\n");
    auto r = lexport({"--from", "rime", "t.dict.yaml"});
    // Bad lines make the status 1 even though the good entries are still written.
    EXPECT_EQ(r.status, 1);
    // Cut at the first "Entries", where the summary starts, so this also checks that the messages
    // come before it and that there are just two.
    EXPECT_EQ(r.err.substr(0, r.err.find("Entries")),
              "ERROR: t.dict.yaml:4: not UTF-8\n"
              "ERROR: t.dict.yaml:5: the weight \"many\" is not a number\n");
    EXPECT_EQ(figure(r.err, "Entries kept:"), "2");
    EXPECT_NE(r.out.find("a = \xB9\xA4\nc = \xD6\xD0\n"), std::string::npos) << r.out;

    // With --strict the same table gives no output at all, and the count of bad lines is in the
    // message.
    r = lexport({"--strict", "--from", "rime", "t.dict.yaml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ERROR: t.dict.yaml: nothing written: 2 lines could not be read\n"),
              std::string::npos)
        << r.err;

    // Past twenty, the rest are counted.
    std::string many = "---\n...\n";
    for (int i = 0; i < 25; i++)
        many += "\ta\n";
    // One good entry at the end gives the table something to keep.
    write_file(dir.file("many.dict.yaml"), many + kGong + "\ta\n");
    r = lexport({"--from", "rime", "many.dict.yaml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR: many.dict.yaml:22: no text in its text column\n"
                         "ERROR: many.dict.yaml: 5 more lines could not be read\n"),
              std::string::npos)
        << r.err;
}

TEST_F(LexportRun, FailuresAreOneLineAndStatusOne) {
    write_file(dir.file("empty.cin"), "%ename x\n");
    write_file(dir.file("trad.cin"), "%chardef begin\na " + kGuoTrad + "\n%chardef end\n");
    write_file(dir.file("ok.cin"), "%chardef begin\na " + kGong + "\n%chardef end\n");
    // A direct-translation source, compiled to a well-formed dictionary that has no keys to
    // export.
    write_file(dir.file("direct.src"), "direct_transl = 1\nENTRY_BEGIN:\n, = x\n");
    run_program("lexforge", {"direct.src", "direct.dic"}, here());
    // Nine bytes, well short of the 48 of a file header, which the expected message repeats.
    write_file(dir.file("junk.dic"), "KRLX junk");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Shared by the wrong command lines, which get it on standard error, and by --help, which gets
    // it on standard output with status 0.
    const std::string usage =
        "Syntax is: lexport --from rime|fcitx|cin TABLE [--charset gb2312|big5] [--format NN] "
        "[--name NAME] [--strict]\n"
        "       or: lexport --to rime|fcitx|cin FILE.dic [--charset gb2312|big5]\n";
    // The first six are command lines of the wrong shape: a missing or extra argument, import
    // options given with --to, both directions at once. Then come bad option values, and last the
    // files, from one that cannot be opened to one with nothing to export. The folder "." gets the
    // message for reading, not the one for opening.
    const Case cases[] = {
        {{}, usage},
        {{"--from", "rime"}, usage},
        {{"--from", "rime", "a", "b"}, usage},
        {{"--to", "rime", "x.dic", "--format", "01"}, usage},
        {{"--to", "rime", "x.dic", "--strict"}, usage},
        {{"--from", "rime", "--to", "cin", "x"}, usage},
        {{"--from", "yaml", "x"}, "ERROR: Unknown table kind: yaml (rime, fcitx or cin)\n"},
        {{"--from", "cin", "x", "--charset", "gbk"},
         "ERROR: Unknown charset: gbk (gb2312 or big5)\n"},
        {{"--from", "cin", "x", "--format", "8"}, "ERROR: Unknown format: 8 (00 to 04)\n"},
        {{"--from", "cin", "x", "--name", "a b"},
         "ERROR: Not a dictionary name: a b (printable ASCII characters, no blanks)\n"},
        {{"--from", "cin", "missing.cin"}, "ERROR: Could not open table file: missing.cin\n"},
        {{"--from", "cin", "."}, "ERROR: Could not read table file: .\n"},
        {{"--from", "cin", "empty.cin"},
         "ERROR: empty.cin: no entries: not a cin table, or an empty one\n"},
        {{"--from", "cin", "trad.cin"},
         "ERROR: trad.cin: no entry can be kept: none has a text in gb2312 and a key format 01 "
         "holds\n"},
        {{"--to", "cin", "missing.dic"}, "ERROR: Could not open dictionary file: missing.dic\n"},
        {{"--to", "cin", "junk.dic"},
         "ERROR: junk.dic: damaged or not a dictionary file: truncated: 9 bytes, less than the "
         "48 of the file header\n"},
        {{"--to", "cin", "direct.dic"},
         "ERROR: direct.dic: a direct-translation table, which maps characters to texts and has "
         "no keys: nothing to export\n"},
    };
    for (const Case& c : cases) {
        auto r = lexport(c.args);
        // The arguments joined, so that a failed check names its command line.
        std::string what;
        for (const std::string& a : c.args)
            what += a + " ";
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.out, "") << what;
        // The whole of standard error is compared, so a summary or a second message after the
        // error would fail.
        EXPECT_EQ(r.err, c.err) << what;
    }
    auto help = lexport({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage);
}

TEST_F(LexportRun, ExportsEveryValueItGives) {
    // One entry with two keys and a last choice, and one LB_List entry of two characters. The last
    // choice has no place in a table and does not appear in the output.
    compile("dictionary_name = P\nformat_options = 4\nlast_choice = 1\nENTRY_BEGIN:\n"
            "zg|zhg = \xD6\xD0\xB9\xFA 2\nbd * \xA3\xAC\xA1\xA3\n",
            "p");
    auto r = lexport({"--to", "fcitx", "p.dic"});
    EXPECT_EQ(r.status, 0) << r.err;
    // KeyCode lists each character of the keys once, in order, and Length is that of the longest
    // key, the 3 of zhg.
    EXPECT_EQ(r.out, "KeyCode=bdghz\nLength=3\n[Data]\nbd \xEF\xBC\x8C\nbd \xE3\x80\x82\n"
                     "zg " +
                         kZhong + kGuo + "\nzhg " + kZhong + kGuo + "\n");
    // Each key alternative counts as an entry: bd, zg and zhg make 3. The list of bd gives two
    // candidates and the other two keys one each, 4 in all.
    EXPECT_EQ(r.err, "Entries read:                   3\n"
                     "Candidates written:             4\n"
                     "Left out for the key:           0\n"
                     "Left out for the charset:       0\n");
    // A Big5 dictionary's code type picks the charset; --charset overrides it.
    compile("code_type = 2\nENTRY_BEGIN:\na = \xA4\xA4\n", "b");
    EXPECT_NE(lexport({"--to", "cin", "b.dic"}).out.find("\na " + kZhong + "\n"),
              std::string::npos);
    // The same bytes A4 A4 are zhong in Big5 and a hiragana letter in GB2312, so the output shows
    // which charset was used.
    EXPECT_NE(
        lexport({"--to", "cin", "b.dic", "--charset", "gb2312"}).out.find("\na \xE3\x81\x84\n"),
        std::string::npos);
}

TEST_F(LexportRun, NeverWritesOverItsInputAndChecksItsWrites) {
    write_file(dir.file("t.cin"), "%chardef begin\na " + kGong + "\n%chardef end\n");
    const std::string table = read_file(dir.file("t.cin"));
    compile("ENTRY_BEGIN:\na = \xB9\xA4\n", "d");
    const std::string dic = read_file(dir.file("d.dic"));
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"\"$LEXPORT\" --from cin t.cin >> t.cin",
         "ERROR: t.cin: standard output is this file; nothing written\n"},
        {"\"$LEXPORT\" --from cin ./t.cin 1<> t.cin",
         "ERROR: ./t.cin: standard output is this file; nothing written\n"},
        {"\"$LEXPORT\" --to cin d.dic >> d.dic",
         "ERROR: d.dic: standard output is this file; nothing written\n"},
    };
    for (const Case& c : cases) {
        auto r = shell(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_EQ(r.err, c.err) << c.script;
    }
    EXPECT_EQ(read_file(dir.file("t.cin")), table);
    EXPECT_EQ(read_file(dir.file("d.dic")), dic);

    for (const char* script :
         {"\"$LEXPORT\" --from cin t.cin >/dev/full", "\"$LEXPORT\" --to cin d.dic >/dev/full"}) {
        auto r = shell(script);
        EXPECT_EQ(r.status, 1) << script;
        EXPECT_NE(r.err.find("ERROR: Could not write output: No space left on device\n"),
                  std::string::npos)
            << r.err;
    }
    // Closed standard descriptors: the table never takes their number; the source for a
    // closed standard output is a write error.
    auto r = shell("\"$LEXPORT\" --from cin t.cin 1>&- 2>&-; echo $?");
    EXPECT_EQ(r.out, "1\n");
    r = shell("\"$LEXPORT\" --from cin t.cin 0<&- 2>&-");
    EXPECT_NE(r.out.find("a = \xB9\xA4\n"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("t.cin")), table);
}

// A closed stream the run must use is an error with lexport's own line and status 1: the
// source, the table or the usage for a closed standard output, a table or dictionary named
// by the closed standard input. A closed standard error only loses the messages.
TEST_F(LexportRun, AClosedStreamTheRunMustUseIsAnError) {
    write_file(dir.file("t.cin"), "%chardef begin\na " + kGong + "\n%chardef end\n");
    compile("ENTRY_BEGIN:\na = \xB9\xA4\n", "d");
    const std::string write_error = "ERROR: Could not write output: Bad file descriptor\n";
    struct Case {
        const char* args;
        int status;
        std::string err_end; // the end of standard error
    };
    const Case cases[] = {
        {"--from cin t.cin 1>&-", 1, "File size:                   1491\n" + write_error},
        {"--to cin d.dic 1>&-", 1, "Left out for the charset:       0\n" + write_error},
        {"--help 1>&-", 1, write_error},
        {"--from cin /dev/stdin 0<&-", 1, "ERROR: Could not read table file: /dev/stdin\n"},
        {"--to rime /dev/stdin 0<&-", 1, "ERROR: Could not read dictionary file: /dev/stdin\n"},
        {"--from cin /dev/stdin <t.cin", 0, "File size:                   1491\n"},
        {"--to rime /dev/stdin <d.dic", 0, "Left out for the charset:       0\n"},
        {"--from cin t.cin 2>&-", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        auto r = shell(std::string("\"$LEXPORT\" ") + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.ends_with(c.err_end)) << r.err;
        if (std::string(c.args).find("1>&-") != std::string::npos || c.status != 0)
            EXPECT_EQ(r.out, "");
        else
            EXPECT_NE(r.out, "");
    }
}

// Standard error on the table or the dictionary, however it was opened: not a word lands in
// it, nothing is written, status 1, good file or bad.
TEST_F(LexportRun, StandardErrorThatIsTheInput) {
    write_file(dir.file("t.cin"), "%chardef begin\na " + kGong + "\n%chardef end\n");
    write_file(dir.file("bad.cin"), "%chardef begin\nnot a line\n");
    compile("ENTRY_BEGIN:\na = \xB9\xA4\n", "d");
    for (const char* script :
         {"\"$LEXPORT\" --from cin t.cin 2>> t.cin", "\"$LEXPORT\" --from cin ./t.cin 2<> t.cin",
          "\"$LEXPORT\" --from cin bad.cin 2>> bad.cin", "\"$LEXPORT\" --to cin d.dic 2>> d.dic",
          "\"$LEXPORT\" --to rime d.dic 2>> d.dic >/dev/null"}) {
        SCOPED_TRACE(script);
        const std::string before[] = {read_file(dir.file("t.cin")), read_file(dir.file("bad.cin")),
                                      read_file(dir.file("d.dic"))};
        auto r = shell(script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(dir.file("t.cin")), before[0]);
        EXPECT_EQ(read_file(dir.file("bad.cin")), before[1]);
        EXPECT_EQ(read_file(dir.file("d.dic")), before[2]);
    }
}

// `--` ends the options, so a file's name may begin with "-"; an option whose value is
// missing or begins with "-" is a usage error, status 2.
TEST_F(LexportRun, OptionsEndAtADoubleDash) {
    const std::string table = "%chardef begin\na " + kGong + "\n%chardef end\n";
    write_file(dir.file("-t.cin"), table);
    write_file(dir.file("--strict"), table);
    write_file(dir.file("t.cin"), table);
    const std::string usage =
        "Syntax is: lexport --from rime|fcitx|cin TABLE [--charset gb2312|big5] [--format NN] "
        "[--name NAME] [--strict]\n"
        "       or: lexport --to rime|fcitx|cin FILE.dic [--charset gb2312|big5]\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        bool written; // else the usage line alone
    };
    const Case cases[] = {
        {{"--from", "cin", "--", "-t.cin"}, 0, true},
        {{"--from", "cin", "--", "--strict"}, 0, true},
        {{"--", "--from", "cin", "t.cin"}, 1, false},
        {{"--from", "cin", "-t.cin"}, 0, true},
        {{"--from", "cin", "t.cin", "--", "x"}, 1, false},
        {{"--from"}, 2, false},
        {{"--to"}, 2, false},
        {{"--from", "--strict", "t.cin"}, 2, false},
        {{"--from", "cin", "t.cin", "--name"}, 2, false},
        {{"--from", "cin", "t.cin", "--name", "-x"}, 2, false},
        {{"--from", "cin", "t.cin", "--format", "-1"}, 2, false},
        {{"--from", "cin", "t.cin", "--charset", "--", "big5"}, 2, false},
        {{"--from", "cin", "--name", "--", "t.cin"}, 2, false},
        {{"--to", "cin", "x.dic", "--charset"}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto r = lexport(c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.written) {
            EXPECT_NE(r.out.find("a = \xB9\xA4\n"), std::string::npos);
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, usage);
        }
    }
}

// A table larger than 256 MiB is refused with one line: a file unread, an endless input read
// no further than the limit (and a block).
TEST_F(LexportRun, TablesLargerThan256MiBAreRefused) {
    constexpr std::uintmax_t kLimit = std::uintmax_t{256} << 20;
    const std::string line =
        "ERROR: NAME: larger than 256 MiB, far more than any input-method table: not read\n";
    auto with = [&](const std::string& name) {
        std::string l = line;
        return l.replace(l.find("NAME"), 4, name);
    };
    {
        std::ofstream(dir.file("huge.dict.yaml")).close();
        std::filesystem::resize_file(dir.file("huge.dict.yaml"), kLimit + 1);
        auto r = lexport({"--from", "rime", "huge.dict.yaml"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, with("huge.dict.yaml"));
        EXPECT_EQ(r.out, "");
        // One byte less is read, and is no table.
        std::filesystem::resize_file(dir.file("huge.dict.yaml"), kLimit);
        r = lexport({"--from", "rime", "huge.dict.yaml"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.find("larger than"), std::string::npos) << r.err;
        std::filesystem::remove(dir.file("huge.dict.yaml"));
    }
    // From a pipe that would go on: what is left unread after lexport ends is what passes the
    // limit, but for what one read may take ahead.
    const std::uintmax_t sent = kLimit + (std::uintmax_t{8} << 20);
    auto r =
        shell("head -c " + std::to_string(sent) +
              " /dev/zero | { \"$LEXPORT\" --from fcitx /dev/stdin; echo \"status $?\"; wc -c; }");
    EXPECT_EQ(r.err, with("/dev/stdin"));
    ASSERT_EQ(r.out.substr(0, 9), "status 1\n") << r.out;
    const std::uintmax_t left = std::stoull(r.out.substr(9));
    EXPECT_LE(left, sent - kLimit - 1);
    EXPECT_GE(left, sent - kLimit - 1 - 65536);
}

TEST_F(LexportRun, SamplesComeBack) {
    // Through every kind of table and back: the same entries in the same order. The sample
    // of the two-letter layout has only what a table carries: keys and values.
    for (const char* kind : {"rime", "fcitx", "cin"}) {
        run_program("lexforge", {std::string(KIROS_SAMPLES_DIR) + "/dict/wubi.src", "w.dic"},
                    here());
        // Out to a table, in again, compiled again; the listings of the two dictionaries are then
        // compared, not their bytes.
        auto out = lexport({"--to", kind, "w.dic"});
        // The later steps work on this output, so a failure here ends the test, with the remaining
        // kinds untried.
        ASSERT_EQ(out.status, 0) << out.err;
        write_file(dir.file("w.table"), out.out);
        // The fcitx form carries no name, so --name puts it back for every kind; without it the
        // listings could differ in the name alone.
        auto in = lexport({"--from", kind, "w.table", "--name", "WUBI"});
        ASSERT_EQ(in.status, 0) << in.err;
        compile(in.out, "w2");
        EXPECT_EQ(listing("w2.dic"), listing("w.dic")) << kind;
    }
    // The phrase sample has what no table carries (last choices, an LB_List line, shared
    // values, the header's flags): the first trip gives its entries one candidate a line, and
    // from there the trips give the same dictionary again.
    run_program("lexforge", {std::string(KIROS_SAMPLES_DIR) + "/dict/phrases.src", "p.dic"},
                here());
    for (const char* kind : {"rime", "fcitx", "cin"}) {
        const std::string first = lexport({"--to", kind, "p.dic"}).out;
        write_file(dir.file("p.table"), first);
        // --format 04 fixes the format on both trips instead of leaving it to the choice made from
        // the keys and values.
        compile(lexport({"--from", kind, "p.table", "--name", "SAMPLE", "--format", "04"}).out,
                "p2");
        // Exporting the rebuilt dictionary must give the first table again, byte for byte: what
        // the format cannot carry was lost on the first trip, and nothing more is lost on the
        // second.
        EXPECT_EQ(lexport({"--to", kind, "p2.dic"}).out, first) << kind;
        write_file(dir.file("p2.table"), first);
        compile(lexport({"--from", kind, "p2.table", "--name", "SAMPLE", "--format", "04"}).out,
                "p3");
        EXPECT_EQ(listing("p3.dic"), listing("p2.dic")) << kind;
    }
}

} // namespace
