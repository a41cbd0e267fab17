// Every message and every exit status the manual pages list, produced by a run of the program
// as a user makes it. The cases below name the DIAGNOSTICS row they produce, its message in the
// page's own words with the placeholders filled in, and the status the run ends with; the tests
// read the pages themselves, so that a row without a case, a case whose row is gone, and a run
// that does not give its row's message and status all fail.
//
// The messages of failures that cannot be caused from outside are caused with the preloaded
// fault hooks (tests/support/fault_hooks.h): a failing open of /dev/null, of a new session's
// name or of the note of the last session, a failing unlink, setenv, iconv_open or calloc.
// No message a page lists is left without a run.
#include "man/tests/doc_tables.h"
#include "tests/support/fault_hooks.h"
#include "tests/support/run_program.h"
#include "tests/support/session_options.h"
#include "tests/support/started_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CallFault;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

fs::path source_dir() {
    return KIROS_SOURCE_DIR;
}

// ---- What the pages list

bool in_section(const std::string& place, const std::string& section) {
    return place == section || place.rfind(section + " / ", 0) == 0;
}

// The messages a cell quotes, as the page writes it. Where the page sets them in bold (their
// placeholders in italics), each stretch in those fonts is one, stretches apart only by blanks
// are one, and a stretch after "each followed by" is added to each one before it; a cell
// without fonts is cut at " / ".
std::vector<std::string> messages_of(const std::string& roff) {
    struct Stretch {
        bool marked = false; // bold or italic
        std::string roff;
    };
    std::vector<Stretch> stretches;
    bool marked = false;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff.compare(i, 2, "\\f") == 0 && i + 2 < roff.size()) {
            std::string font(1, roff[i + 2]);
            i += 2;
            if (font == "(") {
                font = roff.substr(i + 1, 2);
                i += 2;
            } else if (font == "[") {
                const std::size_t end = roff.find(']', i);
                font = roff.substr(i + 1, end - i - 1);
                i = end == std::string::npos ? roff.size() : end;
            }
            marked = font == "B" || font == "I" || font == "BI";
            continue;
        }
        if (stretches.empty() || stretches.back().marked != marked)
            stretches.push_back({marked, ""});
        stretches.back().roff += roff[i];
    }
    std::string error;
    std::vector<std::string> messages;
    if (std::none_of(stretches.begin(), stretches.end(),
                     [](const Stretch& s) { return s.marked; })) {
        const std::string text = doc::roff_text(roff, error);
        for (std::size_t from = 0;;) {
            const std::size_t at = text.find(" / ", from);
            messages.push_back(text.substr(from, at == std::string::npos ? at : at - from));
            if (at == std::string::npos)
                return messages;
            from = at + 3;
        }
    }
    std::string tail;
    bool joins = false;   // the last stretch was marked, or blanks after one
    bool is_tail = false; // the next marked stretch is added to each message
    for (const Stretch& s : stretches) {
        if (!s.marked) {
            joins = joins && s.roff.find_first_not_of(" \t") == std::string::npos;
            is_tail = is_tail || s.roff.find("each followed by") != std::string::npos;
            if (joins)
                messages.back() += s.roff;
            continue;
        }
        if (is_tail)
            tail = " " + s.roff;
        else if (joins)
            messages.back() += s.roff;
        else
            messages.push_back(s.roff);
        joins = !is_tail;
    }
    for (std::string& m : messages)
        m = doc::roff_text(m + tail, error);
    return messages;
}

// A row of DIAGNOSTICS: the cell of its messages (or the list entry that is one), and the
// whole row.
struct MessageRow {
    std::string key;
    std::vector<std::string> cells;
    std::vector<std::string> messages; // what the message cell quotes
    int line = 0;
};

struct Listed {
    std::vector<std::string> names;    // the programs the page is the page of
    std::vector<MessageRow> messages;  // DIAGNOSTICS
    std::vector<std::string> statuses; // EXIT STATUS: the first cell of each row, or the entry
    std::vector<std::string> errors;   // what could not be read as such a list
};

Listed listed_in(const std::string& file) {
    Listed listed;
    doc::Page page;
    try {
        page = doc::read_page(testsupport::read_file(source_dir() / "man" / file));
    } catch (const std::exception& e) {
        listed.errors.push_back(e.what());
        return listed;
    }
    listed.names = page.names;
    for (const doc::Table& t : page.tables) {
        if (t.rows.empty())
            continue;
        const std::string at = file + ":" + std::to_string(t.line);
        if (in_section(t.place, "DIAGNOSTICS")) {
            std::size_t column = t.rows[0].size();
            for (std::size_t i = 0; i < t.rows[0].size() && column == t.rows[0].size(); ++i)
                if (t.rows[0][i].rfind("message", 0) == 0)
                    column = i;
            if (column == t.rows[0].size()) {
                listed.errors.push_back(at + ": a DIAGNOSTICS table without a message column");
                continue;
            }
            for (std::size_t r = 1; r < t.rows.size(); ++r) {
                if (column < t.rows[r].size())
                    listed.messages.push_back({t.rows[r][column], t.rows[r],
                                               messages_of(t.roff_rows[r][column]), t.line});
                else
                    listed.errors.push_back(at + ": a row without its message");
            }
        } else if (in_section(t.place, "EXIT STATUS")) {
            for (std::size_t r = 1; r < t.rows.size(); ++r)
                listed.statuses.push_back(t.rows[r][0]);
        }
    }
    for (const doc::Item& item : page.items) {
        if (in_section(item.place, "DIAGNOSTICS"))
            listed.messages.push_back({item.text, {item.text}, {item.text}, item.line});
        else if (in_section(item.place, "EXIT STATUS"))
            listed.statuses.push_back(item.text);
    }
    return listed;
}

// The pages of man/ by file name (a link to a page is the page it links to).
std::vector<std::string> page_files() {
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(source_dir() / "man"))
        if (e.path().extension() == ".1" && !e.is_symlink())
            files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

const Listed& listed(const std::string& file) {
    static std::map<std::string, Listed> pages;
    auto it = pages.find(file);
    if (it == pages.end())
        it = pages.emplace(file, listed_in(file)).first;
    return it->second;
}

// Rows whose cell describes its messages in words instead of quoting them: they need a case,
// whose message is not held to the cell.
const std::set<std::pair<std::string, std::string>> described_rows = {
    {"simpfold.1", "none, not even the banner"},
    {"lexforge.1",
     "the store's, the encoder's, the two-letter layout's and the table's ERROR: lines"},
    {"lexport.1", "Syntax is: lexport --from ... and its second line"},
    {"lexport.1", "lexdump's messages for FILE"},
};

bool described(const std::string& page, const std::string& row) {
    return described_rows.count({page, row}) != 0;
}

// The EXIT STATUS row that `status` falls under: its number, else "128 + n" above 128, else
// "anything else"; empty when the page has none.
std::string status_row(const std::vector<std::string>& statuses, int status) {
    auto has = [&statuses](const std::string& row) {
        return std::find(statuses.begin(), statuses.end(), row) != statuses.end();
    };
    if (has(std::to_string(status)))
        return std::to_string(status);
    if (status > 128 && has("128 + n"))
        return "128 + n";
    if (has("anything else"))
        return "anything else";
    return {};
}

// What every message of a page's program begins with.
std::string message_prefix(const std::string& page) {
    return page == "kiros.1" ? "kiros: " : "";
}

// ---- The cases

// The scratch folder of a run, as a case's setup and check see it.
struct Scratch {
    const TempDir& dir;
    std::map<std::string, std::string> env; // set by a setup, for the run
    std::string file(const std::string& name) const { return dir.file(name); }
};

enum class Stream { err, out };

struct Case {
    std::string row{};     // its DIAGNOSTICS row (message cell or list entry), empty for none
    std::string message{}; // in the page's words, with its placeholders and "..."; empty for none
    // The placeholders filled in: "{tmp}" is the scratch folder, "{bin}" the built programs'
    // folder, and "*" any text (a random name, a count).
    std::map<std::string, std::string> fill{};
    // Where the message is not quoted in its row: where the page words it.
    std::string worded{};
    std::string program{};           // empty: each program the page names
    std::vector<std::string> args{}; // "{tmp}" and "{bin}" filled in as above
    std::string shell{}; // instead of args: a /bin/sh command line, the program as "$PROGRAM"
    std::function<void(Scratch&)> setup{};
    std::map<std::string, std::string> env{};
    std::vector<CallFault> faults{};
    int status = 0;
    Stream stream = Stream::err; // where the message shows
    bool silent = false;         // nothing at all on standard error
    std::function<void(const Scratch&, const RunResult&)> check{};
    // Instead of a plain run: a run the case makes itself with these options.
    std::function<RunResult(const Scratch&, const RunOptions&)> run{};
    std::string page{}; // set from the list the case is in
};

// `text` with "{tmp}" and "{bin}" filled in.
std::string filled_names(std::string text, const TempDir& tmp) {
    auto put = [&text](const std::string& name, const std::string& value) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    };
    put("{tmp}", tmp.path());
    put("{bin}", KIROS_BIN_DIR);
    return text;
}

