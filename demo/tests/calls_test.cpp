// The wrappers and string writers as the service on INT 2Fh receives their calls, and the
// demo's series of calls against a recording service and against KIROS itself.
#include "demo/kiros_calls.h"

#include "kiros/render.h"
#include "kiros/resident.h"
#include "kiros/services.h"
#include "kiros/session_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

#include "dos/interrupts.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A service on INT 2Fh that records every call and answers the installation check with
// `answer` (or not at all when it is E6A7h, as with nothing resident).
struct Recorder {
    dos::Machine m;
    std::vector<dos::Regs> calls;
    // Read at each call, so a test may change it between calls; as it stands, the installation
    // check succeeds.
    std::uint16_t answer = kiros_signature;

    // The handler holds `this`, so a Recorder has to stay where it was built: a copy's machine
    // would still record into the first one.
    Recorder() {
        dos::set_vector(m, 0x2F, dos::register_handler(m, [this](dos::Machine&, dos::Regs& r) {
                            // Stored before AX is answered, so `calls` shows the registers as the
                            // caller sent them.
                            calls.push_back(r);
                            // With the answer E6A7h, AX is left as the caller loaded it, which is
                            // what a caller sees when no service answers. Subfunctions other than
                            // 0 get no answer either.
                            if (r.bx == 0 && answer != 0xE6A7)
                                r.ax = answer;
                        }));
    }
};

// Plain ints, so a byte such as 85h compares as 133 and not as a negative char.
struct Single {
    int row, col, attr, ch;
    bool operator==(const Single&) const = default;
};

// The subfunction 5 calls recorded, decoded from CH, CL, DH, DL.
std::vector<Single> singles(const std::vector<dos::Regs>& calls) {
    std::vector<Single> out;
    // Calls of other subfunctions are passed over here, so a test that must rule them out also
    // checks the size of `calls`.
    for (const dos::Regs& r : calls)
        if (r.bx == 5)
            out.push_back({r.ch(), r.cl(), r.dh(), r.dl()});
    return out;
}

TEST(Wrappers, SignatureIsKirosOwnAndNotTheMultiplexNumber) {
    EXPECT_EQ(kiros_signature, kiros::installation_signature);
    // An unanswered check leaves E6A7h in AX; were that the signature too, an empty machine would
    // pass for one with KIROS.
    EXPECT_NE(kiros_signature, 0xE6A7);
}

TEST(Wrappers, InstallationCheckSendsTheSignatureAndComparesAx) {
    Recorder rec;
    EXPECT_EQ(kiros_installed(rec.m), 1);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].ax, 0xE6A7);
    EXPECT_EQ(rec.calls[0].bx, 0);
    EXPECT_EQ(rec.calls[0].dx, kiros_signature);
    // An unanswered call, zero, the signature with its two bytes swapped, and all ones.
    for (std::uint16_t answer : {0xE6A7, 0x0000, 0x524B, 0xFFFF}) {
        rec.answer = answer;
        EXPECT_EQ(kiros_installed(rec.m), 0) << std::hex << answer;
    }
    dos::Machine bare; // nothing on INT 2Fh at all
    EXPECT_EQ(kiros_installed(bare), 0);
}

TEST(Wrappers, QueryAndArgumentlessCallsSetOnlyBx) {
    Recorder rec;
    // Takes the place of Recorder's own handler, which would leave AX alone for subfunction 1;
    // here the query has a value of its own to bring back.
    dos::set_vector(rec.m, 0x2F, dos::register_handler(rec.m, [&](dos::Machine&, dos::Regs& r) {
                        rec.calls.push_back(r);
                        r.ax = 0x0123;
                    }));
    EXPECT_EQ(kiros_query(rec.m), 0x0123);
    kiros_call(3, rec.m);
    kiros_chinese_on(rec.m);
    kiros_chinese_off(rec.m);
    kiros_clear(rec.m);
    kiros_reset(rec.m);
    std::vector<std::uint16_t> bx;
    for (const dos::Regs& r : rec.calls) {
        bx.push_back(r.bx);
        EXPECT_EQ(r.ax, 0xE6A7);
        EXPECT_EQ(r.cx, 0);
        EXPECT_EQ(r.dx, 0);
    }
    EXPECT_EQ(bx, (std::vector<std::uint16_t>{1, 3, 2, 3, 6, 7}));
}

