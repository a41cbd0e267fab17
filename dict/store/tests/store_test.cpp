// dict/store/tests/: the tests of the entry store and the entry order.
// The entry store: records, alternatives and escapes, reference records, last-choice
// bytes, both key forms, the limits and their messages.
#include "dict/tests/fixture.h"
#include "dict/values/encode.h"

#include <cstring>

namespace lextest {
namespace {

const std::string kValue = "\xB0\xA1\xC0\xC1"; // plain form 02 B0 A1 C0 C1

class StoreTest : public DictTest {
  protected:
    // Encodes `value` as the current line's value (operator "=") and stores `key`.
    int store(const char* key, const std::string& value = kValue) {
        std::strcpy(compiler.v, value.c_str());
        std::strcpy(compiler.u, "=");
        lex::process_rvalue(compiler);
        return lex::add_entry(compiler, key, compiler.w);
    }
};

TEST_F(StoreTest, AlternativesShareTheFirstValue) {
    ASSERT_EQ(read_source("ENTRY_BEGIN:\nab|cd/ef = " + kValue + "\n"), lex::kCompile);
    EXPECT_EQ(buf(), hex("61 E2 02 B0 A1 C0 C1 63 E4 FA 02 00 63 64 65 E6 FA 02 00"));
    EXPECT_EQ(index(), (std::vector<std::uint16_t>{0, 7, 12}));
    EXPECT_EQ(compiler.ETI, 19);
    EXPECT_EQ(compiler.lval_count, 8);
    EXPECT_EQ(compiler.rval_highbit, 12);
    EXPECT_EQ(compiler.rval_lowbit, 0);
    EXPECT_EQ(compiler.rval_compr, 15);
    EXPECT_EQ(compiler.nwubi_f, 0);
}

TEST_F(StoreTest, EightBitKeysWithLastChoiceBytes) {
    ASSERT_EQ(
        read_source("format_options = 8\nlast_choice = 1\nENTRY_BEGIN:\nab/c = " + kValue + " 3\n"),
        lex::kCompile);
    EXPECT_EQ(buf(), hex("61 62 FF 02 02 B0 A1 C0 C1 61 62 63 FF 02 FA 04 00"));
}

TEST_F(StoreTest, SevenBitValuesAreRepeatedNotReferenced) {
    ASSERT_EQ(read_source("format_options = 2\nENTRY_BEGIN:\nab|cd = " + kValue + "\n"),
              lex::kCompile);
    EXPECT_EQ(buf(), hex("61 E2 30 21 40 C1 63 E4 30 21 40 C1"));
}

TEST_F(StoreTest, KeySyntax) {
    const std::pair<const char*, const char*> cases[] = {
        // a trailing slash stores the key twice
        {"ab/", "61 E2 02 B0 A1 C0 C1  61 E2 FA 02 00"},
        // escaped bar and backslash are key bytes; a final backslash has no effect
        {"a\\|b", "61 7C E2 02 B0 A1 C0 C1"},
        {"a\\\\b", "61 5C E2 02 B0 A1 C0 C1"},
        {"ab\\", "61 E2 02 B0 A1 C0 C1"},
        // each slash marks a shorter form; a bar starts afresh
        {"a/b/c", "E1 02 B0 A1 C0 C1  61 E2 FA 01 00  61 62 E3 FA 01 00"},
        {"x|y/z", "F8 02 B0 A1 C0 C1  F9 FA 01 00  79 FA FA 01 00"},
    };
    for (auto [field, stored] : cases) {
        SCOPED_TRACE(field);
        SetUp();
        ASSERT_EQ(store(field), 1);
        EXPECT_EQ(buf(), hex(stored));
    }
}

TEST_F(StoreTest, TwoLetterSuitability) {
    const std::pair<const char*, int> cases[] = {
        {"a", 0},  {"ab", 0}, {"abc", 0},   {"zz9", 0}, {"AB", 1},
        {"a1", 1}, {"1a", 1}, {"a\\|b", 1}, {"aB", 1},
    };
    for (auto [key, flag] : cases) {
        SCOPED_TRACE(key);
        SetUp();
        store(key);
        EXPECT_EQ(compiler.nwubi_f, flag);
    }
}

TEST_F(StoreTest, BadKeysAreRefusedBeforeEmptyValues) {
    struct Case {
        const char* field;
        std::uint16_t options;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"\\/ab", 0, "\xB0\xA1", "ERROR: Bad entry (invalid char?): /ab\n"},
        {"\\/ab", 0, "", "ERROR: Bad entry (invalid char?): /ab\n"},
        {"ab", 0, "", "ERROR: Empty rvalue for entry: ab\n"},
        {"ab", 0, "\xB0", "ERROR: Empty rvalue for entry: ab\n"},
        // The seven-bit key form has no byte for the end mark of an empty key, and none
        // for a key byte with bit 7 set; the eight-bit form cannot hold its own end mark.
        {"|ab", 0, "\xB0\xA1", "ERROR: Bad entry (invalid char?): \n"},
        {"a\xB0", 0, "\xB0\xA1", "ERROR: Bad entry (invalid char?): a\xB0\n"},
        {"a\xFF", 8, "\xB0\xA1", "ERROR: Bad entry (invalid char?): a\xFF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        SetUp();
        compiler.options = c.options;
        EXPECT_EQ(store(c.field, c.value), 0);
        EXPECT_EQ(err.text(), c.message);
        EXPECT_EQ(compiler.ETI, 0);
        EXPECT_EQ(compiler.EPI, 0);
        EXPECT_EQ(compiler.lval_count, 0);
        EXPECT_EQ(compiler.rval_compr, 0);
    }
}

TEST_F(StoreTest, EmptyAlternativeChangesNoEarlierRecord) {
    ASSERT_EQ(store("ab"), 1);
    Bytes before = buf();
    EXPECT_EQ(store("cd||ef"), 0);
    EXPECT_EQ(err.text(), "ERROR: Bad entry (invalid char?): \n");
    // cd was stored, the empty key refused, ef not attempted.
    Bytes want = before;
    for (std::uint8_t b : hex("63 E4 02 B0 A1 C0 C1"))
        want.push_back(b);
    EXPECT_EQ(buf(), want);
    EXPECT_EQ(compiler.EPI, 2);
}

TEST_F(StoreTest, EmptyEightBitKeyIsJustTheEndMark) {
    compiler.options = 8;
    ASSERT_EQ(store("|a"), 1);
    EXPECT_EQ(buf(), hex("FF 02 B0 A1 C0 C1 61 FF FA 01 00"));
}

TEST_F(StoreTest, RefusedFirstAlternativeStopsTheLine) {
    EXPECT_EQ(store("\\/a|bc|de"), 0);
    EXPECT_EQ(err.text(), "ERROR: Bad entry (invalid char?): /a\n");
    EXPECT_EQ(compiler.EPI, 0);
}

TEST_F(StoreTest, BufferLimitIsExact) {
    // Key ab and the plain value 01 B0 A1 make a record of 5 bytes; abc one of 6.
    compiler.ETI = lex::kBufSize - 5;
    EXPECT_EQ(store("ab", "\xB0\xA1"), 1);
    EXPECT_EQ(compiler.ETI, lex::kBufSize);
    compiler.ETI = lex::kBufSize - 5;
    compiler.EPI = 0;
    EXPECT_EQ(store("abc", "\xB0\xA1"), 0);
    EXPECT_EQ(err.text(), "ERROR: Entry Buffer overflow at entry abc (65515)\n");
    EXPECT_EQ(compiler.ETI, lex::kBufSize - 5);
    EXPECT_EQ(compiler.EPI, 0);
}

TEST_F(StoreTest, LongRecordNearTheEndDoesNotWrap) {
    // ETI + record length beyond 65535 must still count as an overflow.
    std::string value;
    for (int i = 0; i < 300; i++)
        value += i % 2 ? "\xB1\xA1" : "\xB0\xA1";
    compiler.options = 4;
    compiler.ETI = 65400;
    EXPECT_EQ(store("ab", value), 0);
    EXPECT_EQ(err.text(), "ERROR: Entry Buffer overflow at entry ab (65400)\n");
}

TEST_F(StoreTest, EntryLimitIsExact) {
    compiler.EPI = lex::kMaxEntries - 1;
    EXPECT_EQ(store("ab"), 1);
    EXPECT_EQ(compiler.EPI, lex::kMaxEntries);
    EXPECT_EQ(store("cd"), 0);
    EXPECT_EQ(err.text(), "ERROR: Max Entry Exceeded at entry cd (15000)\n");
}

TEST_F(StoreTest, ValuesTheirFormCannotHoldAreRefused) {
    std::string codes;
    for (int i = 0; i < 248; i++)
        codes += i % 2 ? "\xB1\xA1" : "\xB0\xA1";
    EXPECT_EQ(store("ab", codes), 0);
    EXPECT_EQ(err.text(), "ERROR: Rvalue too long for its form at entry: ab\n");
    SetUp();
    compiler.options = 2;
    EXPECT_EQ(store("ab", "\xB0\x80\xC1"), 0);
    EXPECT_EQ(err.text(), "ERROR: Rvalue byte 80 not allowed in 7-bit form at entry: ab\n");
    EXPECT_EQ(compiler.ETI, 0);
}

TEST_F(StoreTest, LastChoiceByteFollowsTheHeaderFlag) {
    // Given nonzero and later 0, the flag stays set, and so do the records' bytes.
    ASSERT_EQ(read_source("last_choice = 1\nlast_choice = 0\nENTRY_BEGIN:\n"
                          "a = \xB0\xA1\nb = \xB0\xA1 1\nc = \xB0\xA1 0\nd = \xB0\xA1 258\n"),
              lex::kCompile);
    EXPECT_EQ(compiler.lchoice_f, 0);
    EXPECT_TRUE(compiler.header.bit_flags & lex::kLastChoiceFlag);
    EXPECT_EQ(buf(), hex("E1 00 01 B0 A1 E2 00 01 B0 A1 E3 FF 01 B0 A1 E4 01 01 B0 A1"));
}

TEST_F(StoreTest, CountsGrowForEveryRecordOfALine) {
    // A value of one code with an odd byte: rl 1, rh 2, rc 5, so compr adds 3 + 1.
    ASSERT_EQ(store("a|b|c", "\xB0\xA1x"), 1);
    EXPECT_EQ(compiler.rval_lowbit, 3);
    EXPECT_EQ(compiler.rval_highbit, 6);
    EXPECT_EQ(compiler.rval_compr, 12);
    EXPECT_EQ(compiler.lval_count, 3);
}

} // namespace
} // namespace lextest
