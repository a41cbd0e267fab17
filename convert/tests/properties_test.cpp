// Properties of the conversion routines: every character of the recognised ranges comes back,
// the routines agree with the plain model on random input, the streaming entries give what
// chunk by chunk conversion gives, and fold then unfold gives back any input.
#include "convert/big5_planes.h"
#include "convert/routines.h"
#include "convert/tests/bytes.h"
#include "convert/tests/random_text.h"
#include "convert/tests/reference.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using converttest::as_bytes;
using converttest::convert_chunk;
using converttest::show;

// t indexes the 157 trail bytes of a lead, which lie in two ranges: 0 to 62 give 0x40 to 0x7E, and
// 63 to 156 give 0xA1 to 0xFE. For t = 63 the sum is 0x62 + 63 = 0xA1.
std::string big5_character(int lead, int t) {
    return {static_cast<char>(lead), static_cast<char>(t < 63 ? 0x40 + t : 0x62 + t)};
}

TEST(PairRoutines, EveryBig5CharacterHasItsOwnPairAndComesBack) {
    // One set for each plane: a pair may stand for a character in both planes, and only a repeat
    // within one plane would lose a character.
    std::set<std::pair<int, int>> seen[2];
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
        bool plane2 = lead >= 0xC9;
        for (int t = 0; t < 157; ++t) {
            std::string big5 = big5_character(lead, t);
            // The trail passes through uint8_t because plain char may be signed: 0xA1 would then
            // widen to -95 instead of 161.
            std::int16_t first = lead, second = static_cast<std::uint8_t>(big5[1]);
            (plane2 ? convert::big5_to_plane2 : convert::big5_to_plane1)(first, second);
            SCOPED_TRACE(show(big5));
            ASSERT_GE(first, 0x21);
            ASSERT_LE(first, plane2 ? 0x7B : 0x63);
            ASSERT_GE(second, 0x21);
            ASSERT_LE(second, 0x7E);
            // The last row is only partly filled. Plane 1 has 40 leads, so its last index is 40 *
            // 157 - 1 = 6279 = 66 * 94 + 75, the pair 0x63 0x6C. Plane 2 has 54 leads and ends at
            // 8477 = 90 * 94 + 17, the pair 0x7B 0x32.
            if (first == (plane2 ? 0x7B : 0x63)) {
                ASSERT_LE(second, plane2 ? 0x32 : 0x6C) << "past the plane's last row";
            }
            ASSERT_TRUE(seen[plane2].insert({first, second}).second) << "pair given twice";
            (plane2 ? convert::plane2_to_big5 : convert::plane1_to_big5)(first, second);
            ASSERT_EQ(first, lead);
            ASSERT_EQ(second, static_cast<std::uint8_t>(big5[1]));
        }
    }
    // 40 leads from 0xA1 to 0xC8, and 54 from 0xC9 to 0xFE, each with 157 trails.
    EXPECT_EQ(seen[0].size(), 6280u);
    EXPECT_EQ(seen[1].size(), 8478u);
}

TEST(PairRoutines, BytesThatNoFoldWritesFollowTheSameArithmetic) {
    struct pair_case {
        void (*routine)(std::int16_t&, std::int16_t&);
        std::int16_t first, second; // in
        std::uint8_t lead, trail;   // low 8 bits out
    };
    // The first case has index (0x0A - 0x21) * 94 - 0x21 = -2195, which truncates to quotient -13
    // and remainder -154: lead 0xA1 - 13 = 0x94, trail 0x40 - 154 = -90, low byte 0xA6. Rounding
    // down would give quotient -14 and another pair. In the third, index 8835 gives lead 0xC9 + 56
    // = 0x101, so 0x01 is left.
    const pair_case cases[] = {
        {convert::plane1_to_big5, 0x0A, 0x00, 0x94, 0xA6}, // negative index: truncation
        {convert::plane1_to_big5, 0x26, 0x00, 0xA3, 0xDD},
        {convert::plane2_to_big5, 0x7E, 0x7E, 0x01, 0x6B}, // lead past 0xFF
        {convert::plane1_to_big5, 0x00, 0x00, 0x8E, 0xA8},
        {convert::plane2_to_big5, 0xFF, 0xFF, 0x4F, 0x74},
    };
    for (const pair_case& c : cases) {
        std::int16_t first = c.first, second = c.second;
        c.routine(first, second);
        EXPECT_EQ(static_cast<std::uint8_t>(first), c.lead) << c.first << " " << c.second;
        EXPECT_EQ(static_cast<std::uint8_t>(second), c.trail) << c.first << " " << c.second;
    }
}