// The byte that stands for "any text" in a message pattern.
constexpr char any_text = '\x01';

bool word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The words of a message (runs of letters, digits and _), in order.
std::vector<std::string> words_of(const std::string& message) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < message.size();) {
        std::size_t end = i;
        while (end < message.size() && word_char(message[end]))
            ++end;
        if (end > i)
            words.push_back(message.substr(i, end - i));
        i = end > i ? end : i + 1;
    }
    return words;
}

// The line the case's message must be, as a pattern: the placeholders filled in, "..." and the
// fills' "*" any text.
std::string message_pattern(const Case& c, const TempDir& tmp) {
    std::string pattern = message_prefix(c.page);
    const std::string& m = c.message;
    for (std::size_t i = 0; i < m.size();) {
        if (m.compare(i, 3, "...") == 0) {
            pattern += any_text;
            i += 3;
            continue;
        }
        std::size_t end = i;
        while (end < m.size() && word_char(m[end]))
            ++end;
        if (end == i) {
            pattern += m[i++];
            continue;
        }
        const std::string word = m.substr(i, end - i);
        if (auto it = c.fill.find(word); it != c.fill.end()) {
            for (char f : filled_names(it->second, tmp))
                pattern += f == '*' ? any_text : f;
        } else {
            pattern += word;
        }
        i = end;
    }
    return pattern;
}

bool matches(const std::string& pattern, const std::string& text) {
    // Wildcard matching, the last wildcard taken back on a mismatch.
    std::size_t p = 0, t = 0, star = std::string::npos, from = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == any_text) {
            star = p++;
            from = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++from;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == any_text)
        ++p;
    return p == pattern.size();
}

std::string readable(std::string pattern) {
    for (char& c : pattern)
        if (c == any_text)
            c = '*';
    return pattern;
}

// ---- Helpers of setups and checks

void write(const Scratch& s, const std::string& name, const std::string& bytes) {
    testsupport::write_file(s.file(name), bytes);
}

bool exists(const Scratch& s, const std::string& name) {
    struct stat st;
    return lstat(s.file(name).c_str(), &st) == 0;
}

void expect_file(const Scratch& s, const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(exists(s, name)) << name << " is gone";
    EXPECT_EQ(testsupport::read_file(s.file(name)), bytes) << name << " changed";
}

void expect_no_file(const Scratch& s, const std::string& name) {
    EXPECT_FALSE(exists(s, name)) << name << " was written";
}

void make_folder(const Scratch& s, const std::string& name, mode_t mode) {
    fs::create_directory(s.file(name));
    if (chmod(s.file(name).c_str(), mode) != 0)
        throw std::runtime_error("cannot chmod " + name);
}

void expect_in_output(const RunResult& r, const std::string& text) {
    EXPECT_NE(r.out.find(text), std::string::npos) << "no " << text << " in\n" << r.out;
}

// n double-byte GB2312 codes.
std::string codes(int n) {
    std::string v;
    for (int i = 0; i < n; ++i)
        v += i % 2 ? "\xB1\xA1" : "\xB0\xA1";
    return v;
}

const std::string text = "KIROS ~ \xD6\xD0\xCE\xC4\n";
const std::string source = "dictionary_name = TEST\nENTRY_BEGIN:\nab = \xB0\xA1\nabc = \xB1\xA1\n";
const std::string table_source = "direct_transl = 1\nENTRY_BEGIN:\na = x\n";
// A Rime table of one entry (中, zh) that converts to GB2312.
const std::string rime = "---\nname: demo\n...\n\xE4\xB8\xAD\tzh\n";

// The dictionary `source` compiles into, as `name`.
void compile(const Scratch& s, const std::string& name, const std::string& src = source) {
    write(s, name + ".src", src);
    RunResult r = testsupport::run_program("lexforge", {s.file(name + ".src"), s.file(name)},
                                           testsupport::in_folder(s.dir.path()));
    if (!exists(s, name))
        throw std::runtime_error("lexforge wrote no " + name + ": " + r.err);
}

// A finished session, as `kiros run true` leaves it in the scratch folder's session folder:
// its path.
std::string finished_session(const Scratch& s) {
    RunResult r =
        testsupport::run_program("kiros", {"run", "true"}, testsupport::session_options(s.dir));
    if (r.status != 0)
        throw std::runtime_error("kiros run true: " + r.err);
    for (const fs::directory_entry& e : fs::directory_iterator(s.file("sessions")))
        if (e.path().filename().string().rfind("session-", 0) == 0)
            return e.path().string();
    throw std::runtime_error("kiros run true left no session");
}

// A font of two glyphs, the blank and U+FFFD, which every other character is drawn as.
void write_font(const Scratch& s) {
    write(s, "font.hex",
          "0020:00000000000000000000000000000000\nFFFD:00007E7E7E7E7E7E7E7E7E7E7E7E0000\n");
}

// `kiros end` of a session whose name another file takes between the look at it and the
// deletion: the test holds a shared call lock, so `kiros end` reads the session and then waits
// for the lock to delete it; meanwhile the name is given to another file.
RunResult end_replaced_session(const Scratch& s, const RunOptions& options) {
    const std::string session = finished_session(s);
    const int fd = open(session.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        throw std::runtime_error("cannot open " + session);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0)
        throw std::runtime_error("cannot lock " + session);
    const pid_t pid =
        testsupport::start_program("kiros", {"end"}, options, s.file("end.out"), s.file("end.err"));
    // /proc/locks shows a request that waits as "->" before its lock, the file as DEV:INODE.
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    bool waiting = false;
    for (int round = 0; round < 1000 && !waiting; ++round) {
        for (const std::string& line : testsupport::lines_of(testsupport::read_file("/proc/locks")))
            waiting = waiting || (line.find("->") != std::string::npos &&
                                  line.find(inode) != std::string::npos);
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    write(s, "other", "another file");
    const bool renamed = std::rename(s.file("other").c_str(), session.c_str()) == 0;
    close(fd);
    RunResult r;
    r.status = testsupport::wait_program(pid);
    r.out = testsupport::read_file(s.file("end.out"));
    r.err = testsupport::read_file(s.file("end.err"));
    EXPECT_TRUE(waiting) << "kiros end never waited for the call lock";
    EXPECT_TRUE(renamed);
    return r;
}

const std::string no_space = "No space left on device";
const std::string no_entry = "No such file or directory";
const std::string font_hint = "(install Debian's package unifont, or name a .hex font in "
                              "KIROS_FONT)";

// ---- simpfold.1: the four converters

std::vector<Case> converter_cases() {
    auto with_text = [](Scratch& s) { write(s, "a.txt", text); };
    return {
        {.row = "Can't open input file NAME",
         .message = "Can't open input file NAME",
         .fill = {{"NAME", "missing.txt"}},
         .args = {"missing.txt"},
         .status = 1},
        {.row = "Can't open input file NAME",
         .message = "Can't open input file NAME",
         .fill = {{"NAME", "folder"}},
         .args = {"folder", "out.txt"},
         .setup = [](Scratch& s) { make_folder(s, "folder", 0755); },
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { EXPECT_TRUE(exists(s, "out.txt")); }},
        {.row = "Can't open output file NAME",
         .message = "Can't open output file NAME",
         .fill = {{"NAME", "no/such/out.txt"}},
         .args = {"a.txt", "no/such/out.txt"},
         .setup = with_text,
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_NE(r.out, ""); }},
        {.row = "Can't open output file NAME",
         .message = "Can't open output file NAME",
         .fill = {{"NAME", "./a.txt"}},
         .args = {"a.txt", "./a.txt"},
         .setup = with_text,
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_file(s, "a.txt", text); }},
        {.row = "Unknow parameter NAME",
         .message = "Unknow parameter NAME",
         .fill = {{"NAME", "c.txt"}},
         .args = {"a.txt", "b.txt", "c.txt"},
         .setup = with_text,
         .status = 0,
         .check = [](const Scratch& s,
                     const RunResult&) { EXPECT_NE(testsupport::read_file(s.file("b.txt")), ""); }},
        {.row = "Can't write output to the input file",
         .message = "Can't write output to the input file",
         .shell = "exec \"$PROGRAM\" < a.txt >> a.txt",
         .setup = with_text,
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_file(s, "a.txt", text); }},
        // A read of /proc/self/mem at offset 0 fails: the page there is not mapped.
        {.row = "Can't read input file NAME, or Can't read input file standard input",
         .message = "Can't read input file NAME",
         .fill = {{"NAME", "/proc/self/mem"}},
         .args = {"/proc/self/mem", "out.txt"},
         .status = 1},
        {.row = "Can't read input file NAME, or Can't read input file standard input",
         .message = "Can't read input file standard input",
         .shell = "exec \"$PROGRAM\" < folder",
         .setup = [](Scratch& s) { make_folder(s, "folder", 0755); },
         .status = 1},
        // No file "-": standard input is read instead, and it is closed; the named output stays.
        {.row = "Can't read input file NAME, or Can't read input file standard input",
         .message = "Can't read input file standard input",
         .shell = "exec \"$PROGRAM\" - out.txt <&-",
         .setup = [](Scratch& s) { write(s, "out.txt", "old"); },
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_file(s, "out.txt", "old"); }},
        {.row = "Can't write output file NAME, or Can't write output file standard output",
         .message = "Can't write output file NAME",
         .fill = {{"NAME", "/dev/full"}},
         .args = {"a.txt", "/dev/full"},
         .setup = with_text,
         .status = 255},
        {.row = "Can't write output file NAME, or Can't write output file standard output",
         .message = "Can't write output file NAME",
         .fill = {{"NAME", "out.txt"}},
         .shell = "trap '' XFSZ; ulimit -f 0; exec \"$PROGRAM\" a.txt out.txt",
         .setup =
             [](Scratch& s) {
                 write(s, "a.txt", text);
                 write(s, "out.txt", "old");
             },
         .status = 255,
         .check = [](const Scratch& s, const RunResult&) { expect_file(s, "out.txt", "old"); }},
        {.row = "Can't write output file NAME, or Can't write output file standard output",
         .message = "Can't write output file standard output",
         .shell = "exec \"$PROGRAM\" a.txt > /dev/full",
         .setup = with_text,
         .status = 255},
        {.row = "Can't write output file NAME, or Can't write output file standard output",
         .message = "Can't write output file standard output",
         .shell = "exec \"$PROGRAM\" a.txt >&-",
         .setup = with_text,
         .status = 255},
        {.row = "none, not even the banner",
         .shell = "exec \"$PROGRAM\" a.txt b.txt 2>> a.txt",
         .setup = with_text,
         .status = 1,
         .silent = true,
         .check =
             [](const Scratch& s, const RunResult&) {
                 expect_file(s, "a.txt", text);
                 expect_no_file(s, "b.txt");
             }},
        // A closed standard descriptor that cannot be held by /dev/null.
        {.shell = "exec \"$PROGRAM\" a.txt b.txt 2>&-",
         .setup = with_text,
         .faults = {{"open", "/dev/null", EMFILE}},
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "b.txt"); }},
    };
}

