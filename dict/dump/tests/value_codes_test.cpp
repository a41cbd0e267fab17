// The codes of each entry's value, whatever form the file stores it in: the value fields of
// the source come back.
#include "dict/dump/tests/dump_fixture.h"
#include "dict/dump/value_codes.h"

namespace dumptest {
namespace {

TEST(ValueCodes, EveryFormGivesTheSourcesValue) {
    const std::string run = "\xB0\xA1\xB0\xA2\xB0\xA3\xC4\xE3";
    struct Case {
        const char* what;
        std::string source;
        std::vector<std::pair<std::string, std::string>> entries; // key, codes, in body order
    };
    const Case cases[] = {
        {"compressed, shared, LB_List and plain values",
         "format_options = 4\nENTRY_BEGIN:\nab|cd = " + run +
             "\nl * \xB0\xA1\xC0\xC1\nq = \xB0\xA1\n",
         {{"ab", run}, {"cd", run}, {"l", "\xB0\xA1\xC0\xC1"}, {"q", "\xB0\xA1"}}},
        {"seven-bit values",
         "format_options = 2\nENTRY_BEGIN:\nab|cd = " + run + "\n",
         {{"ab", run}, {"cd", run}}},
        {"a two-letter stream, last choices before the values",
         "format_options = 1\nlast_choice = 1\nENTRY_BEGIN:\nab|abc = \xC0\xC1 2\n",
         {{"ab", "\xC0\xC1"}, {"abc", "\xC0\xC1"}}},
        {"a direct-translation table",
         "direct_transl = 1\nENTRY_BEGIN:\na = xyz\nb =\n",
         {{"a", "xyz"}, {"b", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lexdump::ReadResult r = read(compiled(c.source));
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.dict.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); i++) {
            EXPECT_EQ(r.dict.entries[i].key, c.entries[i].first);
            EXPECT_EQ(lexdump::value_codes(r.dict, r.dict.entries[i]), c.entries[i].second);
        }
    }
}

TEST(ValueCodes, ALongRunStopsPastTheLimit) {
    // One run group of 126 codes, five times: 1260 bytes of codes from 17 in the file.
    Bytes file = plain_file("format_options = 4\n", {0},
                            hex("E1 F9 FE B0 01 FE B0 01 FE B0 01 FE B0 01 FE B0 01 FF"));
    lexdump::ReadResult r = read(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(lexdump::value_codes(r.dict, r.dict.entries[0]).size(), 1260u);
    EXPECT_EQ(lexdump::value_codes(r.dict, r.dict.entries[0], 300).size(), 504u);
}

} // namespace
} // namespace dumptest