// The pair routines divide without a division: over every pair of byte values they give what
// the division and the remainder of the form's definition give.
TEST(PairRoutines, AgreeWithDivisionForEveryPairOfBytes) {
    for (int base : {0xA1, 0xC9}) {
        for (int b = 0; b < 256; ++b) {
            for (int c = 0; c < 256; ++c) {
                // Only the high bit picks the branch, so bytes that are no Big5 trail get an index
                // too. The lowest, from b = 0 and c = 0 with base 0xC9, is -201 * 157 - 64 =
                // -31621, which still fits in sixteen bits.
                int t = (c & 0x80) == 0 ? c - 0x40 : c - 0x62;
                int index = (b - base) * 157 + t;
                std::int16_t first = static_cast<std::int16_t>(b);
                std::int16_t second = static_cast<std::int16_t>(c);
                convert::big5_to_plane(first, second, static_cast<std::int16_t>(base));
                ASSERT_EQ(first, index / 94 + 0x21) << b << " " << c;
                ASSERT_EQ(second, index % 94 + 0x21) << b << " " << c;

                index = (b - 0x21) * 94 + (c - 0x21);
                // C++ gives the remainder the sign of the index, so negative ones take the 0x40
                // branch below. With b = c = 0 and base 0xA1 the index is -3135, the quotient -19
                // and r = -152, giving 0x8E and -88.
                int r = index % 157;
                first = static_cast<std::int16_t>(b);
                second = static_cast<std::int16_t>(c);
                convert::plane_to_big5(first, second, static_cast<std::int16_t>(base));
                ASSERT_EQ(first, index / 157 + base) << b << " " << c;
                ASSERT_EQ(second, r <= 62 ? r + 0x40 : r + 0x62) << b << " " << c;
            }
        }
    }
}

// A stream through an unfold routine, fed in slices cut at the given lengths (cycled).
std::string unfold_stream(void (*stream)(convert::unfold_state&, std::span<const std::uint8_t>,
                                         convert::area&),
                          void (*end)(convert::unfold_state&, convert::area&),
                          const std::string& input, const std::vector<std::size_t>& slices) {
    std::vector<std::uint8_t> out(input.size() + 8);
    convert::area a{out.data(), out.size()};
    // One state serves all slices, so an escape or a pair cut by a slice boundary can go on in the
    // next slice. The end routine gets the same state, and must come after the last slice.
    convert::unfold_state state;
    std::span<const std::uint8_t> rest = as_bytes(input);
    for (std::size_t k = 0; !rest.empty(); ++k) {
        // The list must not be empty, as k % slices.size() would divide by zero, and needs a
        // length above zero, or rest would never shrink. With {97, 64, 1}, an input of 200 bytes
        // is cut into 97, 64, 1 and 38.
        std::size_t n = std::min(rest.size(), slices[k % slices.size()]);
        std::size_t before = a.stored;
        stream(state, rest.first(n), a);
        // The bound holds for each slice by itself. The dropped count at the end would not notice
        // one oversized store while the area as a whole still has room.
        EXPECT_LE(a.stored - before, n + 4) << "a slice wrote more than the shell makes room for";
        rest = rest.subspan(n);
    }
    end(state, a);
    EXPECT_EQ(a.dropped, 0u);
    // The length comes from the stored count, so NULs in the output are kept.
    return {reinterpret_cast<const char*>(out.data()), a.stored};
}

// The default slice of 1 MiB is longer than any input the tests here build, so without explicit
// slices the whole input goes through in one call.
std::string unfold_big5_stream(const std::string& input,
                               std::vector<std::size_t> slices = {1u << 20}) {
    return unfold_stream(convert::unfold_big5_stream, convert::unfold_big5_end, input, slices);
}
std::string unfold_hz_stream(const std::string& input,
                             std::vector<std::size_t> slices = {1u << 20}) {
    return unfold_stream(convert::unfold_hz_stream, convert::unfold_hz_end, input, slices);
}