// ---- lexforge.1

std::vector<Case> lexforge_cases() {
    auto with_source = [](Scratch& s) { write(s, "s.src", source); };
    auto source_of = [](std::string src) { return [src](Scratch& s) { write(s, "s.src", src); }; };
    auto refused = [](const Scratch& s, const RunResult&) {
        expect_file(s, "s.src", source);
        expect_no_file(s, "o.dic");
    };
    const std::vector<std::string> compile_args = {"s.src", "o.dic"};
    std::string full_store = "ENTRY_BEGIN:\n";
    for (int i = 0; i < 170; ++i)
        full_store += "ab = " + codes(200) + "\n";
    // 15000 entries in 65500 bytes, then one more.
    std::string many = "ENTRY_BEGIN:\n";
    for (int i = 0; i < 15000; ++i) {
        std::string key(1, static_cast<char>('a' + i % 26));
        if (i >= 9500)
            key += static_cast<char>('a' + i / 26 % 26);
        many += key + " = \xB0" + static_cast<char>(0xA1 + i % 94) + "\n";
    }
    many += "zz = \xB0\xA1\n";
    std::string long_stream = "format_options = 1\nENTRY_BEGIN:\n";
    for (int i = 0; i < 129; ++i)
        long_stream += "a = " + codes(247) + "\n";
    long_stream += "b = " + codes(2) + "\nc = " + codes(2) + "\n";
    std::string full_table = "direct_transl = 1\nENTRY_BEGIN:\n";
    for (int i = 0; i < 253; ++i)
        full_table += "a = " + std::string(255, 'x') + "\n";
    full_table += "b = " + std::string(242, 'y') + "\nc = d\n";
    return {
        {.row = "Syntax is: LEXFORGE infilename outfilename",
         .message = "Syntax is: LEXFORGE infilename outfilename",
         .args = {"s.src"},
         .setup = with_source,
         .status = 1},
        {.row = "ERROR: File not found: NAME",
         .message = "ERROR: File not found: NAME",
         .fill = {{"NAME", "missing.src"}},
         .args = {"missing.src", "o.dic"},
         .status = 1},
        {.row = "ERROR: Output file is the source file: NAME",
         .message = "ERROR: Output file is the source file: NAME",
         .fill = {{"NAME", "./s.src"}},
         .args = {"s.src", "./s.src"},
         .setup = with_source,
         .status = 1,
         .check = refused},
        {.row = "ERROR: Standard output is the source file: NAME",
         .message = "ERROR: Standard output is the source file: NAME",
         .fill = {{"NAME", "s.src"}},
         .shell = "exec \"$PROGRAM\" s.src o.dic >> s.src",
         .setup = with_source,
         .status = 1,
         .check = refused},
        {.row = "ERROR: Invalid header field: KEY",
         .message = "ERROR: Invalid header field: KEY",
         .fill = {{"KEY", "bogus_field"}},
         .args = compile_args,
         .setup = source_of("bogus_field = 1\n" + source),
         .status = 2,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "o.dic"); }},
        {.row = "ERROR: Could not read source file: NAME",
         .message = "ERROR: Could not read source file: NAME",
         .fill = {{"NAME", "folder"}},
         .args = {"folder", "o.dic"},
         .setup = [](Scratch& s) { make_folder(s, "folder", 0755); },
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "o.dic"); }},
        {.row = "ERROR: Could not read source file: NAME",
         .message = "ERROR: Could not read source file: NAME",
         .fill = {{"NAME", "/dev/stdin"}},
         .shell = "exec \"$PROGRAM\" /dev/stdin o.dic <&-",
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "o.dic"); }},
        {.row = "ERROR: Could not open output file: NAME",
         .message = "ERROR: Could not open output file: NAME",
         .fill = {{"NAME", "no/such/o.dic"}},
         .args = {"s.src", "no/such/o.dic"},
         .setup = with_source,
         .status = 1,
         .check = [](const Scratch&,
                     const RunResult& r) { expect_in_output(r, "Total entries:"); }},
        {.row = "ERROR: Could not open output file: NAME",
         .message = "ERROR: Could not open output file: NAME",
         .fill = {{"NAME", "/dev/stdout"}},
         .shell = "exec \"$PROGRAM\" s.src /dev/stdout >&-",
         .setup = with_source,
         .status = 1},
        {.row = "ERROR: Could not write output file: NAME",
         .message = "ERROR: Could not write output file: NAME",
         .fill = {{"NAME", "/dev/full"}},
         .args = {"s.src", "/dev/full"},
         .setup = with_source,
         .status = 1,
         .check = [](const Scratch&,
                     const RunResult& r) { expect_in_output(r, "Total entries:"); }},
        {.row = "ERROR: Could not write output file: NAME",
         .message = "ERROR: Could not write output file: NAME",
         .fill = {{"NAME", "o.dic"}},
         .shell = "trap '' XFSZ; ulimit -f 0; exec \"$PROGRAM\" s.src o.dic",
         .setup =
             [](Scratch& s) {
                 write(s, "s.src", source);
                 write(s, "o.dic", "old");
             },
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_file(s, "o.dic", "old"); }},
        {.row = "ERROR: Could not write standard output: REASON",
         .message = "ERROR: Could not write standard output: REASON",
         .fill = {{"REASON", no_space}},
         .shell = "exec \"$PROGRAM\" s.src o.dic > /dev/full",
         .setup = with_source,
         .status = 1},
        {.row = "ERROR: Could not write standard output: REASON",
         .message = "ERROR: Could not write standard output: REASON",
         .fill = {{"REASON", "Bad file descriptor"}},
         .shell = "exec \"$PROGRAM\" s.src o.dic >&-",
         .setup = with_source,
         .status = 1},
        {.row = "the store's, the encoder's, the two-letter layout's and the table's ERROR: lines",
         .message = "ERROR: Can't save under format 01.",
         .args = compile_args,
         .setup = source_of("format_options = 1\nENTRY_BEGIN:\nA1 = \xB0\xA1\nab = \xB0\xA1\n"),
         .status = 1,
         .check =
             [](const Scratch& s, const RunResult& r) {
                 EXPECT_EQ(r.out, "A1: entry not compatible with format 01.\n");
                 expect_no_file(s, "o.dic");
             }},
        {.row = "the store's, the encoder's, the two-letter layout's and the table's ERROR: lines",
         .message = "ERROR: Dictionary too large for format 01: ...",
         .args = compile_args,
         .setup = source_of(long_stream),
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "o.dic"); }},
        {.row = "ERROR: Key field too long (over 39 bytes): FIELD",
         .message = "ERROR: Key field too long (over 39 bytes): FIELD",
         .fill = {{"FIELD", std::string(40, 'k')}},
         .args = compile_args,
         .setup =
             source_of("ENTRY_BEGIN:\nab = \xB0\xA1\n" + std::string(40, 'k') + " = \xB0\xA1\n"),
         .status = 1,
         .check =
             [](const Scratch& s, const RunResult& r) {
                 EXPECT_TRUE(exists(s, "o.dic")) << "what was stored before is written";
                 expect_in_output(r, "Total entries:            1");
             }},
        {.row = "ERROR: Key field too long (over 39 bytes): FIELD",
         .message = "ERROR: Operator field too long (over 19 bytes): FIELD",
         .fill = {{"FIELD", std::string(20, '=')}},
         .worded = "the same for the operator and last-choice fields (19 bytes each)",
         .args = compile_args,
         .setup = source_of("ENTRY_BEGIN:\nab " + std::string(20, '=') + " \xB0\xA1\n"),
         .status = 1},
        {.row = "ERROR: Key field too long (over 39 bytes): FIELD",
         .message = "ERROR: Last choice field too long (over 19 bytes): FIELD",
         .fill = {{"FIELD", std::string(20, '1')}},
         .worded = "the same for the operator and last-choice fields (19 bytes each)",
         .args = compile_args,
         .setup = source_of("last_choice = 1\nENTRY_BEGIN:\nab = \xB0\xA1 " + std::string(20, '1') +
                            "\n"),
         .status = 1},
        {.row = "ERROR: Bad entry (invalid char?): KEY",
         .message = "ERROR: Bad entry (invalid char?): KEY",
         .fill = {{"KEY", "a\xB0z"}},
         .args = compile_args,
         .setup = source_of("ENTRY_BEGIN:\na\xB0z = \xB0\xA1\n"),
         .status = 1},
        {.row = "ERROR: Empty rvalue for entry: KEY",
         .message = "ERROR: Empty rvalue for entry: KEY",
         .fill = {{"KEY", "ab"}},
         .args = compile_args,
         .setup = source_of("ENTRY_BEGIN:\nab =\n"),
         .status = 1},
        {.row = "ERROR: Rvalue too long for its form at entry: KEY",
         .message = "ERROR: Rvalue too long for its form at entry: KEY",
         .fill = {{"KEY", "ab"}},
         .args = compile_args,
         .setup = source_of("ENTRY_BEGIN:\nab = " + codes(248) + "\n"),
         .status = 1},
        {.row = "ERROR: Rvalue byte 80 not allowed in 7-bit form at entry: KEY",
         .message = "ERROR: Rvalue byte 80 not allowed in 7-bit form at entry: KEY",
         .fill = {{"KEY", "ab"}},
         .args = compile_args,
         .setup = source_of("format_options = 2\nENTRY_BEGIN:\nab = \xB0\x80\xC1\xA1\n"),
         .status = 1},
        {.row = "ERROR: Entry Buffer overflow at entry KEY (N)",
         .message = "ERROR: Entry Buffer overflow at entry KEY (N)",
         .fill = {{"KEY", "ab"}, {"N", "*"}},
         .args = compile_args,
         .setup = source_of(full_store),
         .status = 1},
        {.row = "ERROR: Max Entry Exceeded at entry KEY (N)",
         .message = "ERROR: Max Entry Exceeded at entry KEY (N)",
         .fill = {{"KEY", "zz"}, {"N", "15000"}},
         .args = compile_args,
         .setup = source_of(many),
         .status = 1},
        {.row = "ERROR: Character 00 would end the translation table at entry KEY",
         .message = "ERROR: Character 00 would end the translation table at entry KEY",
         .fill = {{"KEY", "\\0"}},
         .args = compile_args,
         .setup = source_of("direct_transl = 1\nENTRY_BEGIN:\na = b\n\\0 = zero\n"),
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "o.dic"); }},
        {.row = "ERROR: Translation text over 255 bytes at entry KEY",
         .message = "ERROR: Translation text over 255 bytes at entry KEY",
         .fill = {{"KEY", "long"}},
         .args = compile_args,
         .setup =
             source_of("direct_transl = 1\nENTRY_BEGIN:\nlong = " + std::string(256, 'x') + "\n"),
         .status = 1},
        {.row = "ERROR: Translation table overflow at entry KEY (N)",
         .message = "ERROR: Translation table overflow at entry KEY (N)",
         .fill = {{"KEY", "b"}, {"N", "*"}},
         .args = compile_args,
         .setup = source_of(full_table),
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "o.dic"); }},
        {.row = "Insufficient Memory.",
         .message = "Insufficient Memory.",
         .args = compile_args,
         .setup = with_source,
         .faults = {{"calloc", "65520", ENOMEM}},
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "o.dic"); }},
        // A closed standard descriptor that cannot be held by /dev/null: nothing is compiled.
        {.shell = "exec \"$PROGRAM\" s.src o.dic 2>&-",
         .setup = with_source,
         .faults = {{"open", "/dev/null", EMFILE}},
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "o.dic"); }},
        // A message that cannot be written ends the run with 1 as well; the table is written.
        {.shell = "exec \"$PROGRAM\" s.src o.dic 2> /dev/full",
         .setup = source_of(table_source),
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { EXPECT_TRUE(exists(s, "o.dic")); }},
        {.args = compile_args,
         .setup = source_of(table_source),
         .status = 0,
         .check = [](const Scratch& s, const RunResult&) { EXPECT_TRUE(exists(s, "o.dic")); }},
        {.args = compile_args,
         .setup = with_source,
         .status = 1,
         .check =
             [](const Scratch& s, const RunResult& r) {
                 EXPECT_TRUE(exists(s, "o.dic"));
                 expect_in_output(r, "Dictionary saved under format 00.");
             }},
    };
}