TEST(Wrappers, PutDoublePacksASevenBitCode) {
    Recorder rec;
    kiros_put_double(5, 32, 0x4E, 0xB2, 0xE2, rec.m);    // GB2312 bytes
    kiros_put_double(5, 32, 0x4E, 0x32, 0x62, rec.m);    // the same in seven-bit form
    // As a 16-bit argument -0x4E is FFB2h: its low byte is B2h, and without bit 7 that is 32h. The
    // sign's high byte must not reach the registers.
    kiros_put_double(24, 79, 0x4E, -0x4E, -0x1E, rec.m); // B2h E2h as signed chars
    ASSERT_EQ(rec.calls.size(), 3u);
    for (const dos::Regs& r : rec.calls) {
        EXPECT_EQ(r.ax, 0xE6A7);
        EXPECT_EQ(r.bx, 4);
        EXPECT_EQ(r.dh(), 0x32);
        EXPECT_EQ(r.dl(), 0x62);
        EXPECT_EQ(r.si, 0x004E);
    }
    // Row in CH and column in CL: 5 and 32 give 0520h, 24 and 79 give 184Fh.
    EXPECT_EQ(rec.calls[0].cx, 0x0520);
    EXPECT_EQ(rec.calls[2].cx, 0x184F);
}

TEST(Wrappers, PutSingleKeepsAllEightBits) {
    Recorder rec;
    kiros_put_single(5, 50, 0x4E, 0xBA, rec.m);
    // Where char is signed this arrives as FFC8h; were the upper byte kept, it would spoil the
    // attribute, which shares DX with the character.
    kiros_put_single(6, 31, 0x4E, static_cast<char>(0xC8), rec.m); // a signed char
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].ax, 0xE6A7);
    EXPECT_EQ(rec.calls[0].bx, 5);
    EXPECT_EQ(rec.calls[0].cx, 0x0532);
    EXPECT_EQ(rec.calls[0].dx, 0x4EBA);
    EXPECT_EQ(rec.calls[1].cx, 0x061F);
    EXPECT_EQ(rec.calls[1].dx, 0x4EC8);
}

TEST(StringWriters, SingleStringIsOneCallPerByte) {
    Recorder rec;
    put_single_string(4, 31, 0x4E, "\xC9\xCD\xBB", rec.m);
    EXPECT_EQ(singles(rec.calls),
              (std::vector<Single>{{4, 31, 0x4E, 0xC9}, {4, 32, 0x4E, 0xCD}, {4, 33, 0x4E, 0xBB}}));
    rec.calls.clear();
    put_single_string(0, 0, 0x07, "", rec.m);
    EXPECT_TRUE(rec.calls.empty());
}

TEST(StringWriters, DoubleStringWritesOnlyWholePairs) {
    const struct {
        const char* s;
        std::vector<std::uint16_t> codes;
    } cases[] = {
        {":C:CQ", {0x3A43, 0x3A43}}, // odd length: the last byte is dropped
        {":C", {0x3A43}},
        {":", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Recorder rec;
        put_double_string(5, 32, 0x4E, c.s, rec.m);
        std::vector<std::uint16_t> codes;
        // A double-byte character takes two cells, so the second pair goes to column 34, CX 0522h.
        for (std::size_t i = 0; i < rec.calls.size(); ++i) {
            EXPECT_EQ(rec.calls[i].bx, 4);
            EXPECT_EQ(rec.calls[i].cx, 0x0520 + 2 * i) << c.s;
            codes.push_back(rec.calls[i].dx);
        }
        EXPECT_EQ(codes, c.codes) << c.s;
    }
}

TEST(StringWriters, MixedStringTellsDoubleFromSingle) {
    Recorder rec;
    // The escape ends at 85h because x is no hex digit. The byte after it has bit 7 clear, so 85h
    // makes no pair and takes one cell.
    put_mixed_string(9, 21, 0x4E, "hello\x85x", rec.m); // a lone high byte
    EXPECT_EQ(singles(rec.calls), (std::vector<Single>{{9, 21, 0x4E, 'h'},
                                                       {9, 22, 0x4E, 'e'},
                                                       {9, 23, 0x4E, 'l'},
                                                       {9, 24, 0x4E, 'l'},
                                                       {9, 25, 0x4E, 'o'},
                                                       {9, 26, 0x4E, 0x85},
                                                       {9, 27, 0x4E, 'x'}}));
    // singles() would hide a stray double-byte call, so the total is checked as well.
    EXPECT_EQ(rec.calls.size(), 7u);

    rec.calls.clear();
    // The a takes column 0, the pair B2h E2h columns 1 and 2, and the lone CAh column 3.
    put_mixed_string(0, 0, 0x07, "a\xB2\xE2\xCA", rec.m); // ends in a lone high byte
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0].bx, 5);
    EXPECT_EQ(rec.calls[1].bx, 4);
    EXPECT_EQ(rec.calls[1].cx, 0x0001);
    EXPECT_EQ(rec.calls[1].dx, 0x3262);
    EXPECT_EQ(rec.calls[2].bx, 5);
    EXPECT_EQ(rec.calls[2].cx, 0x0003);
    EXPECT_EQ(rec.calls[2].dl(), 0xCA);
}