// The area is exactly as large as fold_room says, so a dropped byte here means that fold_room
// promised too little for this text.
std::string fold_text(void (*fold)(std::span<const std::uint8_t>, convert::area&),
                      const std::string& text) {
    std::vector<std::uint8_t> out(convert::fold_room(text.size()));
    convert::area a{out.data(), out.size()};
    fold(as_bytes(text), a);
    EXPECT_EQ(a.dropped, 0u);
    return {reinterpret_cast<const char*>(out.data()), a.stored};
}

TEST(Routines, EveryBig5CharacterComesBack) {
    std::string all, runs;
    for (int lead = 0xA1; lead <= 0xFE; ++lead)
        for (int t = 0; t < 157; ++t) {
            std::string c = big5_character(lead, t);
            std::string folded = convert_chunk(convert::fold_big5, c);
            ASSERT_EQ(convert_chunk(convert::unfold_big5, folded), c) << show(c);
            all += c;
            for (int k = 0; k < 9; ++k) // long enough for eight at a time
                runs += c;
        }
    // In both texts the leads ascend, so the plane changes just once, between 0xC8 and 0xC9.
    // Comparing with the model first keeps a fold error from being hidden by an unfold that undoes
    // it.
    for (const std::string& text : {all, runs}) {
        std::string folded = fold_text(convert::fold_big5_text, text);
        ASSERT_EQ(folded, converttest::model_fold_big5(text));
        ASSERT_EQ(unfold_big5_stream(folded), text);
    }
}

TEST(Routines, EveryGbPairComesBack) {
    std::string all, runs;
    // The whole square of 94 by 94 pairs is tried, whether or not GB2312 assigns a character to
    // the pair.
    for (int b = 0xA1; b <= 0xFE; ++b)
        for (int c = 0xA1; c <= 0xFE; ++c) {
            std::string pair = {static_cast<char>(b), static_cast<char>(c)};
            std::string folded = convert_chunk(convert::fold_gb, pair);
            ASSERT_EQ(convert_chunk(convert::unfold_hz, folded), pair) << show(pair);
            all += pair;
            for (int k = 0; k < 5; ++k)
                runs += pair;
        }
    for (const std::string& text : {all, runs}) {
        std::string folded = fold_text(convert::fold_gb_text, text);
        ASSERT_EQ(folded, converttest::model_fold_gb(text));
        ASSERT_EQ(unfold_hz_stream(folded), text);
    }
}

TEST(Routines, EveryPairOfARunUnfoldsByThePairRoutine) {
    for (const char* escape : {"~>", "~<"}) {
        bool plane2 = escape[1] == '<';
        std::string run = escape, expected;
        // The first byte stops at 0x7D because 0x7E is the tilde, which would start an escape
        // where a pair is due. As a second byte the tilde is plain data, so the inner loop
        // includes it.
        for (int first = 0x21; first <= 0x7D; ++first)
            for (int second = 0x21; second <= 0x7E; ++second) {
                std::int16_t lead = first, trail = second;
                (plane2 ? convert::plane2_to_big5 : convert::plane1_to_big5)(lead, trail);
                for (int k = 0; k < 8; ++k) {
                    run += {static_cast<char>(first), static_cast<char>(second)};
                    // The pair routine can return a lead above 0xFF, of which the stream writes
                    // the low byte. Plane 2 pair 0x7D 0x7E has index 8741 = 55 * 157 + 106, so the
                    // lead is 0xC9 + 55 = 0x100 and the bytes are 0x00 0xCC.
                    expected += {static_cast<char>(lead & 0xFF), static_cast<char>(trail & 0xFF)};
                }
            }
        EXPECT_EQ(unfold_big5_stream(run), expected) << escape;
    }
}

