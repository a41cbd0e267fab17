// lexport against the input methods' own tools and tables: fcitx5's libime_tabledict and
// Rime's rime_deployer take what it exports, and Debian's Rime Wubi 86 and Cangjie 5 tables
// and fcitx5's Wubi table come in as dictionaries that compile, and go out and back in
// again unchanged. Each test skips when its tool or table is not installed (Debian packages
// libime-bin, librime-bin, rime-data-wubi, rime-data-cangjie5; wbx.main.dict comes with
// libime-data).
#include "dict/port/tests/port_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::write_file;

const char* const kWubi86 = "/usr/share/rime-data/wubi86.dict.yaml";
const char* const kCangjie5 = "/usr/share/rime-data/cangjie5.dict.yaml";
const char* const kWbx = "/usr/share/libime/wbx.main.dict";

// The candidates of each code in their order, each text once.
using Candidates = std::map<std::string, std::vector<std::string>>;

void add(Candidates& c, const std::string& code, const std::string& text) {
    std::vector<std::string>& texts = c[code];
    if (std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.push_back(text);
}

// "code text" lines after [Data], or the lines of a Rime table.txt ("text<TAB>code<TAB>n").
Candidates fcitx_candidates(const std::string& table) {
    Candidates c;
    std::istringstream in(table);
    bool data = false;
    for (std::string line; std::getline(in, line);) {
        if (data)
            add(c, line.substr(0, line.find(' ')), line.substr(line.find(' ') + 1));
        data = data || line == "[Data]";
    }
    return c;
}

Candidates rime_candidates(const std::string& table, bool after_header) {
    Candidates c;
    std::istringstream in(table);
    bool data = !after_header;
    for (std::string line; std::getline(in, line);) {
        if (data && !line.empty() && line[0] != '#') {
            const std::size_t tab = line.find('\t');
            const std::string code = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
            add(c, code, line.substr(0, tab));
        }
        data = data || line == "...";
    }
    return c;
}

// Where the shell finds `tool`, or empty. A bare name would be looked up among the built
// programs.
std::string tool_path(const char* tool) {
    auto r = run_program("/bin/sh", {"-c", std::string("command -v ") + tool});
    return r.status == 0 && !r.out.empty() ? r.out.substr(0, r.out.find('\n')) : "";
}

class Tools : public porttest::PortRun {
  protected:
    // `lexport ARGS > NAME.src`, compiled into NAME.dic; the summary.
    std::string import(const std::vector<std::string>& args, const std::string& name) {
        auto r = lexport(args);
        EXPECT_EQ(r.status, 0) << r.err;
        compile(r.out, name);
        return r.err;
    }
    std::string exported(const std::string& kind, const std::string& dic) {
        auto r = run("lexport", {"--to", kind, dic});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    // The dictionaries to take to the tools: the samples, and the real tables imported.
    std::vector<std::string> dictionaries() {
        std::vector<std::string> dics;
        for (const char* sample : {"wubi", "phrases"}) {
            run("lexforge", {std::string(KIROS_SAMPLES_DIR) + "/dict/" + sample + ".src",
                             std::string(sample) + ".dic"});
            dics.push_back(std::string(sample) + ".dic");
        }
        if (std::filesystem::exists(kWubi86)) {
            import({"--from", "rime", kWubi86, "--format", "01"}, "wubi86");
            dics.push_back("wubi86.dic");
        }
        return dics;
    }
};

// The value of the summary line that begins with `label`.
long figure(const std::string& summary, const std::string& label) {
    const std::size_t at = summary.find(label);
    return at == std::string::npos ? -1 : std::stol(summary.substr(at + label.size()));
}

// Every entry read is kept or dropped for one reason, and the source compiles to as many.
void expect_counts_add_up(const std::string& summary, const std::string& report_out) {
    const long read = figure(summary, "Entries read:");
    const long kept = figure(summary, "Entries kept:");
    EXPECT_GT(kept, 0) << summary;
    EXPECT_EQ(read, kept + figure(summary, "Dropped for the charset:") +
                        figure(summary, "Dropped for the key:") +
                        figure(summary, "Dropped for space:"))
        << summary;
    EXPECT_EQ(figure(report_out, "Total entries:"), kept) << report_out;
}

TEST_F(Tools, LibimeCompilesTheFcitxTableAndGivesItBack) {
    const std::string libime = tool_path("libime_tabledict");
    if (libime.empty())
        GTEST_SKIP() << "libime_tabledict is not installed (Debian package libime-bin)";
    for (const std::string& dic : dictionaries()) {
        const std::string table = exported("fcitx", dic);
        write_file(dir.file("out.txt"), table);
        auto r = run(libime, {"out.txt", "out.main.dict"});
        ASSERT_EQ(r.status, 0) << dic << ": " << r.err;
        r = run(libime, {"-d", "out.main.dict", "back.txt"});
        ASSERT_EQ(r.status, 0) << dic << ": " << r.err;
        const Candidates back = fcitx_candidates(read_file(dir.file("back.txt")));
        EXPECT_EQ(back, fcitx_candidates(table)) << dic;
        EXPECT_FALSE(back.empty()) << dic;
    }
}

TEST_F(Tools, RimeDeployerCompilesTheRimeTable) {
    const std::string deployer = tool_path("rime_deployer");
    if (deployer.empty())
        GTEST_SKIP() << "rime_deployer is not installed (Debian package librime-bin)";
    for (const std::string& dic : dictionaries()) {
        // The table is named after the dictionary: the schema asks for it by that name.
        const std::string table = exported("rime", dic);
        const std::size_t at = table.find("name: \"") + 7;
        const std::string name = table.substr(at, table.find('"', at) - at);
        std::filesystem::remove_all(dir.file("rime"));
        std::filesystem::create_directories(dir.file("rime/build"));
        write_file(dir.file("rime/" + name + ".dict.yaml"), table);
        write_file(dir.file("rime/" + name + ".schema.yaml"),
                   "schema:\n  schema_id: " + name + "\n  name: " + name +
                       "\n  version: \"1.0\"\nengine:\n  translators:\n    - table_translator\n"
                       "translator:\n  dictionary: " +
                       name + "\n");
        testsupport::RunOptions o = here();
        o.cwd = dir.file("rime");
        auto r = run_program(deployer, {"--compile", name + ".schema.yaml", ".", ".", "build"}, o);
        ASSERT_EQ(r.status, 0) << dic << ": " << r.err;
        // Rime logs each entry it cannot take as a warning, and its errors with an E.
        EXPECT_EQ(r.err.find("invalid entry"), std::string::npos) << dic << ": " << r.err;
        EXPECT_EQ(r.err.find("\nE"), std::string::npos) << dic << ": " << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir.file("rime/build/" + name + ".table.bin"))) << dic;
        // The text dump beside it lists what the table holds.
        const std::string txt = dir.file("rime/build/" + name + ".table.txt");
        if (std::filesystem::exists(txt)) {
            EXPECT_EQ(rime_candidates(read_file(txt), false), rime_candidates(table, true)) << dic;
        }
    }
}

