// dict/report/tests/: the tests of the statistics report and the listings.
// The listings: keys and values of every form printed back as text.
#include "dict/report/listing.h"
#include "dict/store/order.h"
#include "dict/tests/fixture.h"

namespace lextest {
namespace {

class ListingTest : public DictTest {
  protected:
    std::string listing(const std::string& source) {
        EXPECT_EQ(read_source(source), lex::kCompile);
        lex::sort_entries(compiler);
        lex::print_entries(compiler);
        return out.text();
    }
};

TEST_F(ListingTest, EveryValueForm) {
    struct Case {
        const char* header;
        const char* lines;
        const char* listing;
    };
    const Case cases[] = {
        {"", "b = \xB0\xA1\xC0\xC1\na = \xC4\xE3\n", "a\t = \xC4\xE3\nb\t = \xB0\xA1\xC0\xC1\n"},
        // compressed: a run and a literal group come back as the codes
        {"format_options = 4\n", "ab = \xB0\xA1\xB0\xA2\xB0\xA3\xC4\xE3\n",
         "ab\t = \xB0\xA1\xB0\xA2\xB0\xA3\xC4\xE3\n"},
        // seven-bit: bit 7 restored on every byte
        {"format_options = 2\n", "ab|cd = \xB0\xA1\xC0\xC1\n",
         "ab\t = \xB0\xA1\xC0\xC1\ncd\t = \xB0\xA1\xC0\xC1\n"},
        // reference records and LB_List values print no value
        {"", "ab|cd = \xB0\xA1\nx * \xB0\xA1\xC0\xC1\n", "ab\t = \xB0\xA1\ncd\t = \nx\t = \n"},
        // last-choice bytes follow the value, counted from 1
        {"last_choice = 1\n", "b = \xB0\xA1 3\na = \xC0\xC1\n",
         "a\t = \xC0\xC1\t[1]\nb\t = \xB0\xA1\t[3]\n"},
        // eight-bit keys print through their end mark (0xFF as 0x7F), high bytes too
        {"format_options = 8\n", "ab = \xB0\xA1\nz\xB0k = \xC0\xC1\n",
         "ab\x7F\t = \xB0\xA1\nz\x30k\x7F\t = \xC0\xC1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        SetUp();
        EXPECT_EQ(listing(std::string(c.header) + "ENTRY_BEGIN:\n" + c.lines), c.listing);
    }
}

TEST_F(ListingTest, StaysInsideTheData) {
    // A value whose count runs past the end of the data, a compressed value without its
    // end byte and a run group cut short: each prints what is there and stops.
    const std::pair<const char*, const char*> cases[] = {
        {"05 B0 A1", "\xB0\xA1"},
        {"F9 01 B0 A1", "\xB0\xA1"},
        {"F9 82 B0", ""},
        {"", ""},
    };
    for (auto [data, printed] : cases) {
        SetUp();
        Bytes d = hex(data);
        std::uint16_t end = lex::print_rval(compiler, d, 0);
        EXPECT_LE(end, d.size());
        EXPECT_EQ(out.text(), printed);
    }
    SetUp();
    Bytes key = hex("61 62"); // no end mark
    EXPECT_EQ(lex::print_lval(compiler, key, 0), 2);
    EXPECT_EQ(out.text(), "ab");
}

TEST_F(ListingTest, ReturnsTheOffsetAfterTheValue) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"02 B0 A1 C0 C1 EE", 5},
        {"F9 82 B0 A1 01 C4 E3 FF EE", 8},
        {"FA 02 00 EE", 1},
        {"FB 01 B0 A1 EE", 1},
    };
    for (auto [data, end] : cases) {
        SetUp();
        EXPECT_EQ(lex::print_rval(compiler, hex(data), 0), end) << data;
    }
}

} // namespace
} // namespace lextest