TEST(Routines, AgreeWithTheModelOnRandomChunks) {
    struct routine_pair {
        converttest::chunk_routine routine;
        converttest::model_routine model;
    };
    const routine_pair routines[] = {
        {convert::fold_big5, converttest::model_fold_big5},
        {convert::unfold_big5, converttest::model_unfold_big5},
        {convert::fold_gb, converttest::model_fold_gb},
        {convert::unfold_hz, converttest::model_unfold_hz},
    };
    // The fixed seed makes every run of the test see the same chunks, so a failure can be
    // repeated. Each test with random input has its own seed.
    converttest::random_source rng{1};
    for (int round = 0; round < 3000; ++round) {
        converttest::text_shape shape;
        shape.length = 1 + rng.below(300);
        shape.nuls = false;
        std::string chunk = converttest::random_text(rng, shape);
        for (const routine_pair& r : routines) {
            // A chunk routine's result is a string: it ends at the first NUL it produced.
            std::string model = r.model(chunk);
            ASSERT_EQ(show(convert_chunk(r.routine, chunk)), show(model.c_str())) << show(chunk);
        }
    }
}

TEST(FoldRoom, TheLongestFoldedChunkFitsItsArea) {
    for (const char* character : {"A4 40", "B0 A1"}) {
        std::string chunk;
        // The worst case isolates each character between tildes. A character costs 6 bytes
        // (opening escape, pair, closing escape) and a tilde is doubled, so 84 * (6 + 2) + 6 = 678
        // bytes come from 254.
        for (int k = 0; k < 84; ++k)
            chunk += converttest::hex(character) + "~";
        chunk += converttest::hex(character);
        ASSERT_EQ(chunk.size(), 254u);
        converttest::chunk_routine fold =
            character[0] == 'A' ? convert::fold_big5 : convert::fold_gb;
        converttest::chunk_result fits = converttest::run_chunk(fold, chunk, 679);
        EXPECT_EQ(fits.stored.size(), 678u);
        EXPECT_EQ(fits.dropped, 0);
        // An area of 679 bytes takes the 678 without loss and one of 678 drops a byte: one byte of
        // the area is not available to the text.
        EXPECT_EQ(converttest::run_chunk(fold, chunk, 678).dropped, 1);
        EXPECT_LE(fits.stored.size(), convert::fold_room(chunk.size()));
    }
    converttest::random_source rng{2};
    for (int round = 0; round < 2000; ++round) {
        converttest::text_shape shape;
        shape.length = 1 + rng.below(254);
        // The shape's length is a minimum, so some of these texts are longer than 254 bytes. The
        // bound has to hold for them as well, since a stretch may span many chunks.
        std::string text = converttest::random_text(rng, shape);
        EXPECT_LE(fold_text(convert::fold_big5_text, text).size(), convert::fold_room(text.size()));
        EXPECT_LE(fold_text(convert::fold_gb_text, text).size(), convert::fold_room(text.size()));
    }
}

// The stretches a fold program hands its routine: runs of whole chunks, cut at random.
std::vector<std::string> fold_stretches(converttest::random_source& rng, const std::string& input) {
    std::vector<std::string> stretches;
    std::string stretch;
    std::string_view rest = input;
    while (!rest.empty()) {
        // A chunk is at most 254 bytes and ends early just after its first line feed. 300 bytes
        // without a line feed make chunks of 254 and 46.
        std::size_t length = std::min<std::size_t>(rest.size(), 254);
        std::size_t line_feed = rest.substr(0, length).find('\n');
        if (line_feed != std::string_view::npos)
            length = line_feed + 1;
        stretch += rest.substr(0, length);
        rest.remove_prefix(length);
        // A chunk that does not end in a line feed must end its stretch: folded together with the
        // next chunk, a run could continue over the boundary where chunk by chunk folding closes
        // it. After a line feed either choice must give the same bytes, so one in three is cut at
        // random.
        if (line_feed == std::string_view::npos || rng.below(3) == 0) {
            stretches.push_back(stretch);
            stretch.clear();
        }
    }
    // Something is left over when the last chunk ended in a line feed and the draw did not cut
    // there. Empty input gives no stretches at all.
    if (!stretch.empty())
        stretches.push_back(stretch);
    return stretches;
}

TEST(Streams, FoldingWholeChunksAtOnceIsFoldingThemOneByOne) {
    converttest::random_source rng{3};
    for (int round = 0; round < 400; ++round) {
        converttest::text_shape shape;
        // The length can be 0, so empty input is covered: no stretch is folded and the model has
        // to give an empty result too.
        shape.length = rng.below(2000);
        std::string input = converttest::random_text(rng, shape);
        std::string big5, gb;
        for (const std::string& stretch : fold_stretches(rng, input)) {
            big5 += fold_text(convert::fold_big5_text, stretch);
            gb += fold_text(convert::fold_gb_text, stretch);
        }
        ASSERT_EQ(big5, converttest::model_fold_program(converttest::model_fold_big5, input));
        ASSERT_EQ(gb, converttest::model_fold_program(converttest::model_fold_gb, input));
    }
}