// ---- lexdump.1

std::vector<Case> lexdump_cases() {
    auto with_dictionary = [](Scratch& s) { compile(s, "d.dic"); };
    return {
        // A closed standard descriptor that cannot be held by /dev/null: nothing is listed.
        {.shell = "exec \"$PROGRAM\" d.dic 2>&-",
         .setup = with_dictionary,
         .faults = {{"open", "/dev/null", EMFILE}},
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_EQ(r.out, ""); }},
        {.row = "Syntax is: lexdump [--source] dictfile",
         .message = "Syntax is: lexdump [--source] dictfile",
         .args = {"--list", "d.dic"},
         .setup = with_dictionary,
         .status = 1},
        {.row = "ERROR: Could not open dictionary file: FILE",
         .message = "ERROR: Could not open dictionary file: FILE",
         .fill = {{"FILE", "missing.dic"}},
         .args = {"missing.dic"},
         .status = 1},
        {.row = "ERROR: Could not read dictionary file: FILE",
         .message = "ERROR: Could not read dictionary file: FILE",
         .fill = {{"FILE", "folder"}},
         .args = {"folder"},
         .setup = [](Scratch& s) { make_folder(s, "folder", 0755); },
         .status = 1},
        {.row = "ERROR: Could not read dictionary file: FILE",
         .message = "ERROR: Could not read dictionary file: FILE",
         .fill = {{"FILE", "/dev/stdin"}},
         .shell = "exec \"$PROGRAM\" /dev/stdin <&-",
         .status = 1},
        {.row = "ERROR: FILE: larger than the 95600 bytes of the largest dictionary file",
         .message = "ERROR: FILE: larger than the 95600 bytes of the largest dictionary file",
         .fill = {{"FILE", "big.dic"}},
         .args = {"big.dic"},
         .setup = [](Scratch& s) { write(s, "big.dic", std::string(95601, '\0')); },
         .status = 1},
        {.row = "ERROR: FILE: standard output is this file; nothing written",
         .message = "ERROR: FILE: standard output is this file; nothing written",
         .fill = {{"FILE", "d.dic"}},
         .shell = "cp d.dic before && exec \"$PROGRAM\" d.dic >> d.dic",
         .setup = with_dictionary,
         .status = 1,
         .check =
             [](const Scratch& s, const RunResult&) {
                 expect_file(s, "d.dic", testsupport::read_file(s.file("before")));
             }},
        {.row = "ERROR: FILE: damaged or not a dictionary file: ...",
         .message = "ERROR: FILE: damaged or not a dictionary file: ...",
         .fill = {{"FILE", "junk.dic"}},
         .args = {"junk.dic"},
         .setup = [](Scratch& s) { write(s, "junk.dic", "not a dictionary\n"); },
         .status = 1},
        // A spare byte of the dictionary header that is not 0: no header line sets it.
        {.row = "ERROR: FILE: no source can express it: ...",
         .message = "ERROR: FILE: no source can express it: ...",
         .fill = {{"FILE", "d.dic"}},
         .args = {"--source", "d.dic"},
         .setup =
             [](Scratch& s) {
                 compile(s, "d.dic");
                 std::string bytes = testsupport::read_file(s.file("d.dic"));
                 bytes[48 + 24] = 1;
                 write(s, "d.dic", bytes);
             },
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_EQ(r.out, ""); }},
        // The compile of the round trip gets no memory for its store.
        {.row = "ERROR: FILE: no source written: ...",
         .message = "ERROR: FILE: no source written: ...",
         .fill = {{"FILE", "d.dic"}},
         .args = {"--source", "d.dic"},
         .setup = with_dictionary,
         .faults = {{"calloc", "65520", ENOMEM}},
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_EQ(r.out, ""); }},
        {.row = "ERROR: Could not write output: REASON",
         .message = "ERROR: Could not write output: REASON",
         .fill = {{"REASON", no_space}},
         .shell = "exec \"$PROGRAM\" d.dic > /dev/full",
         .setup = with_dictionary,
         .status = 1},
        {.row = "ERROR: Could not write output: REASON",
         .message = "ERROR: Could not write output: REASON",
         .fill = {{"REASON", "Bad file descriptor"}},
         .shell = "exec \"$PROGRAM\" --source d.dic >&-",
         .setup = with_dictionary,
         .status = 1},
        // The two-letter layout's counts of the cells go to standard error: a message that
        // cannot be written ends the run with 1 as well.
        {.shell = "exec \"$PROGRAM\" w.dic 2> /dev/full",
         .setup =
             [](Scratch& s) {
                 compile(s, "w.dic", "format_options = 1\nENTRY_BEGIN:\nab = \xB0\xA1\n");
             },
         .status = 1},
        {.args = {"d.dic"},
         .setup = with_dictionary,
         .status = 0,
         .check = [](const Scratch&,
                     const RunResult& r) { expect_in_output(r, "ab\t = \xB0\xA1\n"); }},
    };
}