TEST(Demo, WithoutKirosSaysSoAndCallsNothingElse) {
    for (std::uint16_t answer : {0xE6A7, 0x1234}) {
        Recorder rec;
        rec.answer = answer;
        testing::internal::CaptureStdout();
        int status = screendemo_main(rec.m);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "KIROS is not loaded.\n");
        EXPECT_EQ(status, 1);
        // The failed check is the last call: the demo must not draw through a service that is not
        // KIROS.
        ASSERT_EQ(rec.calls.size(), 1u);
        EXPECT_EQ(rec.calls[0].bx, 0);
    }
}

TEST(Demo, MakesItsFixedSeriesOfCalls) {
    Recorder rec;
    testing::internal::CaptureStdout();
    EXPECT_EQ(screendemo_main(rec.m), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::vector<std::uint16_t> bx;
    for (const dos::Regs& r : rec.calls)
        bx.push_back(r.bx);
    // The check, then Chinese on, before the first character is written.
    std::vector<std::uint16_t> expected{0, 2};
    // The box takes 42 single characters, two edges of 20 cells and two side bars: 20 come before
    // the nine double-byte characters of its text and 22 after them.
    expected.insert(expected.end(), 20, 5);
    expected.insert(expected.end(), 9, 4);
    expected.insert(expected.end(), 22, 5);
    // The mixed line: hello, three double-byte characters, then the eleven bytes of "how are you",
    // spaces included.
    expected.insert(expected.end(), 5, 5);
    expected.insert(expected.end(), 3, 4);
    expected.insert(expected.end(), 11, 5);
    EXPECT_EQ(bx, expected);
    EXPECT_EQ(rec.calls[1].cx, 0); // subfunction 2 gets no arguments
    EXPECT_EQ(rec.calls[1].dx, 0);
}

// The demo against KIROS on a machine of the test's own, with a session the test holds.
TEST(Demo, DrawsTheFramedLineAndTheMixedLineThroughKiros) {
    testsupport::TempDir tmp;
    std::string dir = tmp.file("sessions"), error;
    ASSERT_TRUE(kiros::prepare_folder(dir, error)) << error;
    std::optional<kiros::SessionFile> holder = kiros::create_session(dir, error);
    ASSERT_TRUE(holder) << error;
    dos::Machine m;
    // KIROS is given the path of the session that `holder` has open, so what the demo draws can be
    // read back through `holder` below.
    ASSERT_TRUE(kiros::install_kiros(m, holder->path()));
    EXPECT_EQ(screendemo_main(m), 0);

    std::optional<kiros::State> state = kiros::read_session(*holder);
    ASSERT_TRUE(state);
    const std::vector<std::string> lines =
        testsupport::lines_of(kiros::render(*state, kiros::RenderMode::plain));
    ASSERT_EQ(lines.size(), 25u);
    std::string edge;
    // Appended in a loop because the character is several bytes long in UTF-8, and std::string's
    // count constructor repeats a single char.
    for (int i = 0; i < 18; ++i)
        edge += "═";
    EXPECT_EQ(lines[4], std::string(31, ' ') + "╔" + edge + "╗");
    EXPECT_EQ(lines[5], std::string(31, ' ') + "║好好学习，天天向上║");
    EXPECT_EQ(lines[6], std::string(31, ' ') + "╚" + edge + "╝");
    EXPECT_EQ(lines[9], std::string(21, ' ') + "hello测试用how are you");
    // Untouched rows come out as empty strings, not as eighty blanks.
    for (int row : {0, 1, 2, 3, 7, 8, 10, 24})
        EXPECT_EQ(lines[static_cast<std::size_t>(row)], "") << row;
    // The framed text starts at column 32 with two cells to a character, so its ninth and last
    // begins at 32 + 2 * 8 = 48; the closing bar follows at column 50.
    const kiros::Cell& c = kiros::cell_at(state->screen, 5, 48);
    EXPECT_EQ(c.attr, 0x4E);
    EXPECT_EQ(c.half, kiros::Half::lead);
}

} // namespace