TEST(Streams, UnfoldingInSlicesIsUnfoldingLineByLine) {
    converttest::random_source rng{4};
    for (int round = 0; round < 400; ++round) {
        converttest::text_shape shape;
        shape.length = rng.below(3000);
        shape.line_feeds = rng.below(4) != 0; // some inputs are one long line
        std::string input = converttest::random_text(rng, shape);
        std::vector<std::size_t> slices;
        // The first two slices are 1 to 3 bytes long and the other three 1 to 100. The tiny ones
        // often split an escape or a pair, while the longer ones leave whole runs inside a slice.
        for (int k = 0; k < 5; ++k)
            slices.push_back(1 + rng.below(k < 2 ? 3 : 100));
        SCOPED_TRACE(show(input));
        ASSERT_EQ(show(unfold_big5_stream(input, slices)),
                  show(converttest::model_unfold_program(converttest::model_unfold_big5, input)));
        ASSERT_EQ(show(unfold_hz_stream(input, slices)),
                  show(converttest::model_unfold_program(converttest::model_unfold_hz, input)));
    }
}

// The routines go sixteen or thirty-two bytes at a time and then byte by byte: every kind of
// byte that stops a stretch or a run, put at every offset of the first lanes, in plain text and
// inside runs of each form.
TEST(Streams, StopsAtEveryLaneOffsetAgreeWithTheModel) {
    const std::string fills[] = {"a", "\xB0\xA1", "\xA4\x40", "\xC9\x40", "~{0!", "~>&\"", "~<!!"};
    // Some entries hold a byte that means something else in another place: in A4 7E the trail of a
    // Big5 character equals the tilde, yet it must not be read as an escape. The NUL needs an
    // explicit length, as a string built from the bare literal would be empty.
    const std::string stops[] = {
        "\xFE\xFD", "\xFE\xFE", "~",  "\xB0", "\n", std::string("\0", 1), "~}",   "~~", "\xC9\x40",
        "\xA4\x7E", "\x80",     "~>", "~<",   "~{", "\x7E\x7E",           "!\xFF"};
    for (const std::string& fill : fills) {
        for (const std::string& stop : stops) {
            for (std::size_t offset = 0; offset < 72; ++offset) {
                std::string input;
                while (input.size() < offset)
                    input += fill;
                // Cutting to the exact offset can leave half a character or half an escape before
                // the stop. With the fill "~{0!" and offset 5 the input begins "~{0!~", so a stop
                // of "~}" then reads as "~~" and "}".
                input.resize(offset);
                input += stop;
                // The input ends at most 122 bytes long, below the 254 of a chunk. The fold model
                // therefore splits it at line feeds only, and folding it in one call must give the
                // same.
                while (input.size() < offset + 48)
                    input += fill;
                SCOPED_TRACE(show(input));
                using namespace converttest;
                ASSERT_EQ(show(fold_text(convert::fold_gb_text, input)),
                          show(model_fold_program(model_fold_gb, input)));
                ASSERT_EQ(show(fold_text(convert::fold_big5_text, input)),
                          show(model_fold_program(model_fold_big5, input)));
                ASSERT_EQ(show(unfold_hz_stream(input)),
                          show(model_unfold_program(model_unfold_hz, input)));
                ASSERT_EQ(show(unfold_big5_stream(input)),
                          show(model_unfold_program(model_unfold_big5, input)));
            }
        }
    }
}