// ---- lexport.1

std::vector<Case> lexport_cases() {
    auto with_table = [](Scratch& s) { write(s, "t.yaml", rime); };
    auto table_of = [](std::string bytes) {
        return [bytes](Scratch& s) { write(s, "t.yaml", bytes); };
    };
    std::string bad_lines = rime;
    for (int i = 0; i < 25; ++i)
        bad_lines += "\xFF\tzz\n";
    return {
        {.row = "Syntax is: lexport --from ... and its second line",
         .message = "Syntax is: lexport --from ...",
         .args = {"--from", "rime"},
         .status = 1,
         .check =
             [](const Scratch&, const RunResult& r) {
                 const std::vector<std::string> lines = testsupport::lines_of(r.err);
                 ASSERT_EQ(lines.size(), 2u) << r.err;
                 EXPECT_EQ(lines[1].rfind("       or: lexport --to ", 0), 0u) << lines[1];
             }},
        {.row = "Syntax is: lexport --from ... and its second line",
         .message = "Syntax is: lexport --from ...",
         .args = {"--from", "rime", "t.yaml", "--name"},
         .setup = with_table,
         .status = 2},
        {.row = "ERROR: Unknown table kind: KIND (rime, fcitx or cin)",
         .message = "ERROR: Unknown table kind: KIND (rime, fcitx or cin)",
         .fill = {{"KIND", "yaml"}},
         .args = {"--from", "yaml", "t.yaml"},
         .setup = with_table,
         .status = 1},
        {.row = "ERROR: Unknown charset: NAME (gb2312 or big5)",
         .message = "ERROR: Unknown charset: NAME (gb2312 or big5)",
         .fill = {{"NAME", "latin1"}},
         .args = {"--from", "rime", "t.yaml", "--charset", "latin1"},
         .setup = with_table,
         .status = 1},
        {.row = "ERROR: Unknown format: NN (00 to 04)",
         .message = "ERROR: Unknown format: NN (00 to 04)",
         .fill = {{"NN", "05"}},
         .args = {"--from", "rime", "t.yaml", "--format", "05"},
         .setup = with_table,
         .status = 1},
        {.row = "ERROR: Not a dictionary name: NAME (printable ASCII characters, no blanks)",
         .message = "ERROR: Not a dictionary name: NAME (printable ASCII characters, no blanks)",
         .fill = {{"NAME", "my name"}},
         .args = {"--from", "rime", "t.yaml", "--name", "my name"},
         .setup = with_table,
         .status = 1},
        {.row = "ERROR: Could not open table file: TABLE / ERROR: Could not read table file: TABLE",
         .message = "ERROR: Could not open table file: TABLE",
         .fill = {{"TABLE", "missing.yaml"}},
         .args = {"--from", "rime", "missing.yaml"},
         .status = 1},
        {.row = "ERROR: Could not open table file: TABLE / ERROR: Could not read table file: TABLE",
         .message = "ERROR: Could not read table file: TABLE",
         .fill = {{"TABLE", "folder"}},
         .args = {"--from", "fcitx", "folder"},
         .setup = [](Scratch& s) { make_folder(s, "folder", 0755); },
         .status = 1},
        {.row = "ERROR: Could not open table file: TABLE / ERROR: Could not read table file: TABLE",
         .message = "ERROR: Could not read table file: TABLE",
         .fill = {{"TABLE", "/dev/stdin"}},
         .shell = "exec \"$PROGRAM\" --from cin /dev/stdin <&-",
         .status = 1},
        // A file with a hole: it takes no room on the disk.
        {.row = "ERROR: TABLE: larger than 256 MiB, far more than any input-method table: not read",
         .message =
             "ERROR: TABLE: larger than 256 MiB, far more than any input-method table: not read",
         .fill = {{"TABLE", "big.yaml"}},
         .args = {"--from", "rime", "big.yaml"},
         .setup =
             [](Scratch& s) {
                 write(s, "big.yaml", rime);
                 fs::resize_file(s.file("big.yaml"), (std::uintmax_t{256} << 20) + 1);
             },
         .status = 1},
        {.row = "ERROR: TABLE:LINE: WHAT",
         .message = "ERROR: TABLE:LINE: WHAT",
         .fill = {{"TABLE", "t.yaml"}, {"LINE", "5"}, {"WHAT", "*"}},
         .args = {"--from", "rime", "t.yaml"},
         .setup = table_of(rime + "\xFF\tzz\n"),
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { expect_in_output(r, "zh = "); }},
        {.row = "ERROR: TABLE:LINE: WHAT",
         .message = "ERROR: TABLE: N more lines could not be read",
         .fill = {{"TABLE", "t.yaml"}, {"N", "5"}},
         .args = {"--from", "rime", "t.yaml"},
         .setup = table_of(bad_lines),
         .status = 1},
        {.row = "ERROR: TABLE: no entries: not a KIND table, or an empty one",
         .message = "ERROR: TABLE: no entries: not a KIND table, or an empty one",
         .fill = {{"TABLE", "t.yaml"}, {"KIND", "rime"}},
         .args = {"--from", "rime", "t.yaml"},
         .setup = table_of(""),
         .status = 1},
        {.row = "ERROR: TABLE: nothing written: N lines could not be read",
         .message = "ERROR: TABLE: nothing written: N lines could not be read",
         .fill = {{"TABLE", "t.yaml"}, {"N", "1"}},
         .args = {"--from", "rime", "--strict", "t.yaml"},
         .setup = table_of(rime + "\xFF\tzz\n"),
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_EQ(r.out, ""); }},
        {.row = "ERROR: TABLE: no entry can be kept: ...",
         .message = "ERROR: TABLE: no entry can be kept: ...",
         .fill = {{"TABLE", "t.yaml"}},
         .args = {"--from", "rime", "t.yaml"},
         .setup = table_of("---\nname: demo\n...\nabc\tzh\n"),
         .status = 1},
        // The compile of the source written gets no memory for its store.
        {.row = "ERROR: TABLE: no source written: ...",
         .message = "ERROR: TABLE: no source written: ...",
         .fill = {{"TABLE", "t.yaml"}},
         .args = {"--from", "rime", "t.yaml"},
         .setup = with_table,
         .faults = {{"calloc", "65520", ENOMEM}},
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_EQ(r.out, ""); }},
        {.row = "ERROR: FILE: a direct-translation table, ...: nothing to export",
         .message = "ERROR: FILE: a direct-translation table, ...: nothing to export",
         .fill = {{"FILE", "t.dic"}},
         .args = {"--to", "rime", "t.dic"},
         .setup = [](Scratch& s) { compile(s, "t.dic", table_source); },
         .status = 1},
        {.row = "lexdump's messages for FILE",
         .message = "ERROR: FILE: damaged or not a dictionary file: ...",
         .fill = {{"FILE", "junk.dic"}},
         .args = {"--to", "cin", "junk.dic"},
         .setup = [](Scratch& s) { write(s, "junk.dic", "not a dictionary\n"); },
         .status = 1},
        {.row = "lexdump's messages for FILE",
         .message = "ERROR: Could not open dictionary file: FILE",
         .fill = {{"FILE", "missing.dic"}},
         .args = {"--to", "fcitx", "missing.dic"},
         .status = 1},
        {.row = "ERROR: NAME: standard output is this file; nothing written",
         .message = "ERROR: NAME: standard output is this file; nothing written",
         .fill = {{"NAME", "t.yaml"}},
         .shell = "exec \"$PROGRAM\" --from rime t.yaml >> t.yaml",
         .setup = with_table,
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_file(s, "t.yaml", rime); }},
        {.row = "ERROR: Could not write output: REASON",
         .message = "ERROR: Could not write output: REASON",
         .fill = {{"REASON", no_space}},
         .shell = "exec \"$PROGRAM\" --from rime t.yaml > /dev/full",
         .setup = with_table,
         .status = 1},
        {.row = "ERROR: Could not write output: REASON",
         .message = "ERROR: Could not write output: REASON",
         .fill = {{"REASON", "Bad file descriptor"}},
         .shell = "exec \"$PROGRAM\" --to rime d.dic >&-",
         .setup = [](Scratch& s) { compile(s, "d.dic"); },
         .status = 1},
        {.row = "ERROR: iconv has no conversion for CHARSET",
         .message = "ERROR: iconv has no conversion for CHARSET",
         .fill = {{"CHARSET", "BIG5"}},
         .args = {"--from", "rime", "--charset", "big5", "t.yaml"},
         .setup = with_table,
         .faults = {{"iconv_open", "BIG5", EINVAL}},
         .status = 1},
        // A table of 2 MB read whole, and no block of 1 MB to be had.
        {.row = "ERROR: Out of memory",
         .message = "ERROR: Out of memory",
         .args = {"--from", "rime", "t.yaml"},
         .setup =
             [](Scratch& s) {
                 std::string big = "---\nname: demo\n...\n";
                 while (big.size() < 2000000)
                     big += "# a comment line\n";
                 write(s, "t.yaml", big + "abc\t\xE4\xB8\xAD\n");
             },
         .faults = {{"new", "1000000", ENOMEM}},
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_EQ(r.out, ""); }},
        // A closed standard descriptor that cannot be held by /dev/null: nothing is read.
        {.shell = "exec \"$PROGRAM\" --from rime t.yaml 2>&-",
         .setup = with_table,
         .faults = {{"open", "/dev/null", EMFILE}},
         .status = 1,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_EQ(r.out, ""); }},
        // The summary cannot be written.
        {.shell = "exec \"$PROGRAM\" --from rime t.yaml 2> /dev/full",
         .setup = with_table,
         .status = 1},
        {.args = {"--from", "rime", "t.yaml"},
         .setup = with_table,
         .status = 0,
         .check = [](const Scratch&, const RunResult& r) { expect_in_output(r, "zh = "); }},
    };
}

