// dict/store/tests/: the tests of the entry store and the entry order.
// The entry order: seven-bit and eight-bit keys, prefixes, equal keys by offset.
#include "dict/store/order.h"
#include "dict/tests/fixture.h"
#include "dict/values/encode.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace lextest {
namespace {

// Checks the entry order by two routes. Some tests store keys with `add_entry` and read them back
// from the sorted index; others write key bytes straight into `BUF`, put their offsets in `EP` and
// set `EPI` by hand, which is enough because the sort reads just those and `options`. `options`
// has to be set before keys are stored or sorted, as it selects the key form. Where one test runs
// several cases it calls `SetUp` between them, so that records of one case do not turn up in the
// index of the next.
class OrderTest : public DictTest {
  protected:
    // Stores each key with a one-code value, sorts, and returns the keys in index order.
    std::vector<std::string> sorted(const std::vector<std::string>& keys) {
        for (const std::string& k : keys) {
            // `add_entry` refuses an empty value, so each key gets one; the order looks at keys
            // and offsets alone.
            std::strcpy(compiler.v, "\xB0\xA1");
            std::strcpy(compiler.u, "=");
            lex::process_rvalue(compiler);
            EXPECT_EQ(lex::add_entry(compiler, k.c_str(), compiler.w), 1) << k;
        }
        lex::sort_entries(compiler);
        std::vector<std::string> keys_in_order;
        for (std::uint16_t off : index()) {
            std::string key;
            const std::uint8_t* p = compiler.BUF.data() + off;
            if (compiler.options & lex::kEightBitKeys)
                for (; *p != 0xFF; p++)
                    key += static_cast<char>(*p);
            else
                for (bool last = false; !last; p++) {
                    // The last byte holds both a character and the mark, so it is added before the
                    // loop stops: 61 E2 reads back as ab.
                    last = *p & 0x80;
                    key += static_cast<char>(*p & 0x7F);
                }
            keys_in_order.push_back(key);
        }
        return keys_in_order;
    }
};

TEST_F(OrderTest, SevenBitKeys) {
    using V = std::vector<std::string>;
    // B (42) comes before the small letters (61 and up). The lone a is stored as E1 and goes to
    // pile 194, while ab and abc start with 61 and go to pile 195.
    EXPECT_EQ(sorted({"b", "abc", "a", "ab", "B"}), (V{"B", "a", "ab", "abc", "b"}));
    SetUp();
    EXPECT_EQ(sorted({"z", "a9", "aZ", "a", "0", "ab", "aa"}),
              (V{"0", "a", "a9", "aZ", "aa", "ab", "z"}));
}

TEST_F(OrderTest, EightBitKeys) {
    using V = std::vector<std::string>;
    compiler.options = lex::kEightBitKeys;
    // Bytes count as unsigned, so B0 follows z (7A). The end mark FF must rank below every key
    // byte, or ab would come after ab 01.
    EXPECT_EQ(sorted({"a\xB0", "az", "ab\x01", "ab", "a", "ab\xC0"}),
              (V{"a", "ab", "ab\x01", "ab\xC0", "az", "a\xB0"}));
}

TEST_F(OrderTest, EqualKeysKeepSourceOrder) {
    // Three lines with the key ab among others: their records sort by offset.
    std::vector<std::string> keys = {"ab", "c", "ab", "a", "ab"};
    EXPECT_EQ(sorted(keys), (std::vector<std::string>{"a", "ab", "ab", "ab", "c"}));
    // The key strings cannot tell the three ab records apart, but their offsets can: the records
    // start at 0, 5, 9, 14 and 18, so the index should be 14, 0, 9, 18, 5.
    std::vector<std::uint16_t> ix = index();
    EXPECT_LT(ix[1], ix[2]);
    EXPECT_LT(ix[2], ix[3]);
}

TEST_F(OrderTest, EqualKeysFarApartCompareAsUnsignedOffsets) {
    // Offsets above 32767 would sort first if taken as signed 16-bit numbers.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {{10, 40000}, {30000, 33000}};
    for (auto [low, high] : cases) {
        SetUp();
        for (std::uint16_t off : {high, low}) {
            compiler.BUF[off] = 'a';
            compiler.BUF[off + 1] = 'b' | 0x80;
        }
        compiler.EP[0] = high;
        compiler.EP[1] = low;
        compiler.EPI = 2;
        lex::sort_entries(compiler);
        EXPECT_EQ(index(), (std::vector<std::uint16_t>{low, high}));
        EXPECT_LT(lex::cmp_entry(compiler, &compiler.EP[0], &compiler.EP[1]), 0);
        EXPECT_GT(lex::cmp_entry(compiler, &compiler.EP[1], &compiler.EP[0]), 0);
        // The keys alone are equal; the sign above comes from the offsets.
        EXPECT_EQ(lex::cmp_entry_key1(compiler, &compiler.EP[0], &compiler.EP[1]), 0);
    }
}

// Keys that end at their first byte (one letter; an empty eight-bit key) are all alike:
// whatever order the index is in, they come out by offset.
TEST_F(OrderTest, EqualShortKeysGoByOffsetWhateverTheIndexOrder) {
    // E1 falls in pile 194 and FF in pile 0, both piles that `sort_slots` orders by offset without
    // comparing keys.
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {{0, 'a' | 0x80},
                                                            {lex::kEightBitKeys, 0xFF}};
    for (auto [options, key] : cases) {
        SetUp();
        compiler.options = options;
        for (std::uint16_t off : {900, 50, 40000, 7})
            compiler.BUF[off] = key;
        std::uint16_t slots[] = {900, 50, 40000, 7};
        std::copy(std::begin(slots), std::end(slots), compiler.EP.begin());
        compiler.EPI = 4;
        lex::sort_entries(compiler);
        EXPECT_EQ(index(), (std::vector<std::uint16_t>{7, 50, 900, 40000}));
    }
}

// The index comes out as a plain sort with cmp_entry gives it, for random keys of both
// forms and an index in any order.
TEST_F(OrderTest, SortIsTheOrderOfCmpEntry) {
    std::mt19937 rng(7);
    for (std::uint16_t options : {std::uint16_t{0}, lex::kEightBitKeys}) {
        for (int round = 0; round < 20; round++) {
            SetUp();
            compiler.options = options;
            std::vector<std::uint16_t> slots;
            std::uint16_t at = 0;
            for (int i = 0; i < 300; i++) {
                slots.push_back(at);
                // With at most three characters from so small a set, 300 records must repeat keys
                // (84 different ones in the seven-bit form, 156 in the eight-bit form), so ties by
                // offset are tested too.
                const int len = static_cast<int>(rng() % 4);
                for (int k = 0; k < len; k++)
                    compiler.BUF[at++] = static_cast<std::uint8_t>(
                        options ? "ab\x01\xB0\xFE"[rng() % 5] : "aAb0"[rng() % 4]);
                // An empty seven-bit key has no byte to mark, and `at - 1` would belong to the
                // record before; a one-letter key takes its place.
                if (options)
                    compiler.BUF[at++] = 0xFF;
                else if (len == 0)
                    compiler.BUF[at++] = 'a' | 0x80;
                else
                    compiler.BUF[at - 1] |= 0x80;
            }
            // `EP` takes the shuffled slots before `slots` is sorted as the reference; the other
            // way round, the sort under test would start from a finished index.
            std::shuffle(slots.begin(), slots.end(), rng);
            std::copy(slots.begin(), slots.end(), compiler.EP.begin());
            compiler.EPI = static_cast<std::uint16_t>(slots.size());
            std::sort(slots.begin(), slots.end(), [this](std::uint16_t a, std::uint16_t b) {
                return lex::cmp_entry(compiler, &a, &b) < 0;
            });
            lex::sort_entries(compiler);
            EXPECT_EQ(index(), slots) << "options " << options << ", round " << round;
        }
    }
}

TEST_F(OrderTest, KeyComparisonsByTable) {
    struct Case {
        const char* a;
        const char* b;
        int key1; // seven-bit form
    };
    // In a against ab the raw seven-bit bytes are E1 and 61, so the result is -1 only if bit 7 is
    // masked off first.
    const Case cases[] = {
        {"a", "a", 0},   {"a", "ab", -1}, {"ab", "a", 1},   {"ab", "ac", -1},
        {"b", "abc", 1}, {"B", "a", -1},  {"a1", "aa", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        SetUp();
        compiler.options = 0;
        std::strcpy(compiler.v, "\xB0\xA1");
        lex::process_rvalue(compiler);
        // Nothing is sorted here, so `EP[0]` stays the record of `a` and `EP[1]` that of `b`.
        ASSERT_EQ(lex::add_entry(compiler, c.a, compiler.w), 1);
        ASSERT_EQ(lex::add_entry(compiler, c.b, compiler.w), 1);
        EXPECT_EQ(lex::cmp_entry_key1(compiler, &compiler.EP[0], &compiler.EP[1]), c.key1);
        SetUp();
        compiler.options = lex::kEightBitKeys;
        std::strcpy(compiler.v, "\xB0\xA1");
        lex::process_rvalue(compiler);
        ASSERT_EQ(lex::add_entry(compiler, c.a, compiler.w), 1);
        ASSERT_EQ(lex::add_entry(compiler, c.b, compiler.w), 1);
        // The same signs hold in this form: for a against ab, FF meets b and must still count as
        // the lower.
        EXPECT_EQ(lex::cmp_entry_key8(compiler, &compiler.EP[0], &compiler.EP[1]), c.key1);
    }
}

} // namespace
} // namespace lextest
