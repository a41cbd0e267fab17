// dict/values/tests/: the tests of the value encoding.
// Value encoding: the worked examples, the form limits and the faults that refuse a value.
#include "dict/tests/fixture.h"
#include "dict/values/encode.h"

#include <cstring>

namespace lextest {
namespace {

class EncodeTest : public DictTest {
  protected:
    // Encodes the value bytes `value` with `op` under `options`; returns the stored bytes.
    Bytes encode(const Bytes& value, std::uint16_t options, const char* op = "=") {
        std::memset(compiler.v, 0, sizeof compiler.v);
        if (!value.empty())
            std::memcpy(compiler.v, value.data(), value.size());
        std::strcpy(compiler.u, op);
        compiler.options = options;
        lex::process_rvalue(compiler);
        return Bytes(compiler.w, compiler.w + compiler.wlen);
    }
};

struct Example {
    const char* value;
    std::uint16_t options;
    const char* op;
    int rh, rl, rc;
    const char* stored;
};

TEST_F(EncodeTest, WorkedExamples) {
    const Example examples[] = {
        {"B0 A1 B0 A2 B0 A3 C4 E3", 4, "=", 8, 0, 5, "F9 83 B0 A1 01 C4 E3 FF"},
        {"B0 A1 C0 C1 C0 C2 C0 C3", 4, "=", 8, 0, 8, "F9 01 B0 A1 83 C0 C1 FF"},
        {"B0 A1 C0 C1 C0 C2 C0 C3", 0, "=", 8, 0, 8, "04 B0 A1 C0 C1 C0 C2 C0 C3"},
        {"B0 A1 C0 C1 C0 C2 C0 C3", 4, "*", 8, 0, 8, "FB 04 B0 A1 C0 C1 C0 C2 C0 C3"},
        {"B0 A1 C0 C1 C0 C2 C0 C3", 2, "=", 8, 0, 8, "30 21 40 41 40 42 40 C3"},
        {"B0 A1 B1 A2 C4 E3 D6 D0", 4, "=", 8, 0, 8, "F9 04 B0 A1 B1 A2 C4 E3 D6 D0 FF"},
        {"B0 A1 B0 A2", 4, "=", 4, 0, 5, "02 B0 A1 B0 A2"},
        {"B0 A1 B0 A2 41", 4, "=", 4, 1, 5, "F9 82 B0 A1 FF"},
        // Edge cases: one code never compresses; equal codes are no run; two runs back to
        // back; the LB_List form wins over the seven-bit form, the seven-bit form over the
        // compressed one; a second byte FF has no successor.
        {"B0 A1", 4, "=", 2, 0, 5, "01 B0 A1"},
        {"B0 A1 41", 4, "=", 2, 1, 5, "01 B0 A1"},
        {"B0 A1 B0 A1 B0 A1 B0 A1", 4, "=", 8, 0, 5, "F9 04 B0 A1 B0 A1 B0 A1 B0 A1 FF"},
        {"B0 A1 B0 A2 B0 A5 B0 A6", 4, "=", 8, 0, 5, "F9 82 B0 A1 82 B0 A5 FF"},
        {"B0 A1 C0 C1", 2, "*", 4, 0, 5, "FB 02 B0 A1 C0 C1"},
        {"B0 A1 B0 A2 B0 A3", 6, "=", 6, 0, 5, "30 21 30 22 30 A3"},
        {"B0 FE B0 FF B1", 4, "=", 5, 0, 5, "F9 82 B0 FE FF"},
        // An odd byte is kept in the seven-bit form only.
        {"C1", 0, "=", 1, 0, 2, ""},
        {"C1", 2, "=", 1, 0, 2, "C1"},
        {"41", 2, "=", 0, 1, 2, "C1"},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(std::string(e.value) + " options " + std::to_string(e.options) + " " + e.op);
        EXPECT_EQ(encode(hex(e.value), e.options, e.op), hex(e.stored));
        EXPECT_EQ(compiler.rh, e.rh);
        EXPECT_EQ(compiler.rl, e.rl);
        EXPECT_EQ(compiler.rc, e.rc);
        EXPECT_EQ(compiler.w[compiler.wlen], 0) << "the value is followed by 0x00";
        EXPECT_EQ(compiler.rval_fault, lex::RvalFault::none);
    }
}

TEST_F(EncodeTest, EmptyValueStoresNothingInEveryFormButTheList) {
    for (std::uint16_t options : {0, 2, 4, 6}) {
        EXPECT_EQ(encode({}, options), Bytes{});
        EXPECT_EQ(compiler.w[0], 0);
        EXPECT_EQ(compiler.rc, 2);
        EXPECT_EQ(compiler.rval_fault, lex::RvalFault::none);
    }
    // A list without a complete code would be the lone byte FB: refused as empty.
    EXPECT_EQ(encode(hex("B0"), 0, "*"), hex("FB"));
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::empty_list);
    EXPECT_EQ(err.text(), "LB_List encountered.\n");
}

TEST_F(EncodeTest, LiteralGroupsHoldAtMost125Codes) {
    Bytes v;
    for (int i = 0; i < 130; i++) {
        v.push_back(0xB0);
        v.push_back(static_cast<std::uint8_t>(0xA1 + 2 * (i % 40))); // never consecutive
    }
    Bytes w = encode(v, 4);
    EXPECT_EQ(compiler.rc, 5);
    ASSERT_EQ(w.size(), 1 + 1 + 250 + 1 + 10 + 1u);
    EXPECT_EQ(w[0], 0xF9);
    EXPECT_EQ(w[1], 125);
    EXPECT_EQ(Bytes(w.begin() + 2, w.begin() + 252), Bytes(v.begin(), v.begin() + 250));
    EXPECT_EQ(w[252], 5);
    EXPECT_EQ(w.back(), 0xFF);
}

TEST_F(EncodeTest, RunsLongerThan126CodesSplit) {
    // Second bytes from 01 on (a value field holds no 0x00): up to 255 consecutive codes.
    auto run = [](int n) {
        Bytes v;
        for (int l = 1; l <= n; l++) {
            v.push_back(0x81);
            v.push_back(static_cast<std::uint8_t>(l));
        }
        return v;
    };
    EXPECT_EQ(encode(run(255), 4), hex("F9 FE 81 01 FE 81 7F 83 81 FD FF"));
    // 127 consecutive codes: a full run and one literal code; 128: a full run and a run
    // of two.
    EXPECT_EQ(encode(run(127), 4), hex("F9 FE 81 01 01 81 7F FF"));
    EXPECT_EQ(encode(run(128), 4), hex("F9 FE 81 01 82 81 7F FF"));
}

TEST_F(EncodeTest, LongestValueFitsItsCompressedForm) {
    // 511 codes, no two neighbours consecutive, the first byte changing every second code
    // (many estimate groups, still fewer than the bytes), and an odd byte.
    Bytes v;
    for (int i = 0; i < 511; i++) {
        v.push_back(static_cast<std::uint8_t>(0xB0 + (i / 2) % 16));
        v.push_back(static_cast<std::uint8_t>(0xA1 + 3 * (i % 2)));
    }
    v.push_back(0x41);
    ASSERT_EQ(v.size(), 1023u);
    Bytes w = encode(v, 4);
    EXPECT_GE(compiler.rl + compiler.rh, compiler.rc);
    EXPECT_EQ(w.size(), lex::kMaxEncoded);
    EXPECT_EQ(w.size(), 1029u) << "longer than the value field itself";
    EXPECT_EQ(w[0], 0xF9);
    EXPECT_EQ(w.back(), 0xFF);
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::none);
}

TEST_F(EncodeTest, ValuesTheirFormCannotCountAreRefused) {
    auto codes = [](int n) {
        Bytes v;
        for (int i = 0; i < n; i++) {
            v.push_back(static_cast<std::uint8_t>(0xB0 + i % 2));
            v.push_back(0xA1);
        }
        return v;
    };
    EXPECT_EQ(encode(codes(247), 0).size(), 1 + 2 * 247u);
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::none);
    encode(codes(248), 0);
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::too_long);
    EXPECT_EQ(encode(codes(255), 0, "*").size(), 2 + 2 * 255u);
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::none);
    encode(codes(256), 0, "*");
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::too_long);
    // The compressed form counts in groups, so it holds any length.
    encode(codes(300), 4);
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::none);
    EXPECT_EQ(compiler.w[0], 0xF9);
}

TEST_F(EncodeTest, SevenBitFormRefusesAByte80BeforeTheLast) {
    encode(hex("B0 80 C1"), 2);
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::byte_80);
    // As the last byte it carries the end mark and survives: 80 -> 80.
    EXPECT_EQ(encode(hex("B0 80"), 2), hex("30 80"));
    EXPECT_EQ(compiler.rval_fault, lex::RvalFault::none);
}

} // namespace
} // namespace lextest