// ---- kiros.1

std::vector<Case> kiros_cases() {
    auto with_session = [](Scratch& s) { finished_session(s); };
    auto named_session = [](Scratch& s) { s.env["KIROS_SESSION"] = finished_session(s); };
    auto with_font = [](Scratch& s) {
        finished_session(s);
        write_font(s);
    };
    const std::string any_session = "{tmp}/sessions/session-*";
    const std::map<std::string, std::string> own_font = {{"KIROS_FONT", "{tmp}/font.hex"}};
    // The rows of several messages.
    const std::string font_row =
        "cannot open the font PATH: REASON, the font PATH is not a regular file, the font PATH is "
        "not a .hex font: no line CODE:BITS in it, cannot read the font PATH: REASON, each "
        "followed by (install Debian's package unifont, or name a .hex font in KIROS_FONT)";
    const std::string folder_row =
        "cannot create the session folder DIR: REASON, cannot open the session folder DIR: REASON";
    const std::string new_session_row =
        "cannot create a session in DIR: REASON, cannot write a session in DIR: REASON, cannot "
        "find a free session name in DIR";
    const std::string private_folder_row =
        "the session folder DIR is not private (it must be a directory of yours with mode 0700)";
    const std::string end_row =
        "the session PATH was replaced meanwhile; it is not deleted, cannot delete PATH: REASON";
    return {
        {.row = "there is no session PATH",
         .message = "there is no session PATH",
         .fill = {{"PATH", "{tmp}/nothing"}},
         .args = {"show"},
         .env = {{"KIROS_SESSION", "{tmp}/nothing"}},
         .status = 1},
        {.row = "the session PATH is not private to you; it is not used",
         .message = "the session PATH is not private to you; it is not used",
         .fill = {{"PATH", any_session}},
         .args = {"end"},
         .setup =
             [](Scratch& s) {
                 const std::string session = finished_session(s);
                 chmod(session.c_str(), 0644);
                 s.env["KIROS_SESSION"] = session;
             },
         .status = 1},
        {.row = "the session PATH is damaged; it is not used",
         .message = "the session PATH is damaged; it is not used",
         .fill = {{"PATH", "{tmp}/sessions/session-key"}},
         .args = {"show"},
         .setup =
             [](Scratch& s) {
                 make_folder(s, "sessions", 0700);
                 write(s, "sessions/session-key", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
                 chmod(s.file("sessions/session-key").c_str(), 0600);
             },
         .env = {{"KIROS_SESSION", "{tmp}/sessions/session-key"}},
         .status = 1},
        {.row = "the session PATH has ended",
         .message = "the session PATH has ended",
         .fill = {{"PATH", any_session}},
         .args = {"run", "true"},
         .setup = named_session,
         .status = 1},
        {.row = "no session to show, no session to end",
         .message = "no session to show",
         .args = {"show"},
         .setup = [](Scratch& s) { make_folder(s, "sessions", 0700); },
         .status = 1},
        {.row = "no session to show, no session to end",
         .message = "no session to end",
         .args = {"end"},
         .status = 1},
        // The program itself cuts its session short.
        {.row = "the session PATH is damaged; its screen cannot be shown",
         .message = "the session PATH is damaged; its screen cannot be shown",
         .fill = {{"PATH", any_session}},
         .args = {"run", "sh", "-c", ": > \"$KIROS_SESSION\""},
         .status = 1},
        {.row = private_folder_row,
         .message = "the session folder DIR is not private (it must be a directory of yours "
                    "with mode 0700)",
         .fill = {{"DIR", "{tmp}/sessions"}},
         .args = {"run", "true"},
         .setup = [](Scratch& s) { make_folder(s, "sessions", 0755); },
         .status = 125},
        {.row = private_folder_row,
         .message = "the session folder DIR is not private (it must be a directory of yours "
                    "with mode 0700)",
         .fill = {{"DIR", "{tmp}/sessions"}},
         .args = {"show"},
         .setup = [](Scratch& s) { make_folder(s, "sessions", 0711); },
         .status = 1},
        {.row = folder_row,
         .message = "cannot create the session folder DIR: REASON",
         .fill = {{"DIR", "{tmp}/none/sessions"}, {"REASON", no_entry}},
         .args = {"run", "true"},
         .env = {{"KIROS_SESSION_DIR", "{tmp}/none/sessions"}},
         .status = 125},
        {.row = folder_row,
         .message = "cannot open the session folder DIR: REASON",
         .fill = {{"DIR", "{tmp}/file/sessions"}, {"REASON", "Not a directory"}},
         .args = {"end"},
         .setup = [](Scratch& s) { write(s, "file", ""); },
         .env = {{"KIROS_SESSION_DIR", "{tmp}/file/sessions"}},
         .status = 1},
        {.row = folder_row,
         .message = "cannot open the session folder DIR: REASON",
         .fill = {{"DIR", "{tmp}/sessions"}, {"REASON", "Too many open files"}},
         .args = {"run", "true"},
         .faults = {{"open", "sessions", EMFILE}},
         .status = 125},
        {.row = new_session_row,
         .message = "cannot create a session in DIR: REASON",
         .fill = {{"DIR", "{tmp}/sessions"}, {"REASON", "Permission denied"}},
         .args = {"run", "true"},
         .faults = {{"open", "new-", EACCES}},
         .status = 125},
        {.row = new_session_row,
         .message = "cannot write a session in DIR: REASON",
         .fill = {{"DIR", "{tmp}/sessions"}, {"REASON", "File too large"}},
         .shell = "trap '' XFSZ; ulimit -f 0; exec \"$PROGRAM\" run true",
         .status = 125},
        {.row = new_session_row,
         .message = "cannot find a free session name in DIR",
         .fill = {{"DIR", "{tmp}/sessions"}},
         .args = {"run", "true"},
         .faults = {{"open", "new-", EEXIST}},
         .status = 125},
        {.row = "cannot run PROGRAM: REASON",
         .message = "cannot run PROGRAM: REASON",
         .fill = {{"PROGRAM", "./missing"}, {"REASON", no_entry}},
         .args = {"run", "./missing"},
         .status = 127},
        {.row = "cannot run PROGRAM: REASON",
         .message = "cannot run PROGRAM: REASON",
         .fill = {{"PROGRAM", "kiros-no-such-program"}, {"REASON", no_entry}},
         .args = {"run", "kiros-no-such-program"},
         .status = 127},
        {.row = "cannot run PROGRAM: REASON",
         .message = "cannot run PROGRAM: REASON",
         .fill = {{"PROGRAM", "./not-runnable"}, {"REASON", "Permission denied"}},
         .args = {"run", "./not-runnable"},
         .setup = [](Scratch& s) { write(s, "not-runnable", "#!/bin/sh\n"); },
         .status = 126},
        {.row = "cannot run PROGRAM: REASON",
         .message = "cannot run PROGRAM: REASON",
         .fill = {{"PROGRAM", "./folder/"}, {"REASON", "Permission denied"}},
         .args = {"run", "./folder/"},
         .setup = [](Scratch& s) { make_folder(s, "folder", 0755); },
         .status = 126},
        {.row = "cannot record PATH as the last session",
         .message = "cannot record PATH as the last session",
         .fill = {{"PATH", any_session}},
         .args = {"run", "true"},
         .faults = {{"open", "last.", EACCES}},
         .status = 0,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "sessions/last"); }},
        {.row = "cannot write the screen: REASON",
         .message = "cannot write the screen: REASON",
         .fill = {{"REASON", no_space}},
         .shell = "exec \"$PROGRAM\" show > /dev/full",
         .setup = with_session,
         .status = 1},
        {.row = "cannot write the screen: REASON",
         .message = "cannot write the screen: REASON",
         .fill = {{"REASON", no_space}},
         .shell = "exec \"$PROGRAM\" run true > /dev/full",
         .status = 1},
        {.row = "cannot write the usage: REASON",
         .message = "cannot write the usage: REASON",
         .fill = {{"REASON", no_space}},
         .shell = "exec \"$PROGRAM\" help > /dev/full",
         .status = 1},
        {.row = "cannot set KIROS_SESSION",
         .message = "cannot set KIROS_SESSION",
         .args = {"run", "true"},
         .faults = {{"setenv", "KIROS_SESSION", ENOMEM}},
         .status = 125,
         .check =
             [](const Scratch& s, const RunResult&) {
                 for (const fs::directory_entry& e : fs::directory_iterator(s.file("sessions")))
                     ADD_FAILURE() << e.path() << " is left";
             }},
        {.row = "iconv cannot convert from CP437, iconv cannot convert to CODESET",
         .message = "iconv cannot convert from CP437",
         .args = {"show"},
         .setup = with_session,
         .faults = {{"iconv_open", "CP437", EINVAL}},
         .status = 1},
        // The C locale's codeset, and ASCII, which a codeset iconv does not know falls back to.
        {.row = "iconv cannot convert from CP437, iconv cannot convert to CODESET",
         .message = "iconv cannot convert to CODESET",
         .fill = {{"CODESET", "ANSI_X3.4-1968"}},
         .args = {"show"},
         .setup = with_session,
         .env = {{"LC_ALL", "C"}},
         .faults = {{"iconv_open", "ANSI_X3.4-1968", EINVAL}, {"iconv_open", "ASCII", EINVAL}},
         .status = 1},
        // The picture's 640 by 400 pixels cannot be had.
        {.row = "out of memory",
         .message = "out of memory",
         .args = {"show", "--png", "p.png"},
         .setup = with_session,
         .faults = {{"new", "200000", ENOMEM}},
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { EXPECT_FALSE(exists(s, "p.png")); }},
        {.row = end_row,
         .message = "the session PATH was replaced meanwhile; it is not deleted",
         .fill = {{"PATH", any_session}},
         .status = 1,
         .check =
             [](const Scratch& s, const RunResult&) {
                 EXPECT_EQ(testsupport::read_file(s.file("sessions/last")).rfind("session-", 0), 0u)
                     << "the note of the last session stays";
             },
         .run = end_replaced_session},
        {.row = end_row,
         .message = "cannot delete PATH: REASON",
         .fill = {{"PATH", any_session}, {"REASON", "Permission denied"}},
         .args = {"end"},
         .setup = with_session,
         .faults = {{"unlink", "session-", EACCES}},
         .status = 1},
        {.row = font_row,
         .message = "cannot open the font PATH: REASON " + font_hint,
         .fill = {{"PATH", "{tmp}/missing.hex"}, {"REASON", no_entry}},
         .args = {"show", "--png", "s.png"},
         .setup = with_session,
         .env = {{"KIROS_FONT", "{tmp}/missing.hex"}},
         .status = 1,
         .check = [](const Scratch& s, const RunResult&) { expect_no_file(s, "s.png"); }},
        {.row = font_row,
         .message = "the font PATH is not a regular file " + font_hint,
         .fill = {{"PATH", "{tmp}/font.fifo"}},
         .args = {"show", "--png", "s.png"},
         .setup =
             [](Scratch& s) {
                 finished_session(s);
                 if (mkfifo(s.file("font.fifo").c_str(), 0600) != 0)
                     throw std::runtime_error("mkfifo failed");
             },
         .env = {{"KIROS_FONT", "{tmp}/font.fifo"}},
         .status = 1},
        {.row = font_row,
         .message = "the font PATH is not a .hex font: no line CODE:BITS in it " + font_hint,
         .fill = {{"PATH", "{tmp}/font.txt"}},
         .args = {"show", "--png", "s.png"},
         .setup =
             [](Scratch& s) {
                 finished_session(s);
                 write(s, "font.txt", "no glyphs here\n");
             },
         .env = {{"KIROS_FONT", "{tmp}/font.txt"}},
         .status = 1},
        // A read of /proc/self/mem at offset 0 fails: the page there is not mapped.
        {.row = font_row,
         .message = "cannot read the font PATH: REASON " + font_hint,
         .fill = {{"PATH", "/proc/self/mem"}, {"REASON", "Input/output error"}},
         .args = {"show", "--png", "s.png"},
         .setup = with_session,
         .env = {{"KIROS_FONT", "/proc/self/mem"}},
         .status = 1},
        {.row = "the screen cannot be written over its own input: standard output",
         .message = "the screen cannot be written over its own input: standard output",
         .shell = "exec \"$PROGRAM\" show >> sessions/last",
         .setup = with_session,
         .status = 1},
        {.row = "the picture cannot be written over its own input: FILE",
         .message = "the picture cannot be written over its own input: FILE",
         .fill = {{"FILE", "sessions/last"}},
         .args = {"show", "--png", "sessions/last"},
         .setup = with_font,
         .env = own_font,
         .status = 1},
        {.row = "the picture cannot be written over its own input: FILE",
         .message = "the picture cannot be written over its own input: FILE",
         .fill = {{"FILE", "font.hex"}},
         .args = {"show", "--png", "font.hex"},
         .setup = with_font,
         .env = own_font,
         .status = 1},
        {.row = "the picture cannot be written over its own input: FILE",
         .message = "the picture cannot be written over its own input: FILE",
         .fill = {{"FILE", "{tmp}/sessions/session-now"}},
         .args = {"show", "--png", "{tmp}/sessions/session-now"},
         .setup =
             [](Scratch& s) {
                 const std::string session = finished_session(s);
                 write_font(s);
                 fs::rename(session, s.file("sessions/session-now"));
                 s.env["KIROS_SESSION"] = s.file("sessions/session-now");
             },
         .env = own_font,
         .status = 1},
        {.row = "cannot create FILE: REASON, cannot write FILE: REASON",
         .message = "cannot create FILE: REASON",
         .fill = {{"FILE", "none/s.png"}, {"REASON", no_entry}},
         .args = {"show", "--png", "none/s.png"},
         .setup = with_font,
         .env = own_font,
         .status = 1},
        {.row = "cannot create FILE: REASON, cannot write FILE: REASON",
         .message = "cannot write FILE: REASON",
         .fill = {{"FILE", "/dev/full"}, {"REASON", no_space}},
         .args = {"show", "--png", "/dev/full"},
         .setup = with_font,
         .env = own_font,
         .status = 1},
        {.args = {"show", "--png", "s.png"},
         .setup = with_font,
         .env = own_font,
         .status = 0,
         .check =
             [](const Scratch& s, const RunResult&) {
                 EXPECT_EQ(testsupport::read_file(s.file("s.png")).substr(1, 3), "PNG");
             }},
        {.args = {"show", "--colours"}, .setup = with_session, .status = 2},
        {.args = {"run", "sh", "-c", "kill -TERM $$"}, .status = 143},
        {.args = {"run", "sh", "-c", "exit 7"}, .status = 7},
        // No standard descriptor can be held by /dev/null.
        {.shell = "exec \"$PROGRAM\" help 2>&-",
         .faults = {{"open", "/dev/null", EMFILE}},
         .status = 125,
         .check = [](const Scratch&, const RunResult& r) { EXPECT_EQ(r.out, ""); }},
    };
}

