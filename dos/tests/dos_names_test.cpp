// DOS names: 8.3 fitting, aliases, wildcard matching (dos/names.h) and path text (dos/path.h).
#include "dos/names.h"
#include "dos/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A name fits with one to eight characters, then at most one dot followed by one to three more,
// all from the DOS set. Fitting only changes case; it does not shorten or replace, which is left
// to the aliases.
TEST(fit_83, HostNamesThatFitAppearUpperCased) {
    struct Case {
        const char* host;
        const char* dos; // "" when it does not fit
    };
    // The refusals each break one rule: nine characters before the dot, four after it, two dots, a
    // dot with nothing after or before it, a blank, and characters outside the DOS set, which
    // include bytes above ASCII.
    for (const Case c :
         {Case{"readme.txt", "README.TXT"}, Case{"A", "A"}, Case{"AbCdEfGh.iJk", "ABCDEFGH.IJK"},
          Case{"~$x{1}.b-@", "~$X{1}.B-@"}, Case{"abcdefghi.txt", ""}, Case{"a.txtx", ""},
          Case{"a.b.c", ""}, Case{"name.", ""}, Case{".profile", ""}, Case{"my file", ""},
          Case{"x+y", ""}, Case{"a;b", ""}, Case{"caf\xC3\xA9", ""}, Case{".", ""}, Case{"..", ""},
          Case{"", ""}}) {
        // A name that does not fit gives no value, which is turned into the table's "".
        const auto fit = dos::fit_83(c.host);
        EXPECT_EQ(fit.value_or(""), c.dos) << c.host;
    }
}

TEST(assign_dos_names, LongAndUnfitNamesGetAliases) {
    // Answers come back in the order of the host names. An unfit name gets ~1 even when it
    // collides with nothing, as a+b.txt does.
    const Names host = {"LongFileName.html",
                        "LongFileNameTwo.html",
                        ".profile",
                        ".config.json",
                        "my file.txt",
                        "a+b.txt",
                        "\xE6\x97\xA5\xE6\x9C\xAC.txt",
                        "short.c",
                        "archive.tar.gz"};
    // A leading dot and blanks are dropped, "+" becomes "_", and the extension is what follows the
    // last dot, cut to three. Replacement goes byte by byte: the two characters of the seventh
    // name are six bytes in UTF-8 and give six underscores.
    EXPECT_EQ(dos::assign_dos_names(host),
              (Names{"LONGFI~1.HTM", "LONGFI~2.HTM", "PROFIL~1", "CONFIG~1.JSO", "MYFILE~1.TXT",
                     "A_B~1.TXT", "______~1.TXT", "SHORT.C", "ARCHIV~1.GZ"}));
}

TEST(assign_dos_names, CollisionsAreResolvedTheSameWayInAnyOrder) {
    // Three names upper-case to README.TXT. The one already spelled so keeps it; the others take
    // numbers in byte order, where "R" comes before "r", so Readme.Txt gets ~1 and readme.txt ~2.
    // LONGNA~1.TXT fits as it stands, which pushes longname1.txt on to ~2.
    Names host = {"readme.txt", "README.TXT", "Readme.Txt", "LONGNA~1.TXT", "longname1.txt"};
    const Names expected = {"README~2.TXT", "README.TXT", "README~1.TXT", "LONGNA~1.TXT",
                            "LONGNA~2.TXT"};
    EXPECT_EQ(dos::assign_dos_names(host), expected);
    // Must start sorted, because next_permutation stops after the last order. The first order was
    // checked above, so the loop runs the other 119 of 120.
    std::vector<size_t> order = {0, 1, 2, 3, 4};
    while (std::next_permutation(order.begin(), order.end())) {
        Names permuted;
        for (size_t i : order) {
            permuted.push_back(host[i]);
        }
        const Names names = dos::assign_dos_names(permuted);
        for (size_t k = 0; k < order.size(); ++k) {
            // Place k holds host name order[k], so its expected alias is found through the same
            // index.
            EXPECT_EQ(names[k], expected[order[k]]);
        }
    }
}

