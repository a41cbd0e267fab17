// dict/source/tests/: the tests of the source reader.
// The source reader: fields, header keywords, the entry section, long and odd lines.
#include "dict/tests/fixture.h"

#include <cstring>

namespace lextest {
namespace {

// Each line is copied into the line buffer first, because `split` works on `compiler.s` in place
// and may overwrite its first byte.
TEST_F(DictTest, SplitFields) {
    struct Case {
        const char* line;
        const char* t;
        const char* u;
        const char* v;
        const char* lc;
    };
    // A carriage return ends a field but is not skipped as a blank. In "ab = x\ry 3" the value
    // stops at "x", and the last field then starts on the same \r and comes out empty. A "#"
    // blanks the line only as its very first byte, so " #ab" keeps "#ab" as its key.
    const Case cases[] = {
        {"ab = xy 3\n", "ab", "=", "xy", "3"},
        {"  \tab\t=  xy   3   extra fields\r\n", "ab", "=", "xy", "3"},
        {"ab =\r\n", "ab", "=", "", ""},
        {"ab = x\ry 3\n", "ab", "=", "x", ""},
        {"#ab = xy 3\n", "", "", "", ""},
        {" #ab = xy\n", "#ab", "=", "xy", ""},
        {"\n", "", "", "", ""},
        {"   \t \n", "", "", "", ""},
        {"ab", "ab", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::strcpy(compiler.s, c.line);
        EXPECT_EQ(lex::split(compiler), 1);
        EXPECT_STREQ(compiler.t, c.t);
        EXPECT_STREQ(compiler.u, c.u);
        EXPECT_STREQ(compiler.v, c.v);
        EXPECT_STREQ(compiler.lc, c.lc);
    }
}

// The buffers keep what fits with a final NUL, 39 of the 60 key bytes and 19 of the 30 operator
// bytes, while `field_len` keeps the length in the line. That difference is how a later step can
// tell a cut field from a short one.
TEST_F(DictTest, SplitNeverOverrunsAField) {
    std::string key(60, 'k');
    std::string op(30, '=');
    std::strcpy(compiler.s, (key + " " + op + " v " + std::string(25, '9')).c_str());
    lex::split(compiler);
    EXPECT_EQ(std::string(compiler.t), key.substr(0, 39));
    EXPECT_EQ(compiler.field_len[0], 60);
    EXPECT_EQ(std::string(compiler.u), op.substr(0, 19));
    EXPECT_EQ(compiler.field_len[1], 30);
    EXPECT_EQ(compiler.field_len[3], 25);
}

// Digits stop at the first other character, so "12ab" gives 12, and text without digits gives 0
// instead of an error.
TEST_F(DictTest, ParseNumber) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"5", 5},  {"  42", 42}, {"-7", -7},   {"+9", 9},         {"12ab", 12},
        {"ab", 0}, {"", 0},      {"260", 260}, {"4294967297", 1}, // low 32 bits of a longer number
    };
    for (auto [text, n] : cases)
        EXPECT_EQ(lex::parse_number(text), n) << text;
}