// ---- screendemo.1

std::vector<Case> screendemo_cases() {
    return {
        {.row = "KIROS is not loaded.",
         .message = "KIROS is not loaded.",
         .status = 1,
         .stream = Stream::out},
        {.row = "screendemo: cannot write standard output: REASON",
         .message = "screendemo: cannot write standard output: REASON",
         .fill = {{"REASON", no_space}},
         .shell = "exec \"$PROGRAM\" > /dev/full",
         .status = 1},
        {.shell = "exec \"$PROGRAM\" 2>&-", .faults = {{"open", "/dev/null", EMFILE}}, .status = 1},
        // In a session: kiros ends with its program's status.
        {.program = "kiros",
         .args = {"run", "{bin}/screendemo"},
         .status = 0,
         .check = [](const Scratch&, const RunResult& r) { expect_in_output(r, "hello"); }},
    };
}

const std::vector<Case>& all_cases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        const std::pair<const char*, std::vector<Case> (*)()> lists[] = {
            {"simpfold.1", converter_cases}, {"lexforge.1", lexforge_cases},
            {"lexdump.1", lexdump_cases},    {"lexport.1", lexport_cases},
            {"kiros.1", kiros_cases},        {"screendemo.1", screendemo_cases},
        };
        for (const auto& [page, list] : lists) {
            for (Case& c : list()) {
                c.page = page;
                all.push_back(std::move(c));
            }
        }
        return all;
    }();
    return cases;
}

// ---- The pages against the cases

