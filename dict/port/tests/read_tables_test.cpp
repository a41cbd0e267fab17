// dict/port/tests/: the tests of lexport's modules.
// The three table readers: what each takes from a table, in file order, and which lines it
// names as unreadable, with their numbers.
#include "dict/port/table.h"
#include "dict/port/table_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lexport {
namespace {

// "code=text@weight" for each entry, then "!N what" for each bad line.
std::string read(TableKind kind, std::string_view text) {
    const Table t = read_table(kind, text);
    std::ostringstream s;
    for (const TableEntry& e : t.entries) {
        s << e.code << '=' << e.text;
        // A weight of 0 leaves no mark, so an entry with an explicit 0 and one with no weight read
        // the same in the expected strings.
        if (e.weight != 0)
            s << '@' << static_cast<long long>(e.weight);
        s << '(' << e.line << ") ";
    }
    for (const BadLine& b : t.bad)
        s << '!' << b.line << ' ' << b.what << ' ';
    return s.str();
}

// `entries` is the whole expected output of `read`, so it holds the bad lines too and must end in
// the space that follows each item.
struct Case {
    const char* what;
    TableKind kind;
    const char* text;
    const char* entries;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Case`;
// a parameter then prints as its label instead of as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class ReadTables : public testing::TestWithParam<Case> {};

TEST_P(ReadTables, EntriesAndBadLines) {
    const Case& c = GetParam();
    EXPECT_EQ(read(c.kind, c.text), c.entries) << c.what;
}

// Line numbers count from 1 and take in headers, comments and blank lines: the first case has six
// lines before its first entry, hence (7). A missing header end, [Data] or %chardef end is
// reported at the last line of the text. When adding a case, split the literal if a digit or a
// letter a to f follows a \x escape, since the escape would swallow it.
const Case kCases[] = {
    {"rime: text, code, weight by default; comments and blank lines", TableKind::rime,
     "# comment\n---\nname: t\n...\n\n# entry\n\xE5\xB7\xA5\ta\t5\n\xE4\xBA\x86\tb\n",
     "a=\xE5\xB7\xA5@5(7) b=\xE4\xBA\x86(8) "},
    {"rime: columns reordered, a stem column ignored", TableKind::rime,
     "---\ncolumns:\n  - code\n  - stem\n  - text\n...\nab\tx\t\xE5\xB7\xA5\n",
     "ab=\xE5\xB7\xA5(7) "},
    {"rime: a flow list of columns, CR LF line ends", TableKind::rime,
     "---\r\ncolumns: [code, text]\r\n...\r\nab\t\xE5\xB7\xA5\r\n", "ab=\xE5\xB7\xA5(4) "},
    {"rime: a text without code is read (no key then), a weight with a percent sign",
     TableKind::rime, "---\n...\n\xE5\xB7\xA5\n\xE5\xB7\xA5\tab\t50%\n",
     "=\xE5\xB7\xA5(3) ab=\xE5\xB7\xA5@50(4) "},
    {"rime: a weight that is no number, a line without text", TableKind::rime,
     "---\n...\n\xE5\xB7\xA5\ta\tx1\n\ta\n\xE5\xB7\xA5\tb\n",
     "b=\xE5\xB7\xA5(5) !3 the weight \"x1\" is not a number !4 no text in its text column "},
    {"rime: no end of the header", TableKind::rime, "---\nname: t\n\xE5\xB7\xA5\ta\n",
     "!3 the header has no end: no line \"...\" before the entries "},
    {"rime: a line that is not UTF-8 among good ones, a byte-order mark", TableKind::rime,
     "\xEF\xBB\xBF---\n...\n\xE5\xB7\xA5\ta\n\xD6\xD0\ta\n\xE4\xBA\x86\tb\n",
     "a=\xE5\xB7\xA5(3) b=\xE4\xBA\x86(5) !4 not UTF-8 "},
    {"fcitx: settings, rules, data; pinyin lines left out", TableKind::fcitx,
     "KeyCode=abc\nLength=4\nPinyin=@\n[Rule]\ne2=p11+p12+p21+p22\n[Data]\na \xE5\xB7\xA5\n"
     "@gong \xE5\xB7\xA5\nab  \xE4\xBA\x86\n",
     "a=\xE5\xB7\xA5(7) ab=\xE4\xBA\x86(9) "},
    {"fcitx: a setting of the wrong shape, a data line of three fields", TableKind::fcitx,
     "KeyCode abc\n[Data]\na \xE5\xB7\xA5 x\nb \xE5\xB7\xA5\n",
     "b=\xE5\xB7\xA5(4) !1 not a setting (NAME=VALUE), [Rule] or [Data] !3 not a line of code "
     "and text "},
    {"fcitx: no data section", TableKind::fcitx, "KeyCode=abc\nLength=4\n",
     "!2 no [Data] line before the entries "},
    {"cin: keyword lines, key names, chardef", TableKind::cin,
     "%gen_inp\n%ename cj\n# c\n%keyname begin\na \xE6\x97\xA5\n%keyname end\n"
     "%chardef begin\na \xE6\x97\xA5\naa\t\xE6\x98\x8C\n%chardef end\n",
     "a=\xE6\x97\xA5(8) aa=\xE6\x98\x8C(9) "},
    {"cin: a line outside any block, a chardef line of one field, no end", TableKind::cin,
     "a \xE6\x97\xA5\n%chardef begin\nb\nc \xE6\x97\xA5\n",
     "c=\xE6\x97\xA5(4) !1 not a %keyword line, a comment or a line of a block !3 not a line "
     "of key and text !4 %chardef begin has no %chardef end "},
};

// The cases are numbered by position, so inserting one in the middle renames the tests after it.
INSTANTIATE_TEST_SUITE_P(Kinds, ReadTables, testing::ValuesIn(kCases));

// The parameterised suite runs as Kinds/ReadTables, so a filter of "ReadTables.*" picks this test
// alone.
TEST(ReadTables, NamesAndOrder) {
    // Both the quotes and the trailing comment must go from the value.
    EXPECT_EQ(read_table(TableKind::rime, "---\nname: \"wubi86\" # x\n...\n").name, "wubi86");
    EXPECT_TRUE(read_table(TableKind::rime, "---\n...\n").by_weight);
    // Weight order is the default, as the header without a sort line shows; "sort: original" turns
    // it off.
    EXPECT_FALSE(read_table(TableKind::rime, "---\nsort: original\n...\n").by_weight);
    EXPECT_EQ(read_table(TableKind::cin, "%ename cj5\n").name, "cj5");
    // Prompt=& makes & a marker, so the data line that starts with it is counted in `left_out` and
    // gives no entry.
    const Table f = read_table(TableKind::fcitx, "Prompt=&\n[Data]\n&a \xE6\x97\xA5\n");
    EXPECT_EQ(f.left_out, 1u);
    EXPECT_TRUE(f.entries.empty());
}

// Past the first lines that could not be read, the rest are only counted, in every kind of
// table: a table of bad lines keeps twenty of them, however many it has.
TEST(ReadTables, TheFirstBadLinesAreKeptTheRestCounted) {
    struct Kind {
        TableKind kind;
        std::string head;
        std::string bad;  // a line that cannot be read
        std::string good; // one that can
        std::string tail;
    };
    const Kind kinds[] = {
        {TableKind::rime, "---\n...\n", "\ta\n", "\xE5\xB7\xA5\tab\n", ""},
        {TableKind::fcitx, "[Data]\n", "a b c d e f g h\n", "ab \xE5\xB7\xA5\n", ""},
        {TableKind::cin, "%chardef begin\n", "a b c d e f g h\n", "ab \xE5\xB7\xA5\n",
         "%chardef end\n"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(kind_name(k.kind));
        std::string text = k.head;
        for (int i = 0; i < 1000; i++)
            text += i == 500 ? k.good : k.bad;
        text += k.tail;
        const Table t = read_table(k.kind, text);
        EXPECT_EQ(t.entries.size(), 1u);
        EXPECT_EQ(t.bad_count, 999u);
        ASSERT_EQ(t.bad.size(), kBadLinesKept);
        const std::size_t first = k.kind == TableKind::rime ? 3 : 2;
        for (std::size_t i = 0; i < t.bad.size(); i++)
            EXPECT_EQ(t.bad[i].line, first + i);
    }
}

// A line is split only as far as it takes to read or refuse it: a cin keyword line of a
// million fields is still one that closes a block, or not.
TEST(ReadTables, LongLinesOfManyFields) {
    std::string many;
    for (int i = 0; i < 100000; i++)
        many += " x";
    const Table cin = read_table(TableKind::cin, "%chardef begin\na" + many + "\n%chardef" + many +
                                                     "\n%chardef end\n");
    ASSERT_EQ(cin.bad.size(), 2u);
    EXPECT_EQ(cin.bad[0].what, "not a line of key and text");
    EXPECT_EQ(cin.bad[1].what, "a %keyword line inside a block other than its end");
    const Table fcitx = read_table(TableKind::fcitx, "[Data]\na" + many + "\nb \xE5\xB7\xA5\n");
    EXPECT_EQ(fcitx.bad_count, 1u);
    ASSERT_EQ(fcitx.entries.size(), 1u);
    EXPECT_EQ(fcitx.entries[0].code, "b");
}

TEST(Utf8, WellFormedOnly) {
    // The false cases include sequences whose bit layout looks right but whose value is not
    // allowed: F4 90 80 80 would decode to U+110000. D6 D0 fails on layout, as D6 opens a two-byte
    // sequence and D0 is outside the continuation range 80 to BF.
    const std::pair<const char*, bool> cases[] = {
        {"abc", true},
        {"\xE4\xB8\xAD", true},      // U+4E2D
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"\xC0\xAF", false},         // overlong slash
        {"\xE0\x80\xAF", false},     // overlong slash
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xE4\xB8", false},         // cut short
        {"\x80", false},             // a stray continuation byte
        {"\xD6\xD0", false},         // GB2312, not UTF-8
    };
    for (const auto& [s, ok] : cases)
        EXPECT_EQ(valid_utf8(s), ok) << s;
    // Counts code points, not bytes: 1 + 3 + 4 bytes make 3.
    EXPECT_EQ(utf8_length("a\xE4\xB8\xAD\xF0\x9F\x98\x80"), 3u);
}

} // namespace
} // namespace lexport