// Base and tail share eight characters: "~1" leaves six for the base, "~10" only five.
TEST(assign_dos_names, TenAndMoreShortenTheBase) {
    Names host;
    for (int i = 0; i < 12; ++i) {
        host.push_back("longfilename" + std::to_string(i) + ".txt");
    }
    const Names names = dos::assign_dos_names(host);
    EXPECT_EQ(names[0], "LONGFI~1.TXT");
    // A set drops duplicates, so equal sizes mean that no two files share a DOS name.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), host.size());
    // Looked for anywhere in the list: in byte order longfilename10 and 11 come before
    // longfilename2, so ~10 does not go to the tenth name added.
    EXPECT_NE(std::find(names.begin(), names.end(), "LONGF~10.TXT"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "LONGF~12.TXT"), names.end());
    for (const std::string& n : names) {
        // An alias must itself be a valid 8.3 name.
        EXPECT_TRUE(dos::fit_83(n)) << n;
    }
}

// Many host names with one alias start take ~1, ~2, ... in byte order, the base shortening at
// ~10, ~100 and ~1000; each goes on where the one before stopped.
TEST(assign_dos_names, ThousandsOfCollidingNamesCountOn) {
    Names host;
    for (int i = 0; i < 1200; ++i) {
        host.push_back("Long File Name " + std::to_string(i) + ".txt");
    }
    host.push_back("LONGFI~1.TXT"); // fits: keeps its name, so the aliases skip it
    // Numbers are given in byte order, not in the order added: "Long File Name 10.txt" comes
    // before "Long File Name 2.txt".
    Names sorted = host;
    std::sort(sorted.begin(), sorted.end());
    const Names names = dos::assign_dos_names(host);
    // Keyed by host name so that the aliases can be checked in sorted order; the host names are
    // all different.
    std::map<std::string, std::string> dos_name;
    for (size_t i = 0; i < host.size(); ++i) {
        dos_name[host[i]] = names[i];
    }
    EXPECT_EQ(dos_name["LONGFI~1.TXT"], "LONGFI~1.TXT");
    // Starts at 2 because ~1 is held by the name that fits.
    int n = 2;
    for (const std::string& h : sorted) {
        if (h == "LONGFI~1.TXT") {
            continue;
        }
        std::string tail = "~";
        tail += std::to_string(n++);
        std::string expected = "LONGFI";
        // Makes room for the tail: "~2" leaves LONGFI, "~10" LONGF, "~100" LONG and "~1000" LON.
        expected.resize(8 - tail.size());
        expected += tail;
        expected += ".TXT";
        EXPECT_EQ(dos_name[h], expected) << h;
    }
    // 1200 names counted from 2 end at 1201. A fixed text here also checks the loop's own
    // arithmetic.
    EXPECT_EQ(dos_name[sorted.back()], "LON~1201.TXT");
}