// The routines' AVX2 ways look at sixty-four bytes at a time, two such windows ahead of the end:
// every kind of byte that stops a stretch or a run, put at every offset of the first three
// windows (and a second one further on), in plain text and inside runs of each parity and each
// form.
TEST(Streams, StopsAtEveryWindowOffsetAgreeWithTheModel) {
    const std::string fills[] = {"a",         "\xA4\x40", "\xC9\xA1", "~>&\"",   "~<!!",
                                 "~>&\"~<!!", "\xB0\xA1", "~{0!",     "~{0!~}~~"};
    const std::string stops[] = {
        "~",  "\xB0", "\n",       "~}",       "~~", "\xC9\x40",     "\xA4\x7E",           "\x80",
        "~>", "~<",   "~x",       "\x7E\x7E", "0~", "\xA4\xA4\xA4", std::string("\0", 1), "!\xFF",
        "~{", "\n!",  "\xFE\xFD", "\xFE\xFE"};
    using namespace converttest;
    // Compares the raw strings and formats them only on a mismatch, which spares three calls of
    // show for each of the many inputs that agree. The result lets the caller stop at the first
    // failure.
    auto agree = [](const std::string& input, const std::string& got, const std::string& model) {
        if (got != model)
            ADD_FAILURE() << show(input) << "\n gives " << show(got) << "\n model " << show(model);
        return got == model;
    };
    for (const std::string& fill : fills) {
        for (const std::string& stop : stops) {
            for (std::size_t offset = 0; offset < 160; ++offset) {
                std::string input;
                // At least 260 bytes follow the offset, so the second stop is always inside the
                // input, with plain fill behind it for the wide loops to run on.
                while (input.size() < offset + 260)
                    input += fill;
                // The stops overwrite the fill instead of being inserted, so the fill after them
                // keeps its alignment. The second is 67 = 64 + 3 bytes further on, hence in a
                // later window and at another position within it.
                input.replace(offset, stop.size(), stop);
                input.replace(offset + 67, stop.size(), stop);
                // Folded at once, as one stretch: longer than a chunk.
                const std::string unfolded = model_unfold_program(model_unfold_big5, input);
                // The model is given the whole input rather than split into chunks, because the
                // input is longer than 254 bytes and the text routine folds it as a single
                // stretch.
                ASSERT_TRUE(agree(input, fold_text(convert::fold_big5_text, input),
                                  model_fold_big5(input)));
                ASSERT_TRUE(
                    agree(input, fold_text(convert::fold_gb_text, input), model_fold_gb(input)));
                ASSERT_TRUE(agree(input, unfold_big5_stream(input), unfolded));
                // The cuts fall at 97, 161, 162, 259 and so on: one slice is a window and a half,
                // one is exactly a window, and one is a single byte, so the state has to carry a
                // run over each kind of boundary.
                ASSERT_TRUE(agree(input, unfold_big5_stream(input, {97, 64, 1}), unfolded));
                const std::string hz = model_unfold_program(model_unfold_hz, input);
                ASSERT_TRUE(agree(input, unfold_hz_stream(input), hz));
                ASSERT_TRUE(agree(input, unfold_hz_stream(input, {97, 64, 1}), hz));
                // A chunk routine's chunk holds no NUL, and its result ends at the first NUL.
                if (input.find('\0') != std::string::npos)
                    continue;
                ASSERT_TRUE(agree(input, convert_chunk(convert::unfold_hz, input),
                                  model_unfold_hz(input).c_str()));
                ASSERT_TRUE(agree(input, convert_chunk(convert::unfold_big5, input),
                                  model_unfold_big5(input).c_str()));
            }
        }
    }
}

TEST(Streams, FoldThenUnfoldGivesBackAnyInput) {
    converttest::random_source rng{5};
    for (int round = 0; round < 400; ++round) {
        converttest::text_shape shape;
        shape.length = rng.below(3000);
        shape.line_feeds = rng.below(4) != 0;
        std::string input = converttest::random_text(rng, shape);
        std::string big5, gb;
        // Both folds get the same bytes, including those that belong to the other character set or
        // to none; these have to survive the round trip as well.
        for (const std::string& stretch : fold_stretches(rng, input)) {
            big5 += fold_text(convert::fold_big5_text, stretch);
            gb += fold_text(convert::fold_gb_text, stretch);
        }
        // The slice length, 1 to 500, is drawn independently of the stretches, so the unfold sees
        // cuts that need not match where the fold stopped.
        std::vector<std::size_t> slices = {1 + rng.below(500)};
        ASSERT_EQ(show(unfold_big5_stream(big5, slices)), show(input));
        ASSERT_EQ(show(unfold_hz_stream(gb, slices)), show(input));
    }
}

} // namespace