// Settings are applied in line order. `char_set` sets the same field as `code_type`, so the later
// 2 replaces the 3, while `default_flag = 0` does not clear the flag set by the line before it.
TEST_F(DictTest, HeaderKeywords) {
    ASSERT_EQ(read_source("# comment line\n"
                          "#format_options = 9\n"
                          "code_type = 3\n"
                          "char_set = 2\n"
                          "dictionary_name = ABC\n"
                          "access_char = @x\n"
                          "sort_flag = 257\n"
                          "default_flag = 1\n"
                          "default_flag = 0\n"
                          "cue_flag = 0\n"
                          "fast_feed = 65536\n"
                          "partial_match = -1\n"
                          "format_options = 260\n"
                          "\n"
                          "ENTRY_BEGIN: anything here\n"),
              lex::kCompile);
    const lex::DICT_HEADER& h = compiler.header;
    EXPECT_EQ(h.code_type, 2);
    // A name shorter than eight characters is filled up with blanks, not NULs.
    EXPECT_EQ(std::string(h.dict_name, 8), "ABC     ");
    EXPECT_EQ(h.access_char, '@');
    // Only the low 8 bits are kept: 257 is 256 + 1, which leaves 1. In the same way the 260 of
    // `format_options` leaves 4.
    EXPECT_EQ(h.sort_flag, 1);
    // 65536 has zero low 16 bits: no fast_feed.
    EXPECT_EQ(h.bit_flags, lex::kDefaultFlag | lex::kPartialMatch);
    EXPECT_EQ(h.format_options, 4);
    EXPECT_EQ(compiler.options, 4);
    EXPECT_EQ(h.bit_flag2, 0);
    EXPECT_EQ(compiler.EPI, 0);
}

// Without "=", the 5 lands in the operator field and the value field stays empty, which
// `parse_number` reads as 0. The line is still accepted, since only its key is checked.
TEST_F(DictTest, HeaderValueIsTheThirdField) {
    ASSERT_EQ(read_source("code_type 5\nsort_flag = 5\n"), lex::kCompile);
    EXPECT_EQ(compiler.header.code_type, 0);
    EXPECT_EQ(compiler.header.sort_flag, 5);
    // The blank filling happens only when a name is given; without one the eight bytes stay zero.
    EXPECT_EQ(std::string(compiler.header.dict_name, 8), std::string(8, '\0'));
}

TEST_F(DictTest, LongDictionaryNameKeepsItsFirstEight) {
    ASSERT_EQ(read_source("dictionary_name = ABCDEFGHIJK\n"), lex::kCompile);
    EXPECT_EQ(std::string(compiler.header.dict_name, 8), "ABCDEFGH");
}

// Status 2 ends the run at once. Keywords are case-sensitive, and an entry line placed before
// ENTRY_BEGIN is judged as a header line and refused.
TEST_F(DictTest, InvalidHeaderFields) {
    const std::pair<std::string, std::string> cases[] = {
        {" #x = 1\n", "ERROR: Invalid header field: #x\n"},
        {"Code_type = 1\n", "ERROR: Invalid header field: Code_type\n"},
        {"ab = \xB0\xA1\nENTRY_BEGIN:\n", "ERROR: Invalid header field: ab\n"},
        // a key longer than the key field is shown whole
        {std::string(50, 'q') + " = 1\n",
         "ERROR: Invalid header field: " + std::string(50, 'q') + "\n"},
    };
    for (const auto& [source, message] : cases) {
        // The cases share one fixture, so its state is set up afresh before each; otherwise
        // messages and entries of the previous case would remain.
        SetUp();
        EXPECT_EQ(read_source(source), 2);
        EXPECT_EQ(err.text(), message);
    }
}

TEST_F(DictTest, EntrySectionLastChoiceNumbers) {
    ASSERT_EQ(read_source("last_choice = 1\nENTRY_BEGIN:\n"
                          "a = \xB0\xA1\n"
                          "b = \xB0\xA1 1\n"
                          "c = \xB0\xA1 0\n"
                          "d = \xB0\xA1 3 fifth field\n"),
              lex::kCompile);
    // The byte after the key is the last-choice number minus one: 3 is stored as 02, and 0 wraps
    // to FF. A missing number is stored as 00, the same as 1.
    EXPECT_EQ(buf(), hex("E1 00 01 B0 A1  E2 00 01 B0 A1  E3 FF 01 B0 A1  E4 02 01 B0 A1"));
}

// A refused entry ends the reading but not the compile: `kCompile` still comes back, the entry
// before it stays stored, and the good line for c is never reached.
TEST_F(DictTest, RejectedEntryStopsReading) {
    ASSERT_EQ(read_source("ENTRY_BEGIN:\na = \xB0\xA1\nb\nc = \xB0\xA1\n"), lex::kCompile);
    EXPECT_EQ(err.text(), "ERROR: Empty rvalue for entry: b\n");
    EXPECT_EQ(compiler.EPI, 1);
}