TEST(wild_match, DosRulesOn83Names) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Base and extension are matched apart. "*" takes the rest of its part, so the A in "*A.TXT"
    // is ignored, and "?" also matches a missing character at the end. Without a dot the extension
    // must be empty, so "*" misses README.TXT. Overlong parts are cut to eight and three. A
    // pattern with two dots, no base or a blank matches none of the names tried.
    for (const Case c : {Case{"*.*", "README.TXT", true},
                         Case{"*.*", "README", true},
                         Case{"*.*", ".", true},
                         Case{"*.*", "..", true},
                         Case{"*", "README", true},
                         Case{"*", "README.TXT", false},
                         Case{"*.", "README", true},
                         Case{"*.TXT", "A.TXT", true},
                         Case{"*.txt", "A.TXT", true},
                         Case{"*.TXT", "A.TX", false},
                         Case{"A?.TXT", "A.TXT", true},
                         Case{"A?.TXT", "AB.TXT", true},
                         Case{"A?.TXT", "ABC.TXT", false},
                         Case{"?", "A", true},
                         Case{"?", "AB", false},
                         Case{"*A.TXT", "B.TXT", true},
                         Case{"R?ADME.*", "README.C", true},
                         Case{"*.T*", "A.T", true},
                         Case{"*.T*", "A.TXT", true},
                         Case{"*.T*", "A", false},
                         Case{"LONGFILENAME.TXT", "LONGFILE.TXT", true},
                         Case{"A.TXTX", "A.TXT", true},
                         Case{"A.B.C", "A.B", false},
                         Case{".TXT", "A.TXT", false},
                         Case{"A B", "A", false},
                         Case{"????????.???", "ABCDEFGH.IJK", true}}) {
        EXPECT_EQ(dos::wild_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

TEST(dos_name_key, UpperCasesAndDropsATrailingDot) {
    // README and README. name the same file, so both need the same key.
    EXPECT_EQ(dos::dos_name_key("readme."), "README");
    EXPECT_EQ(dos::dos_name_key("LongNa~1.htm"), "LONGNA~1.HTM");
    // The dot entries are kept whole; dropping the last dot would turn ".." into ".".
    EXPECT_EQ(dos::dos_name_key(".."), "..");
    EXPECT_EQ(dos::dos_name_key("."), ".");
}

TEST(parse_dos_path, DrivesSeparatorsAndParts) {
    struct Case {
        const char* text;
        // Counted from 0 for A, so C is 2 and Z is 25; -1 means that the text names no drive.
        int drive;
        bool absolute;
        // Doubled separators leave no empty part, while ".." and wildcards stay as written:
        // parsing does not resolve them.
        Names parts;
        // True for a lone "\\" as well, which is absolute and has no parts.
        bool trailing;
    };
    const std::vector<Case> cases = {
        {"out/wubi86.dic", -1, false, {"out", "wubi86.dic"}, false},
        {"C:\\DOS\\X.COM", 2, true, {"DOS", "X.COM"}, false},
        {"d:a\\b/c", 3, false, {"a", "b", "c"}, false},
        {"/tmp//x\\", -1, true, {"tmp", "x"}, true},
        {"Z:", 25, false, {}, false},
        {"\\", -1, true, {}, true},
        {"..\\..\\*.*", -1, false, {"..", "..", "*.*"}, false},
    };
    for (const Case& c : cases) {
        const auto p = dos::parse_dos_path(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->drive, c.drive) << c.text;
        EXPECT_EQ(p->absolute, c.absolute) << c.text;
        EXPECT_EQ(p->parts, c.parts) << c.text;
        EXPECT_EQ(p->trailing_separator, c.trailing) << c.text;
    }
    // Refused: an empty text, a drive that is not a letter, a second colon, and more than one
    // letter before the colon.
    for (const char* bad : {"", "1:\\X", "A:B:C", "ab:c"}) {
        EXPECT_FALSE(dos::parse_dos_path(bad)) << bad;
    }
}

TEST(apply_parts, DotDotAboveTheRootRefusesThePath) {
    struct Case {
        Names base;
        Names parts;
        // No value means that the path climbed above the root; an empty list is the root itself, a
        // valid answer.
        std::optional<Names> dir;
    };
    for (const Case& c : std::vector<Case>{
             {{"A", "B"}, {"..", "C", ".", "D"}, Names{"A", "C", "D"}},
             {{"A"}, {"..", "X"}, Names{"X"}},
             {{}, {".", "."}, Names{}},
             {{"A"}, {"..", ".."}, std::nullopt},
             {{"A"}, {"..", "..", "..", "X"}, std::nullopt},
             {{}, {".."}, std::nullopt},
             {{}, {"X", "..", ".."}, std::nullopt}, // above the root once, even if only briefly
             {{"A", "B"}, {"..", "..", "C"}, Names{"C"}},
         }) {
        // Parts are applied from left to right. From A, the first ".." reaches the root and the
        // second refuses the path, whatever follows it.
        EXPECT_EQ(dos::apply_parts(c.base, c.parts), c.dir) << ::testing::PrintToString(c.parts);
    }
}

// What a path names from a current directory: "." parts go before the last part is taken, so
// "SUB\." is SUB in its parent; ".." last is the directory's ".." entry, and none in the root.
TEST(path_target, DotsAreAppliedBeforeTheLastPartIsTaken) {
    struct Case {
        const char* text;
        Names current;
        // When false, the two fields after it are only fillers and are not compared.
        bool found;
        Names dir;
        // Empty when the path names the directory in dir itself and no entry within it.
        const char* name;
    };
    // A separator at the end changes the answer: "SUB\\." is the entry SUB in the root, "SUB\\.\\"
    // is the inside of SUB with no name. "D:" has no parts and gives the current directory, while
    // "." there gives that directory's entry in its parent.
    for (const Case& c : std::vector<Case>{
             {"SUB\\.", {}, true, {}, "SUB"},
             {"SUB\\.\\.", {}, true, {}, "SUB"},
             {"\\A\\B\\.", {"X"}, true, {"A"}, "B"},
             {".", {"SUB"}, true, {}, "SUB"},
             {".", {"A", "B"}, true, {"A"}, "B"},
             {".", {}, true, {}, ""}, // the root itself
             {".\\X.TXT", {"A"}, true, {"A"}, "X.TXT"},
             {"SUB\\.\\", {}, true, {"SUB"}, ""},
             {"SUB\\..", {}, true, {"SUB"}, ".."},
             {"..", {"SUB"}, true, {"SUB"}, ".."},
             {"..\\X", {"SUB"}, true, {}, "X"},
             {"SUB\\..\\X", {}, true, {}, "X"},
             {"..", {}, false, {}, ""},
             {"\\..", {"SUB"}, false, {}, ""},
             {"..\\..", {"SUB"}, false, {}, ""},
             {"..\\*.*", {}, false, {}, ""},
             {"\\..\\X", {}, false, {}, ""},
             {"A\\..\\..\\X", {}, false, {}, ""},
             {"..\\..\\X", {"A", "B"}, true, {}, "X"},
             {"..\\..\\..\\X", {"A", "B"}, false, {}, ""},
             {"\\", {"A"}, true, {}, ""},
             {"D:", {"A"}, true, {"A"}, ""},
         }) {
        const std::optional<dos::DosPath> path = dos::parse_dos_path(c.text);
        // Paths that climb above the root parse well too; it is path_target that refuses them, as
        // only it knows the current directory.
        ASSERT_TRUE(path) << c.text;
        const std::optional<dos::PathTarget> target = dos::path_target(c.current, *path);
        // Must hold before the target is read. A refusal that was expected leaves nothing more to
        // compare.
        ASSERT_EQ(target.has_value(), c.found) << c.text;
        if (target) {
            EXPECT_EQ(target->dir, c.dir) << c.text;
            EXPECT_EQ(target->name, c.name) << c.text;
        }
    }
}

TEST(device_name, DevicesInAnyCaseWithAnyExtension) {
    struct Case {
        const char* name;
        const char* device; // "" for none
    };
    // One extension, even an empty one, is ignored, but the base must be the whole device name, so
    // NULL and XNUL are plain files. COM goes from 1 to 4 and LPT from 1 to 3. A wildcard in
    // either part, or a second dot, makes it no device.
    for (const Case c : {Case{"NUL", "NUL"},
                         Case{"nul", "NUL"},
                         Case{"Nul.Txt", "NUL"},
                         Case{"NUL.", "NUL"},
                         Case{"CON.DIC", "CON"},
                         Case{"PRN", "PRN"},
                         Case{"aux.c", "AUX"},
                         Case{"CLOCK$", "CLOCK$"},
                         Case{"clock$.x", "CLOCK$"},
                         Case{"COM1", "COM1"},
                         Case{"COM4.TXT", "COM4"},
                         Case{"LPT1", "LPT1"},
                         Case{"LPT3", "LPT3"},
                         Case{"COM5", ""},
                         Case{"COM0", ""},
                         Case{"LPT4", ""},
                         Case{"NULL", ""},
                         Case{"NU", ""},
                         Case{"CLOCK", ""},
                         Case{"N?L", ""},
                         Case{"NUL.*", ""},
                         Case{"*.*", ""},
                         Case{"NUL.A.B", ""},
                         Case{"XNUL", ""},
                         Case{".", ""},
                         Case{"..", ""},
                         Case{"", ""},
                         Case{"NULXXXXXX.TXT", ""}}) {
        // The answer is the device's upper-case name without the extension, however the name was
        // written.
        EXPECT_EQ(dos::device_name(c.name).value_or(""), c.device) << c.name;
    }
}

} // namespace
