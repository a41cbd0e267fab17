// The source writer: the source it writes for each kind of file, and, where no source
// gives the file, what it names.
#include "dict/dump/source_writer.h"
#include "dict/dump/tests/dump_fixture.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace dumptest {
namespace {

// Each test gets the bytes of a dictionary file, from the compiler or set down in hex, runs them
// through the reader and then the writer, and compares the text or the refusal that comes out.
class SourceWriterTest : public lextest::DictTest {
  protected:
    // The read is expected, not asserted, to succeed, so a file the reader turns down marks the
    // test as failed and still goes on to the writer. A refusal tested through here therefore has
    // to come from write_source: the reader must have accepted the file first.
    lexdump::SourceResult source_of(const Bytes& file) {
        lexdump::ReadResult r = read(file);
        EXPECT_TRUE(r.ok) << r.error;
        return lexdump::write_source(r.dict);
    }
    // The source for `file`, checked to compile back into it.
    std::string round_trip(const Bytes& file) {
        lexdump::SourceResult s = source_of(file);
        EXPECT_TRUE(s.ok) << s.error;
        // An empty string means the text compiles back into `file`; anything else is shown along
        // with the source. The text is returned even after a failure, so the caller's own
        // comparison still runs.
        EXPECT_EQ(lexdump::check_round_trip(s.text, file), "") << s.text;
        return s.text;
    }
};

TEST_F(SourceWriterTest, HeaderKeywordsForEverySetting) {
    // Several values here do not survive as written. code_type is one byte, so 300 comes back as
    // 300 - 256 = 44. The flag keywords only set a bit, so cue_flag 5 and last_choice 2 both come
    // back as 1. Format 64 has none of the four known format bits, which leaves the layout plain.
    Bytes file = compiled("dictionary_name = AB\ncode_type = 300\naccess_char = \xA3\n"
                          "sort_flag = 7\ndefault_flag = 1\ncue_flag = 5\nfast_feed = 1\n"
                          "partial_match = 1\nlast_choice = 2\nformat_options = 64\n");
    EXPECT_EQ(round_trip(file), "# Written by lexdump: plain layout, format 64, 0 entries.\n"
                                "dictionary_name = AB\n"
                                "code_type = 44\n"
                                "access_char = \xA3\n"
                                "sort_flag = 7\n"
                                "default_flag = 1\n"
                                "cue_flag = 1\n"
                                "fast_feed = 1\n"
                                "partial_match = 1\n"
                                "last_choice = 1\n"
                                "format_options = 64\n"
                                "ENTRY_BEGIN:\n");
    // A name of spaces only comes from an empty value; no name at all from no line.
    EXPECT_EQ(round_trip(compiled("dictionary_name\n")),
              "# Written by lexdump: plain layout, format 00, 0 entries.\n"
              "dictionary_name =\n"
              "code_type = 0\n"
              "sort_flag = 0\n"
              "format_options = 0\n"
              "ENTRY_BEGIN:\n");
}

TEST_F(SourceWriterTest, EntryLines) {
    struct Case {
        const char* header;
        const char* lines;   // the source compiled
        const char* written; // the entry lines written back
    };
    // A last choice is stored as its number less one in a byte: 3 is stored as 2, 0 as FF, and 300
    // as 299 mod 256 = 43, which is written as 44. Number 1 is stored as 0, just like no number,
    // so the line for d loses its 1. Seven-bit values have no form byte and so no references,
    // which is why ab|cd comes back as two lines; their bytes return with bit 7 set, 30 as B0.
    const Case cases[] = {
        // alternatives rejoined with bars, in source order
        {"", "zg|zhg = \xD6\xD0\xB9\xFA\nbj/ing = \xB1\xB1\xBE\xA9\n",
         "zg|zhg = \xD6\xD0\xB9\xFA\nbj|bjing = \xB1\xB1\xBE\xA9\n"},
        // escapes: bar, slash, backslash; "#" first; a trailing slash repeats a key
        {"", "c\\/d|k\\|v|x\\\\ = \xB0\xA1\n\\#a = \xB0\xA1\nab/ = \xB0\xA1\n",
         "c\\/d|k\\|v|x\\\\ = \xB0\xA1\n\\#a = \xB0\xA1\nab|ab = \xB0\xA1\n"},
        // odd bytes are dropped in the plain form
        {"", "a = \xB0\xA1\x41\n", "a = \xB0\xA1\n"},
        // LB_List values
        {"", "bd|x * \xA3\xAC\xA1\xA3\n", "bd|x * \xA3\xAC\xA1\xA3\n"},
        // last-choice numbers from 1; 0 gives the byte FF; none is the byte 0
        {"last_choice = 1\n",
         "a = \xB0\xA1 3\nb = \xB0\xA1 0\nc = \xB0\xA1\nd = \xB0\xA1 1\n"
         "e|f = \xB0\xA1 300\n",
         "a = \xB0\xA1 3\nb = \xB0\xA1 0\nc = \xB0\xA1\nd = \xB0\xA1\ne|f = \xB0\xA1 44\n"},
        // compressed where the estimate allows, plain where it does not
        {"format_options = 4\n", "a = \xB0\xA1\xB0\xA2\xB0\xA3\xC4\xE3\nb = \xB0\xA1\xB0\xA2\n",
         "a = \xB0\xA1\xB0\xA2\xB0\xA3\xC4\xE3\nb = \xB0\xA1\xB0\xA2\n"},
        // a compressed value the estimate allows only with its odd byte gets one back
        {"format_options = 4\n", "a = \xB0\xA1\xB0\xA2\x41\n", "a = \xB0\xA1\xB0\xA2~\n"},
        // seven-bit values come back with bit 7 set on every byte
        {"format_options = 2\n", "ab|cd = \x30\xA1\xC0\xC1\xB0\n",
         "ab = \xB0\xA1\xC0\xC1\xB0\ncd = \xB0\xA1\xC0\xC1\xB0\n"},
        {"format_options = 2\n", "a * \xB0\xA1\nb = \xFB\n", "a * \xB0\xA1\nb = \xFB\n"},
        // eight-bit keys: high bytes as they are, empty keys
        {"format_options = 8\n", "\xB0\xA1|x| = \xB0\xA1\n|y = \xB0\xA1\n\\ = \xB0\xA1\n",
         "\xB0\xA1|x| = \xB0\xA1\n|y = \xB0\xA1\n\\ = \xB0\xA1\n"},
        // keys too long for bars in one key field are joined with slashes
        {"", "abcdefghij/klmnopqrst/uvwxyz1234 = \xB0\xA1\n",
         "abcdefghij/klmnopqrst/uvwxyz1234 = \xB0\xA1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The header lines must come before ENTRY_BEGIN, since the case's format and last-choice
        // settings decide how the entry lines after it are stored.
        std::string source =
            round_trip(compiled(std::string(c.header) + "ENTRY_BEGIN:\n" + c.lines));
        // 13 is the length of "ENTRY_BEGIN:" with its line end, so the comparison starts at the
        // first entry line and leaves out the header, which has its own test.
        std::string lines = source.substr(source.find("ENTRY_BEGIN:\n") + 13);
        EXPECT_EQ(lines, c.written);
    }
}

TEST_F(SourceWriterTest, DirectTranslationTable) {
    // The characters a key field cannot begin with come after a backslash.
    Bytes file = table_file("dictionary_name = DT\n",
                            hex("61 03 00 78 79 7A 5C 01 00 71 23 00 00 20 01 00 73 "
                                "09 01 00 74 7F 01 00 75 B0 02 00 B0 A1 35 01 00 36 00 00"));
    // After a backslash, digits are read as a decimal character number, so the blank 20 is written
    // as \32 and the tab as \9. The character 5 must therefore stand bare: \5 would mean the byte
    // 05.
    lexdump::SourceResult s = source_of(file);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.text, "# Written by lexdump: direct-translation table, format 00, 8 records.\n"
                      "dictionary_name = DT\n"
                      "code_type = 0\n"
                      "sort_flag = 0\n"
                      "format_options = 0\n"
                      "direct_transl = 1\n"
                      "ENTRY_BEGIN:\n"
                      "a = xyz\n"
                      "\\\\ = q\n"
                      "\\# =\n"
                      "\\32 = s\n"
                      "\\9 = t\n"
                      "\\127 = u\n"
                      "\xB0 = \xB0\xA1\n"
                      "5 = 6\n");
}

TEST_F(SourceWriterTest, TwoLetterLayout) {
    struct Case {
        const char* header;
        const char* lines;
        const char* written;
    };
    // The stream is ordered by cell and not by source line, so zz, written first, comes back last,
    // and a, in column 0 of its row, comes before ab. Expected lines follow that order, and a bar
    // group such as ab|abc is split because its keys are separate entries of the stream.
    const Case cases[] = {
        // one line per entry in stream order; a shared value written out
        {"format_options = 1\nlast_choice = 1\n",
         "zz = \xB0\xA3\nab|abc = \xC0\xC1\na = \xB0\xA1 2\nz = \xB0\xA2 0\n",
         "a = \xB0\xA1 2\nab = \xC0\xC1\nabc = \xC0\xC1\nz = \xB0\xA2 0\nzz = \xB0\xA3\n"},
        // equal keys keep their order; tails that need escapes
        {"format_options = 3\n", "ab = \xB0\xA1\nab\\|x = \xC0\xC1\nab = \xB0\xA2\n",
         "ab = \xB0\xA1\nab = \xB0\xA2\nab\\|x = \xC0\xC1\n"},
        // bit 2 with plain values only: each must stay plain
        {"format_options = 5\n", "ab = \xB0\xA1\xB0\xA2\n", "ab = \xB0\xA1\xB0\xA2\n"},
        // eight-bit keys: the compiler writes the layout only without entries
        {"format_options = 9\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string source =
            round_trip(compiled(std::string(c.header) + "ENTRY_BEGIN:\n" + c.lines));
        EXPECT_EQ(source.substr(source.find("ENTRY_BEGIN:\n") + 13), c.written);
    }
}

// A file that must be refused: `what` only labels a failure, and `error` need only occur somewhere
// in the message, so some cases give just the part that matters.
struct Unsayable {
    const char* what;
    Bytes file;
    const char* error;
};

// 11000 entries of the key abc in one cell: 4 bytes each in the stream, 6 in the store.
Bytes wide_stream() {
    // The FF that opens the stream takes offset 0, which a table cell uses to say it has no
    // entries. The first group therefore begins at offset 1, the offset given for cell 2 below:
    // row a, column b.
    Bytes stream{0xFF};
    // E3 is the key tail c with bit 7 set to end it; 01 counts one code, B0 A1. The cell implies
    // the letters ab, which the stream leaves out. With the whole key an entry takes 3 + 3 = 6
    // bytes, so 11000 of them need 66000, over the 65520 limit, while the stream is only 44003
    // bytes and stays under its 64000.
    for (int i = 0; i < 11000; i++)
        for (std::uint8_t b : {0xE3, 0x01, 0xB0, 0xA1})
            stream.push_back(b);
    // Two end bytes are needed: the first ends the cell's group, the second the stream.
    stream.push_back(0xFF);
    stream.push_back(0xFF);
    return two_letter_file("format_options = 1\n", {{2, 1}}, 11000, stream);
}

// Each file here reads as a sound dictionary, yet no source makes the compiler write it.
TEST_F(SourceWriterTest, WhatNoSourceCanExpress) {
    auto changed = [](Bytes f, std::size_t at, std::uint8_t v) {
        f[at] = v;
        return f;
    };
    const Bytes one = compiled("ENTRY_BEGIN:\nb = \xB0\xA1\na = \xC0\xC1\n");
    Bytes name_space = one;
    std::memcpy(&name_space[64], "AB CD   ", 8);
    Bytes name_zero = one;
    std::memcpy(&name_zero[64], "AB\0\0\0\0\0\0", 8);
    Bytes swapped = one; // index slots in the wrong order
    std::swap(swapped[80], swapped[82]);
    const Unsayable cases[] = {
        {"notice", changed(one, 12, 'x'), "the file header's notice is not this compiler's"},
        {"eof", changed(one, 40, 0x1B), "the file header's eof field is 001B"},
        {"file spare", changed(one, 46, 1), "the file header's spare field is 0001"},
        {"bit_flag2", changed(one, 62, 1), "bit_flag2 is 01; the compiler always writes 00"},
        {"header spare", changed(one, 75, 1), "the dictionary header's spare bytes are not all 00"},
        {"flag 04", changed(one, 61, 0x04), "flag bits 04 are set"},
        {"flag 08", changed(one, 61, 0x08), "flag bits 08 are set"},
        {"blank in the name", name_space, "the dictionary name \"AB CD   \" holds a byte 20"},
        {"zero in the name", name_zero, "the dictionary name \"AB\\x00\\x00"},
        {"blank access character", changed(one, 59, ' '), "the access character is 20"},
        {"line end as access character", changed(one, 59, '\n'), "the access character is 0A"},
        {"index order", swapped,
         "the index is not in entry order: slot 0 holds the entry at "
         "data offset 0, where the compiler puts the one at 4"},
        {"blank in a key", plain_file("", {0}, hex("61 20 E2 01 B0 A1")),
         "the key of the entry \"a b\" at data offset 0 holds a byte 20"},
        {"tab in an eight-bit key", plain_file("format_options = 8\n", {0}, hex("09 FF 01 B0 A1")),
         "holds a byte 09"},
        {"zero in a key", plain_file("", {0}, hex("80 01 B0 A1")),
         "the key of the entry \"\\x00\" at data offset 0 holds a byte 00"},
        {"slash first", plain_file("", {0}, hex("2F E1 01 B0 A1")),
         "the key of the entry \"/a\" at data offset 0 begins with a slash"},
        {"reference past another line",
         plain_file("", {0, 4, 8}, hex("E1 01 B0 A1 E2 01 C0 C1 E3 FA 01 00")),
         "the entry \"c\" at data offset 8 shares the value at data offset 1, which is not the "
         "value of the entry line before it"},
        {"last choice of a shared value",
         plain_file("last_choice = 1\n", {0, 5}, hex("E1 00 01 B0 A1 E2 01 FA 02 00")),
         "the entry \"b\" at data offset 5 has the last choice 2, the entry whose value it "
         "shares 1"},
        {"keys too long for a key field",
         plain_file("", {0, 13, 26, 39},
                    hex("61 61 61 61 61 61 61 61 61 E1 01 B0 A1 "
                        "62 62 62 62 62 62 62 62 62 E2 FA 0A 00 "
                        "63 63 63 63 63 63 63 63 63 E3 FA 0A 00 "
                        "64 64 64 64 64 64 64 64 64 E4 FA 0A 00")),
         "the keys that share the value of the entry \"aaaaaaaaaa\" at data offset 0 take 43 "
         "bytes as a key field, more than its 39"},
        {"plain value the compiler compresses",
         plain_file("format_options = 4\n", {0}, hex("E1 03 B0 A1 B0 A2 B0 A3")),
         "the compiler would store the value of the entry \"a\" at data offset 0 compressed, as "
         "format 04 asks"},
        {"compressed value in a format without compression",
         plain_file("", {0}, hex("E1 F9 82 B0 A1 FF")),
         "the entry \"a\" at data offset 0 has a compressed value, which format 00 never stores"},
        {"compressed value grouped otherwise",
         plain_file("format_options = 4\n", {0}, hex("E1 F9 01 B0 A1 01 B0 A2 FF")),
         "the compressed value of the entry \"a\" at data offset 0 groups its codes otherwise"},
        {"run group the encoder never makes",
         plain_file("format_options = 4\n", {0}, hex("E1 F9 81 B0 A1 01 B0 A3 FF")),
         "groups its codes otherwise"},
        {"compressed value of one code",
         plain_file("format_options = 4\n", {0}, hex("E1 F9 01 B0 A1 FF")),
         "the compiler's estimate would store the value of the entry \"a\" at data offset 0 in "
         "the plain form"},
        {"plain value of no codes", plain_file("", {0}, hex("E1 00")),
         "the entry \"a\" at data offset 0 has a value without codes"},
        {"LB_List value of no codes", plain_file("", {0}, hex("E1 FB 00")),
         "has a value without codes"},
        {"zero inside a seven-bit value", plain_file("format_options = 2\n", {0}, hex("E1 00 B0")),
         "the seven-bit value of the entry \"a\" at data offset 0 holds a byte 00 before its end"},
        {"blank in a value", plain_file("", {0}, hex("E1 01 20 41")),
         "the value of the entry \"a\" at data offset 0 holds a byte 20"},
        {"value longer than a line",
         plain_file("format_options = 4\n", {0},
                    hex("E1 F9 FE B0 01 FE B0 01 FE B0 01 FE B0 01 FE B0 01 FF")),
         "more than a source line holds"},
        {"line longer than a line",
         plain_file("format_options = 2\n", {0},
                    hex("E1 " +
                        [] {
                            std::string s;
                            for (int i = 0; i < 1019; i++)
                                s += "30 ";
                            return s;
                        }() +
                        "B0")),
         "the line of the entry \"a\" at data offset 0 would take 1024 characters, more than the "
         "1023 of a source line"},
        {"blank in a replacement text", table_file("", hex("61 01 00 20 00 00")),
         "the text of the record at table offset 0 holds a byte 20"},
        // A Ctrl-Z ends the source wherever it stands: no field can carry one.
        {"Ctrl-Z in a key", plain_file("", {0}, hex("1A E2 01 B0 A1")),
         "the key of the entry \"\\x1Ab\" at data offset 0 holds a byte 1A"},
        {"Ctrl-Z in a value", plain_file("", {0}, hex("E1 01 B0 1A")),
         "the value of the entry \"a\" at data offset 0 holds a byte 1A"},
        {"Ctrl-Z in a replacement text", table_file("", hex("61 01 00 1A 00 00")),
         "the text of the record at table offset 0 holds a byte 1A"},
        {"Ctrl-Z as access character", changed(one, 59, 0x1A), "the access character is 1A"},
        {"stream out of entry order",
         two_letter_file("format_options = 1\n", {{2, 1}}, 2,
                         hex("FF E3 01 C0 C1 80 01 C0 C1 FF FF")),
         "the stream is not in entry order: the entry \"ab\" at stream offset 5 comes after "
         "\"abc\""},
        {"plain value the compiler compresses, two-letter",
         two_letter_file("format_options = 5\n", {{2, 1}}, 1,
                         hex("FF 80 03 B0 A1 B0 A2 B0 A3 FF FF")),
         "the compiler would store the value of the entry \"ab\" at stream offset 1 "
         "compressed"},
        {"eight-bit keys in the two-letter layout",
         two_letter_file("format_options = 9\n", {{2, 1}}, 1, hex("FF 80 01 C0 C1 FF FF")),
         "format 09 asks for eight-bit keys, which the two-letter layout cannot carry, and the "
         "stream holds 1 entries"},
        {"more than the store holds", wide_stream(),
         "one line per entry, the entries take 66000 bytes of the compiler's store, more than "
         "its 65520"},
    };
    for (const Unsayable& c : cases) {
        SCOPED_TRACE(c.what);
        lexdump::SourceResult s = source_of(c.file);
        EXPECT_FALSE(s.ok) << s.text;
        EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error;
        EXPECT_EQ(s.error.find('\n'), std::string::npos);
        EXPECT_EQ(s.text, "");
    }
}

// The round trip's compile reads a source as lexforge does: a Ctrl-Z ends it, and nothing
// after it counts.
TEST_F(SourceWriterTest, TheRoundTripEndsTheSourceAtCtrlZ) {
    const Bytes file = compiled("ENTRY_BEGIN:\nab = \xB0\xA1\n");
    const std::string source = round_trip(file);
    EXPECT_EQ(lexdump::check_round_trip(source + "\x1A", file), "");
    EXPECT_EQ(lexdump::check_round_trip(source + "\x1A"
                                                 "cd = \xB0\xA2\n",
                                        file),
              "");
    EXPECT_NE(lexdump::check_round_trip(source + "cd = \xB0\xA2\n\x1A", file), "");
}

// Lines of 1023 characters are read as one line; the writer goes up to them.
TEST_F(SourceWriterTest, LongestLine) {
    // "ab = " takes 5 characters, and 5 + 1018 = 1023. The seven-bit form is used because it has
    // no count byte; a plain value stops at F7, or 247 codes, which is 494 bytes.
    std::string value(1018, '\xB0');
    Bytes file = compiled("format_options = 2\nENTRY_BEGIN:\nab = " + value + "\n");
    std::string source = round_trip(file);
    // The line ends on both sides make sure the value stands whole on a single line.
    EXPECT_NE(source.find("\nab = " + value + "\n"), std::string::npos);
}

TEST_F(SourceWriterTest, TheEncodersTrialRunsPrintNothing) {
    Bytes file = compiled("format_options = 4\nENTRY_BEGIN:\na = \xB0\xA1\nl * \xB0\xA1\n");
    // Standard error goes to a file while the writer tries the LB_List value.
    std::fflush(stderr);
    std::FILE* said = std::tmpfile();
    ASSERT_NE(said, nullptr);
    // Keeps a second descriptor for the real standard error, the only way back to it once
    // descriptor 2 points at the temporary file.
    const int saved = dup(2);
    ASSERT_EQ(dup2(fileno(said), 2), 2);
    lexdump::SourceResult s = source_of(file);
    // Flushed before descriptor 2 is put back, or text still in the buffer would go to the real
    // standard error and escape the check. The assertions on the result wait until after that, so
    // that their messages are seen.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    ASSERT_TRUE(s.ok) << s.error;
    // Descriptor 2 was a duplicate of the temporary file's and shared its file position, so a
    // single byte written through it would have moved the position from 0.
    EXPECT_EQ(std::ftell(said), 0) << "the LB_List line was tried in silence";
    std::fclose(said);
}

} // namespace
} // namespace dumptest