TEST_F(DictTest, OverlongFieldsRejectTheEntry) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(40, 'k') + " = \xB0\xA1\n",
         "ERROR: Key field too long (over 39 bytes): " + std::string(40, 'k') + "\n"},
        {"k " + std::string(20, '*') + " \xB0\xA1\n",
         "ERROR: Operator field too long (over 19 bytes): " + std::string(20, '*') + "\n"},
        {"k = \xB0\xA1 " + std::string(20, '1') + "\n",
         "ERROR: Last choice field too long (over 19 bytes): " + std::string(20, '1') + "\n"},
    };
    for (const auto& [line, message] : cases) {
        SetUp();
        EXPECT_EQ(read_source("ENTRY_BEGIN:\na = \xB0\xA1\n" + line + "b = \xB0\xA1\n"),
                  lex::kCompile);
        EXPECT_EQ(err.text(), message);
        // Just the entry before the overlong line is stored; the valid one after it is not read.
        EXPECT_EQ(compiler.EPI, 1);
    }
    // 39 bytes fit.
    SetUp();
    EXPECT_EQ(read_source("ENTRY_BEGIN:\n" + std::string(39, 'k') + " = \xB0\xA1\n"),
              lex::kCompile);
    EXPECT_EQ(compiler.EPI, 1);
    EXPECT_EQ(err.text(), "");
}

TEST_F(DictTest, LongLinesAreReadInPiecesOf1023) {
    // The first piece is a key, "=" and a value field that runs to the end of the piece;
    // the rest of the line is read as a line of its own: key "zz", value.
    std::string value;
    // The four characters of "a = " and 1019 value bytes make exactly the 1023 that one read
    // takes, so "zz" opens the next piece.
    while (value.size() < 1023 - 4)
        value += "\xB0\xA1";
    value.resize(1023 - 4); // odd length: the last byte is cut off the codes
    std::string line = "a = " + value + "zz = \xC0\xC1\n";
    ASSERT_EQ(read_source("format_options = 4\nENTRY_BEGIN:\n" + line), lex::kCompile);
    ASSERT_EQ(compiler.EPI, 2);
    // The count covers each high byte of the field, including the odd last one that forms no code,
    // plus the two bytes of the second value.
    EXPECT_EQ(compiler.rval_highbit, 1019 + 2);
    // the second record is the key zz
    EXPECT_EQ(compiler.BUF[compiler.EP[1]], 0x7A);
    // In this key form the last byte of a key carries bit 7, so the second z, 7A, is stored as FA.
    EXPECT_EQ(compiler.BUF[compiler.EP[1] + 1], 0xFA);
}

TEST_F(DictTest, ListEntryAnnouncedOncePerLine) {
    ASSERT_EQ(read_source("ENTRY_BEGIN:\na|b|c * \xB0\xA1\xC0\xC1\n"), lex::kCompile);
    EXPECT_EQ(err.text(), "LB_List encountered.\n");
    // The first alternative holds the value; the others hold FA and the offset of that value, low
    // byte first. The key E1 takes one byte, so the value starts at offset 0001, written 01 00.
    EXPECT_EQ(buf(), hex("E1 FB 02 B0 A1 C0 C1  E2 FA 01 00  E3 FA 01 00"));
}

TEST_F(DictTest, NulBytesEndALineEarly) {
    std::string source = "ENTRY_BEGIN:\nab = \xB0\xA1";
    // The NUL is appended as a character, since a string built from a literal would stop at it.
    // The reader still consumes the line through its line feed, so "cd" begins a line of its own.
    source += '\0';
    source += "\xC0\xC1 junk\ncd = \xB0\xA2\n";
    ASSERT_EQ(read_source(source), lex::kCompile);
    EXPECT_EQ(buf(), hex("61 E2 01 B0 A1  63 E4 01 B0 A2"));
}

