// The listing: the header settings, then the entries as the compiler's listing routines
// print them.
#include "dict/dump/dump_listing.h"
#include "dict/dump/tests/dump_fixture.h"

namespace dumptest {
namespace {

// Checks the text that print_listing writes for a dictionary against the text expected of it. Each
// test makes a file in memory, by compiling a source or by putting its bytes together, and
// listing() reads it into entries and prints them to the fixture's out stream. A second stream,
// err, takes the messages. Before a print out is emptied but err is not, so what err holds adds up
// over the calls of one test.
class ListingTest : public lextest::DictTest {
  protected:
    std::string listing(const Bytes& file) {
        lexdump::ReadResult r = read(file);
        // EXPECT rather than ASSERT, since ASSERT leaves with a bare return and this method has a
        // string to give back. A failed read is reported with its error text, and the print still
        // runs on what r.dict holds.
        EXPECT_TRUE(r.ok) << r.error;
        out.clear();
        lexdump::print_listing(r.dict, out.file(), err.file());
        return out.text();
    }
};

TEST_F(ListingTest, PlainLayout) {
    Bytes file = compiled("dictionary_name = T\ncode_type = 2\naccess_char = ;\ncue_flag = 1\n"
                          "last_choice = 1\nformat_options = 4\nENTRY_BEGIN:\n"
                          "ab|cd = \xB0\xA1\xC0\xC1 2\n"
                          "q = \xB0\xA1\xB0\xA2\xB0\xA3\xC4\xE3\n"
                          "l * \xB0\xA1\xC0\xC1\n");
    // The lines follow the index, which is sorted by key, so l comes before q although q stands
    // first in the source and in the data area. The 32 bytes are records of 8, 6, 10 and 8. The
    // number in brackets is the stored last choice plus one: the source's 2 is stored as 1 and
    // shown as [2]. Only the list entry has spaces between its codes.
    EXPECT_EQ(listing(file), "file:            plain layout, format 04, 4 entries, data area 32 "
                             "bytes\n"
                             "dictionary_name: \"T       \"\n"
                             "code_type:       2\n"
                             "access_char:     3B \";\"\n"
                             "sort_flag:       0\n"
                             "bit_flags:       12 cue_flag last_choice\n"
                             "format_options:  04\n"
                             "notice:          \"(C) 2026 Kiros Authors.\"\n"
                             "\n"
                             "ab\t = \xB0\xA1\xC0\xC1\t[2]\n"
                             "cd\t = \xB0\xA1\xC0\xC1\t(reference)\t[2]\n"
                             "l\t = \xB0\xA1 \xC0\xC1\t(list)\t[1]\n"
                             "q\t = \xB0\xA1\xB0\xA2\xB0\xA3\xC4\xE3\t[1]\n");
    EXPECT_EQ(err.text(), "");
}

TEST_F(ListingTest, EmptyDictionary) {
    // An empty source is a valid dictionary. Settings without a value print as "none" or 0, and
    // the blank line that ends the header is there even with no entry after it.
    EXPECT_EQ(listing(compiled("")), "file:            plain layout, format 00, 0 entries, data "
                                     "area 0 bytes\n"
                                     "dictionary_name: none\n"
                                     "code_type:       0\n"
                                     "access_char:     none\n"
                                     "sort_flag:       0\n"
                                     "bit_flags:       00\n"
                                     "format_options:  00\n"
                                     "notice:          \"(C) 2026 Kiros Authors.\"\n"
                                     "\n");
}

TEST_F(ListingTest, FieldsTheCompilerNeverSetsShowWhenSet) {
    Bytes file = compiled("sort_flag = 9\nENTRY_BEGIN:\na = \xB0\xA1\n");
    // The notice field starts at byte 8, so this is the space between "(C)" and "2026". A control
    // byte must come out as \x07 and not raw.
    file[8 + 5] = 0x07;    // inside the notice
    file[40] = 0x1B;       // eof
    file[46] = 0x01;       // file header spare
    // The flag byte prints in full as 0C, and then each bit without a keyword by its own value, 04
    // and 08. The last-choice bit, 10, stays clear, so the record of a is still read without a
    // choice byte and its line ends without a number in brackets.
    file[48 + 13] |= 0x0C; // flag bits no keyword sets
    file[48 + 14] = 0x05;  // bit_flag2
    file[48 + 31] = 0xEE;  // spare
    std::string l = listing(file);
    EXPECT_NE(l.find("notice:          \"(C)\\x072026 Kiros Authors.\"\n"), std::string::npos) << l;
    EXPECT_NE(l.find("bit_flags:       0C 04 08\n"), std::string::npos) << l;
    EXPECT_NE(l.find("bit_flag2:       05\n"), std::string::npos) << l;
    EXPECT_NE(l.find("header spare:    00 00 00 00 00 00 00 EE\n"), std::string::npos) << l;
    EXPECT_NE(l.find("file header eof: 001B\n"), std::string::npos) << l;
    EXPECT_NE(l.find("file spare:      0001\n"), std::string::npos) << l;
    EXPECT_NE(l.find("sort_flag:       9\n"), std::string::npos) << l;
    EXPECT_NE(l.find("\na\t = \xB0\xA1\n"), std::string::npos) << l;

    file[8] = 0x41; // no longer framed by line ends
    l = listing(file);
    EXPECT_NE(l.find("copyright field: \"A\\x0D(C)\\x072026 Kiros Authors.\\x0A\\x0D\"\n"),
              std::string::npos)
        << l;
}

TEST_F(ListingTest, TwoLetterLayout) {
    Bytes file = compiled("format_options = 1\nlast_choice = 1\nENTRY_BEGIN:\n"
                          "a = \xB0\xA1 2\nab|abc = \xC0\xC1\nz = \xB0\xA2\nzz = \xB0\xA3\n");
    // The alternatives ab and abc are two full entries here, neither marked as a reference,
    // because this layout copies a shared value into each of them.
    EXPECT_EQ(listing(file), "file:            two-letter layout, format 01, 5 entries, stream "
                             "31 bytes\n"
                             "dictionary_name: none\n"
                             "code_type:       0\n"
                             "access_char:     none\n"
                             "sort_flag:       0\n"
                             "bit_flags:       10 last_choice\n"
                             "format_options:  01\n"
                             "notice:          \"(C) 2026 Kiros Authors.\"\n"
                             "\n"
                             "a\t = \xB0\xA1\t[2]\n"
                             "ab\t = \xC0\xC1\t[1]\n"
                             "abc\t = \xC0\xC1\t[1]\n"
                             "z\t = \xB0\xA2\t[1]\n"
                             "zz\t = \xB0\xA3\t[1]\n");
    // The entries of every cell, a line per row, on the message stream.
    std::string counts;
    // Rows are first letters. Column 0 is the one-letter key and columns 1 to 26 are the second
    // letter, so ab and abc both count in row 0, column 2, and zz in row 25, column 26.
    for (int row = 0; row < 26; row++) {
        for (int column = 0; column < 27; column++) {
            int n = (row == 0 && column == 0) || (row == 25 && (column == 0 || column == 26)) ? 1
                    : row == 0 && column == 2                                                 ? 2
                                                                                              : 0;
            // Each count is written as a 0, the number and a comma, so the first row begins
            // "01,00,02,00,".
            counts.append(1, '0').append(std::to_string(n)).append(1, ',');
        }
        counts += "\n";
    }
    EXPECT_EQ(err.text(), counts);
}

// Format 09 asks for eight-bit keys, which the stream cannot carry and the compiler never
// writes with entries; the listing shows the entries as the stream lays them out.
TEST_F(ListingTest, TwoLetterLayoutWithTheEightBitKeyFlag) {
    // Cell 2 is ab, with its group at stream offset 1. After the opening FF, 80 is an empty key
    // tail, which gives ab, and E3 is the tail c with its high bit set, which gives abc. The last
    // two FF close the group and the stream.
    Bytes file = two_letter_file("format_options = 9\n", {{2, 1}}, 2,
                                 hex("FF 80 01 C0 C1 E3 01 B0 A1 FF FF"));
    std::string text = listing(file);
    EXPECT_NE(text.find("file:            two-letter layout, format 09, 2 entries, stream 11 "
                        "bytes\n"),
              std::string::npos)
        << text;
    // The two line ends in front tie ab to the blank line after the header, so no entry can be
    // printed before it.
    EXPECT_NE(text.find("\n\nab\t = \xC0\xC1\nabc\t = \xB0\xA1\n"), std::string::npos) << text;
}

TEST_F(ListingTest, DirectTranslationTable) {
    Bytes file =
        table_file("dictionary_name = DT\n", hex("61 03 00 78 79 7A 5C 01 00 71 62 00 00 00 00"));
    // The records take 6, 4 and 3 bytes and the end mark 2, which makes 15. They print in table
    // order, not sorted, and a record with an empty text still gets its line.
    EXPECT_EQ(listing(file), "file:            direct-translation table, 3 records, table 15 "
                             "bytes\n"
                             "dictionary_name: \"DT      \"\n"
                             "code_type:       0\n"
                             "access_char:     none\n"
                             "sort_flag:       0\n"
                             "bit_flags:       80 direct_transl\n"
                             "format_options:  00\n"
                             "notice:          \"(C) 2026 Kiros Authors.\"\n"
                             "\n"
                             "a\t = xyz\n"
                             "\\\t = q\n"
                             "b\t = \n");
}

} // namespace
} // namespace dumptest