// Each page's programs, their messages and their statuses all have a case.
TEST(PageMessages, EveryRowHasACase) {
    for (const std::string& page : page_files()) {
        const Listed& l = listed(page);
        for (const std::string& error : l.errors)
            ADD_FAILURE() << error;
        std::set<std::pair<std::string, std::string>> produced; // (row, message)
        std::set<std::string> rows;
        std::set<std::string> statuses;
        for (const Case& c : all_cases()) {
            if (c.page != page)
                continue;
            produced.insert({c.row, c.message});
            rows.insert(c.row);
            statuses.insert(status_row(l.statuses, c.status));
        }
        for (const MessageRow& row : l.messages) {
            if (described(page, row.key)) {
                EXPECT_TRUE(rows.count(row.key) != 0)
                    << "man/" << page << ":" << row.line << ": no case for the row \"" << row.key
                    << "\"";
                continue;
            }
            for (const std::string& message : row.messages)
                EXPECT_TRUE(produced.count({row.key, message}) != 0)
                    << "man/" << page << ":" << row.line << ": no case produces \"" << message
                    << "\" of the row \"" << row.key << "\"";
        }
        for (const std::string& status : l.statuses)
            EXPECT_TRUE(statuses.count(status) != 0)
                << "man/" << page << ": no case ends with the status \"" << status << "\"";
    }
}

// Each case stands for what its page says: a row the page has, a message that row quotes, the
// placeholders it fills in that message, and a status the page lists.
TEST(PageMessages, EveryCaseIsOfItsPage) {
    const std::vector<std::string> pages = page_files();
    for (const Case& c : all_cases()) {
        SCOPED_TRACE("man/" + c.page + ": \"" + c.row + "\" / \"" + c.message + "\"");
        ASSERT_NE(std::find(pages.begin(), pages.end(), c.page), pages.end());
        const Listed& l = listed(c.page);
        if (!c.row.empty()) {
            auto row = std::find_if(l.messages.begin(), l.messages.end(),
                                    [&c](const MessageRow& r) { return r.key == c.row; });
            if (row == l.messages.end()) {
                ADD_FAILURE() << "the page has no such DIAGNOSTICS row";
            } else if (!described(c.page, c.row) && c.worded.empty()) {
                const std::vector<std::string>& quoted = row->messages;
                const bool in_row =
                    std::find(quoted.begin(), quoted.end(), c.message) != quoted.end() ||
                    std::any_of(row->cells.begin(), row->cells.end(),
                                [&c](const std::string& cell) {
                                    return cell.find(c.message) != std::string::npos;
                                });
                EXPECT_TRUE(in_row) << "the row does not quote the message";
            }
            EXPECT_FALSE(c.message.empty() && !c.silent) << "a row's case gives its message";
        }
        const std::vector<std::string> words = words_of(c.message);
        for (const auto& [placeholder, value] : c.fill)
            EXPECT_NE(std::find(words.begin(), words.end(), placeholder), words.end())
                << placeholder << " is not in the message";
        EXPECT_NE(status_row(l.statuses, c.status), "")
            << "the page lists no exit status " << c.status;
        if (!c.program.empty() && c.program != "kiros") {
            EXPECT_NE(std::find(l.names.begin(), l.names.end(), c.program), l.names.end());
        }
    }
}

// ---- The runs

struct Run {
    const Case* c = nullptr;
    std::string program;
    std::string name; // of the test
};

// What gtest prints of a run: its test's name.
void PrintTo(const Run& run, std::ostream* os) {
    *os << run.name;
}

std::vector<Run> all_runs() {
    std::vector<Run> runs;
    std::map<std::string, int> counts;
    for (const Case& c : all_cases()) {
        const std::string stem = c.page.substr(0, c.page.find('.'));
        const int n = counts[stem]++;
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        if (!c.program.empty()) {
            runs.push_back({&c, c.program, stem + "_" + number});
            continue;
        }
        const std::vector<std::string>& names = listed(c.page).names;
        for (const std::string& program : names)
            runs.push_back(
                {&c, program,
                 names.size() > 1 ? stem + "_" + number + "_" + program : stem + "_" + number});
    }
    return runs;
}

bool sessions_page(const std::string& page) {
    return page == "kiros.1" || page == "screendemo.1";
}

RunResult run_case(const Case& c, const std::string& program, Scratch& s) {
    if (c.setup)
        c.setup(s);
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : c.env)
        env[name] = filled_names(value, s.dir);
    for (const auto& [name, value] : s.env)
        env[name] = value;
    RunOptions options = sessions_page(c.page) ? testsupport::session_options(s.dir, env)
                                               : testsupport::in_folder(s.dir.path());
    for (const auto& [name, value] : env)
        options.env[name] = value;
    options.cwd = s.dir.path();
    if (!c.faults.empty())
        testsupport::preload_fault_hooks(options, c.faults);
    if (c.run)
        return c.run(s, options);
    if (!c.shell.empty()) {
        // The hooks go into the program only, not into the shell that starts it.
        std::string preload = "";
        if (auto it = options.env.find("LD_PRELOAD"); it != options.env.end()) {
            preload = "LD_PRELOAD=\"$FAULT_HOOKS\"; export LD_PRELOAD; ";
            options.env["FAULT_HOOKS"] = it->second;
            options.env.erase(it);
        }
        options.env["PROGRAM"] = testsupport::bin_path(program);
        return testsupport::run_program("/bin/sh", {"-c", preload + c.shell}, options);
    }
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(filled_names(arg, s.dir));
    return testsupport::run_program(program, args, options);
}

class PageMessageRun : public ::testing::TestWithParam<Run> {};

TEST_P(PageMessageRun, GivesItsMessageAndStatus) {
    const Case& c = *GetParam().c;
    const std::string& program = GetParam().program;
    SCOPED_TRACE("man/" + c.page + ", " + program + ": \"" + c.row + "\"");
    TempDir tmp;
    Scratch s{tmp, {}};
    const RunResult r = run_case(c, program, s);
    const std::string& stream = c.stream == Stream::err ? r.err : r.out;
    EXPECT_EQ(r.status, c.status) << "standard error:\n" << r.err;
    if (!c.message.empty()) {
        const std::string pattern = message_pattern(c, tmp);
        const std::vector<std::string> lines = testsupport::lines_of(stream);
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(),
                        [&pattern](const std::string& line) { return matches(pattern, line); }))
            << "no line \"" << readable(pattern) << "\" on standard "
            << (c.stream == Stream::err ? "error" : "output") << ":\n"
            << stream;
    }
    if (c.silent) {
        EXPECT_EQ(r.err, "");
    }
    if (c.check)
        c.check(s, r);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageMessageRun, ::testing::ValuesIn(all_runs()),
                         [](const ::testing::TestParamInfo<Run>& run) { return run.param.name; });

TEST(PageMessagePatterns, FillAndMatchAsTheCasesMean) {
    TempDir tmp;
    Case c{.message = "cannot open the font PATH: REASON (a .hex font in KIROS_FONT)",
           .fill = {{"PATH", "{tmp}/f-*.hex"}, {"REASON", "No such file"}},
           .page = "kiros.1"};
    const std::string pattern = message_pattern(c, tmp);
    EXPECT_TRUE(matches(pattern, "kiros: cannot open the font " + tmp.path() +
                                     "/f-1.hex: No such file (a .hex font in KIROS_FONT)"));
    EXPECT_FALSE(matches(pattern, "cannot open the font " + tmp.path() +
                                      "/f-1.hex: No such file (a .hex font in KIROS_FONT)"))
        << "the program's prefix belongs to the line";
    EXPECT_FALSE(matches(pattern, "kiros: cannot open the font " + tmp.path() +
                                      "/f-1.hex: No such file (a .hex font in KIROS_FONT) x"));
    Case dots{.message = "ERROR: FILE: damaged or not a dictionary file: ...",
              .fill = {{"FILE", "a.dic"}},
              .page = "lexdump.1"};
    EXPECT_TRUE(matches(message_pattern(dots, tmp),
                        "ERROR: a.dic: damaged or not a dictionary file: truncated"));
    EXPECT_FALSE(matches(message_pattern(dots, tmp),
                         "ERROR: b.dic: damaged or not a dictionary file: truncated"));
}

TEST(PageMessagePatterns, CellsSplitIntoTheirMessages) {
    EXPECT_EQ(
        messages_of("\\fBCan't read input file\\fR \\fINAME\\fR, or \\fBCan't read input file "
                    "standard input\\fR"),
        (std::vector<std::string>{"Can't read input file NAME",
                                  "Can't read input file standard input"}));
    EXPECT_EQ(
        messages_of("ERROR: TABLE: no entries: not a KIND table, or an empty one"),
        (std::vector<std::string>{"ERROR: TABLE: no entries: not a KIND table, or an empty one"}));
    EXPECT_EQ(messages_of("ERROR: a: T / ERROR: b: T"),
              (std::vector<std::string>{"ERROR: a: T", "ERROR: b: T"}));
    EXPECT_EQ(
        messages_of("\\fBx \\fIPATH\\fB: \\fIREASON\\fR, \\fBy\\fR, each followed by "
                    "\\fB(install a, or b)\\fR"),
        (std::vector<std::string>{"x PATH: REASON (install a, or b)", "y (install a, or b)"}));
    EXPECT_EQ(messages_of("\\fBno session to show\\fR, \\fBno session to end\\fR"),
              (std::vector<std::string>{"no session to show", "no session to end"}));
}

} // namespace