TEST_F(DictTest, NoEntryBeginMeansNoEntries) {
    EXPECT_EQ(read_source("code_type = 1\n"), lex::kCompile);
    EXPECT_EQ(compiler.EPI, 0);
    EXPECT_EQ(compiler.header.code_type, 1);
}

// Reaching the end of the file does not discard the characters already collected; the next read is
// the one that reports the end.
TEST_F(DictTest, LastLineWithoutLineEnd) {
    EXPECT_EQ(read_source("ENTRY_BEGIN:\nab = \xB0\xA1"), lex::kCompile);
    EXPECT_EQ(buf(), hex("61 E2 01 B0 A1"));
}

// A Ctrl-Z byte (1A) ends the source as DOS text mode ends a file: the line before it is
// the last, in the header, the entries or a table, and nothing after it is read.
TEST_F(DictTest, CtrlZEndsTheSource) {
    struct Case {
        const char* what;
        std::string source;
        std::string store; // BUF afterwards
        std::uint16_t entries;
        std::uint8_t format;
    };
    // Some literals are broken right after \x1A because a hex escape takes in every hex digit that
    // follows: the f of "format_options" would become part of it.
    const Case cases[] = {
        {"after the last line, as DOS editors leave it", "ENTRY_BEGIN:\nab = \xB0\xA1\n\x1A",
         "61 E2 01 B0 A1", 1, 0},
        {"after the last line's CR LF", "ENTRY_BEGIN:\r\nab = \xB0\xA1\r\n\x1A", "61 E2 01 B0 A1",
         1, 0},
        {"amid a line: the line ends there",
         "ENTRY_BEGIN:\nab = \xB0\xA1\xC0\xC1\n"
         "cd = \xB0\xA2\x1A\xB0\xA3\nef = \xB0\xA4\n",
         "61 E2 02 B0 A1 C0 C1  63 E4 01 B0 A2", 2, 0},
        {"in the header: the settings before it only",
         "format_options = 4\n\x1A"
         "format_options = 2\nENTRY_BEGIN:\nab = \xB0\xA1\n",
         "", 0, 4},
        {"on the first line", "\x1A\x1A\nENTRY_BEGIN:\nab = \xB0\xA1\n", "", 0, 0},
        {"twice", "ENTRY_BEGIN:\nab = \xB0\xA1\n\x1A\x1A\n\x1A", "61 E2 01 B0 A1", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(read_source(c.source), lex::kCompile);
        EXPECT_EQ(buf(), hex(c.store));
        EXPECT_EQ(compiler.EPI, c.entries);
        EXPECT_EQ(compiler.options, c.format);
        EXPECT_EQ(err.text(), "") << "no empty value, no read error";
    }

    // A table ends there too: one record, then the end mark.
    SetUp();
    output_to("/dev/null");
    EXPECT_EQ(read_source("direct_transl = 1\nENTRY_BEGIN:\na = b\n\x1A"
                          "c = d\n"),
              0);
    // The record for a takes four bytes and the end mark two.
    EXPECT_EQ(compiler.dtd_index, 4 + 2);
    EXPECT_EQ(Bytes(compiler.BUF.begin(), compiler.BUF.begin() + compiler.dtd_index),
              hex("61 01 00 62  00 00"));
}

// The run is complete when reading returns, so the result is exit status 0 instead of `kCompile`,
// and no entry is counted because the lines went into the table.
TEST_F(DictTest, DirectTranslationTakesTheRestOfTheSource) {
    output_to("/dev/null");
    EXPECT_EQ(read_source("direct_transl = 1\nENTRY_BEGIN:\na = b\n"), 0);
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(compiler.EPI, 0);
    EXPECT_EQ(compiler.dtd_index, 6);
}

} // namespace
} // namespace lextest