// The real tables in, compiled; then out through every kind of table and in again, giving the
// same listing.
TEST_F(Tools, RealTablesComeInAndGoRoundTheTrip) {
    struct Case {
        const char* what;
        std::vector<std::string> import; // lexport's arguments
        std::string charset;
        std::string format;
        std::string name;
    };
    std::vector<Case> cases;
    if (std::filesystem::exists(kWubi86))
        cases.push_back({"Rime Wubi 86", {"--from", "rime", kWubi86}, "gb2312", "01", "wubi86"});
    if (std::filesystem::exists(kCangjie5))
        cases.push_back({"Rime Cangjie 5",
                         {"--from", "rime", kCangjie5, "--charset", "big5", "--format", "00"},
                         "big5",
                         "00",
                         "cangjie5"});
    if (const std::string libime = tool_path("libime_tabledict");
        std::filesystem::exists(kWbx) && !libime.empty()) {
        auto r = run(libime, {"-d", kWbx, "wbx.txt"});
        ASSERT_EQ(r.status, 0) << r.err;
        cases.push_back({"fcitx5 Wubi",
                         {"--from", "fcitx", "wbx.txt", "--name", "WBX"},
                         "gb2312",
                         "01",
                         "WBX"});
    }
    if (cases.empty())
        GTEST_SKIP() << "none of the tables is installed";
    for (const Case& c : cases) {
        const std::string summary = import(c.import, "real");
        const std::string report = run("lexforge", {"real.src", "real.dic"}).out;
        expect_counts_add_up(summary, report);
        EXPECT_NE(report.find("Dictionary saved under format " + c.format + "."), std::string::npos)
            << c.what << "\n"
            << summary;
        const std::string original = listing("real.dic");
        for (const char* kind : {"rime", "fcitx", "cin"}) {
            write_file(dir.file("real.table"), exported(kind, "real.dic"));
            import({"--from", kind, "real.table", "--charset", c.charset, "--format", c.format,
                    "--name", c.name},
                   "again");
            EXPECT_EQ(listing("again.dic"), original) << c.what << " through " << kind;
        }
    }
}

} // namespace
