// The conversion routines on worked byte examples, in both directions, and the storing rule of
// their output area.
#include "convert/routines.h"
#include "convert/tests/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using converttest::convert_chunk;
using converttest::hex;
using converttest::run_chunk;
using converttest::show;

struct example {
    const char* what;
    const char* from; // hexadecimal
    const char* to;
};

// The expected bytes pass through hex() and show() too, so both sides are spelled alike and a
// mismatch prints as hexadecimal.
void expect_examples(converttest::chunk_routine routine, std::span<const example> examples) {
    for (const example& e : examples) {
        std::string got = convert_chunk(routine, hex(e.from));
        EXPECT_EQ(show(got), show(hex(e.to))) << e.what;
    }
}

// Big5 and its folded form; each folds one way and unfolds back.
constexpr example big5_pairs[] = {
    {"plane 1, plane 2, line end", "A4 40 A4 A1 C9 40 0A",
     "7E 3E 26 22 26 61 7E 3C 21 21 7E 7D 0A"},
    {"first of plane 1", "A1 40", "7E 3E 21 21 7E 7D"},
    {"first of plane 2", "C9 40", "7E 3C 21 21 7E 7D"},
    {"last of plane 1", "C8 FE", "7E 3E 63 6C 7E 7D"},
    {"last of plane 2", "FE FE", "7E 3C 7B 32 7E 7D"},
    {"back from plane 2 to plane 1", "C9 40 A4 40", "7E 3C 21 21 7E 3E 26 22 7E 7D"},
    {"tildes", "41 7E 42 A4 40 7E 0A", "41 7E 7E 42 7E 3E 26 22 7E 7D 7E 7E 0A"},
    {"bytes that begin no pair", "A4 41 80 A4 0A", "7E 3E 26 23 7E 7D 80 A4 0A"},
    {"a lone lead byte", "A4", "A4"},
    {"lead and trail bounds", "A0 40 FF 40 A4 3F A4 7F A4 A0 A4 FF",
     "A0 40 FF 40 A4 3F A4 7F A4 A0 A4 FF"},
    {"a run up to the chunk's end", "41 A4 40", "41 7E 3E 26 22 7E 7D"},
};

// A row can be worked out by hand. A4 40 has the number (A4 - A1) * 157 + 0 = 471 in plane 1; 471
// = 5 * 94 + 1, and hexadecimal 21 added to 5 and to 1 gives 26 22. Plane 2 counts from C9, so C9
// 40 is number 0 and gives 21 21.
TEST(FoldBig5, WorkedExamples) {
    expect_examples(convert::fold_big5, big5_pairs);
}

// Reads the same table from right to left, which expect_examples cannot do. Rows whose bytes are
// merely copied count too: a lone A4 has to pass through unfolding unchanged.
TEST(UnfoldBig5, GivesBackWhatWasFolded) {
    for (const example& e : big5_pairs)
        EXPECT_EQ(show(convert_chunk(convert::unfold_big5, hex(e.to))), show(hex(e.from)))
            << e.what;
}

constexpr example big5_unfold_only[] = {
    {"a tilde before other bytes stays", "7E 78 7E 7D 61 7E 0A", "7E 78 7E 7D 61 7E 0A"},
    {"a tilde at the chunk's end stays", "61 7E", "61 7E"},
    {"the own plane's escape is a pair", "7E 3E 26 61 7E 3E 26 61 7E 7D", "A4 A1 D8 EA A4 A1"},
    {"a doubled tilde in a run is a pair", "7E 3E 7E 7E 7E 7D", "D9 6B"},
    {"a run reaching the line end", "7E 3E 26 61 0A", "A4 A1 94 A6"},
    {"an odd byte at the end of a run", "7E 3E 26", "A3 DD"},
    {"a run left open", "7E 3C 21 21", "C9 40"},
    {"escapes without pairs", "7E 3E 7E 3C 7E 7D 41", "41"},
};

// A missing second byte counts as 00. For 26 alone the number is 5 * 94 - 33 = 437 = 2 * 157 +
// 123, which gives A3 DD. For a line feed it is -23 * 94 - 33 = -2195; division that rounds
// towards zero leaves -13 and -154, and adding these to A1 and 40 gives 94 A6 modulo 256.
TEST(UnfoldBig5, WorkedExamples) {
    expect_examples(convert::unfold_big5, big5_unfold_only);
}

// Both bytes of a pair lie in A1 to FE and lose their top bit, so B0 A1 becomes 30 21. After a
// byte that begins no pair, the search goes on at the very next byte: in A0 A1 A1 FF the A0 is
// copied, then A1 A1 is folded.
constexpr example gb_pairs[] = {
    {"a run and a line end", "B0 A1 B0 A2 0A", "7E 7B 30 21 30 22 7E 7D 0A"},
    {"tildes", "41 7E 42 B0 A1 7E 0A", "41 7E 7E 42 7E 7B 30 21 7E 7D 7E 7E 0A"},
    {"bytes that begin no pair", "B0 A1 A3 40 80 B0 0A", "7E 7B 30 21 7E 7D A3 40 80 B0 0A"},
    {"a second byte that becomes a tilde", "F7 FE", "7E 7B 77 7E 7E 7D"},
    {"FE FB in a run", "FE FB", "7E 7B 7E 7B 7E 7D"},
    // In a run FE FD would be "~}", the end of the run: its bytes are copied instead.
    {"FE FD alone", "FE FD", "FE FD"},
    {"FE FD inside a run", "B0 A1 FE FD B0 A1", "7E 7B 30 21 7E 7D FE FD 7E 7B 30 21 7E 7D"},
    {"FE FD before a pair", "FE FD A1 A1", "FE FD 7E 7B 21 21 7E 7D"},
    {"a lone byte", "B0", "B0"},
    {"range bounds", "A0 A1 A1 FF FE A1", "A0 7E 7B 21 21 7E 7D FF 7E 7B 7E 21 7E 7D"},
};

TEST(FoldGb, WorkedExamples) {
    expect_examples(convert::fold_gb, gb_pairs);
}

TEST(UnfoldHz, GivesBackWhatWasFolded) {
    for (const example& e : gb_pairs)
        EXPECT_EQ(show(convert_chunk(convert::unfold_hz, hex(e.to))), show(hex(e.from))) << e.what;
}

constexpr example hz_unfold_only[] = {
    {"a tilde before a line end stays", "61 7E 0A 62", "61 7E 0A 62"},
    {"an end of run outside a run stays", "7E 7D", "7E 7D"},
    {"~} read in a run ends it", "7E 7B 7E 7D 7E 7D", "7E 7D"},
    {"a run reaching the line end", "7E 7B 30 21 0A", "B0 A1 8A 80"},
    {"~~ and ~{ in a run are pairs", "7E 7B 7E 7E 7E 7B 7E 7D", "FE FE FE FB"},
    {"a run left open", "7E 7B 30 21", "B0 A1"},
    {"other escapes are two bytes", "7E 3E 7E 3C", "7E 3E 7E 3C"},
};

TEST(UnfoldHz, WorkedExamples) {
    expect_examples(convert::unfold_hz, hz_unfold_only);
}

// The storing rule: an area of `size` bytes keeps the first size - 1 bytes produced and a NUL,
// and the result counts the rest; nothing outside the area is touched.
struct store_case {
    const char* what;
    converttest::chunk_routine routine;
    // Passed on without a length, so a 00 byte in here would look like the end of the chunk.
    const char* chunk;
};

constexpr store_case store_cases[] = {
    {"fold_big5", convert::fold_big5, "41 7E A4 40 C9 40 7E 0A"},
    {"unfold_big5", convert::unfold_big5, "41 7E 7E 7E 3E 26 22 7E 3C 21 21 7E 7D 0A"},
    {"fold_gb", convert::fold_gb, "41 7E B0 A1 B0 A2 7E 0A"},
    {"unfold_hz", convert::unfold_hz, "41 7E 7E 7E 7B 30 21 30 22 7E 7D 0A"},
};

TEST(StoringRule, KeepsThePrefixThatFitsAndCountsTheRest) {
    for (const store_case& c : store_cases) {
        std::string chunk = hex(c.chunk);
        std::string full = convert_chunk(c.routine, chunk);
        // The sizes run from negative through zero and the exact fit, full.size() + 1, to one byte
        // to spare. The longest result here has 16 bytes, so the largest size, 18, stays inside
        // the 64 bytes between the guards.
        for (int size = -2; size <= static_cast<int>(full.size()) + 2; ++size) {
            constexpr std::size_t guard = 16;
            std::vector<char> memory(guard + 64 + guard, '\x55');
            char* area = memory.data() + guard;
            int dropped = c.routine(chunk.c_str(), area, static_cast<std::int16_t>(size));
            // Of the 14 bytes fold_gb produces here, size 4 keeps 3 and drops 11. Size 1 keeps
            // none but still has room for the NUL; size 0 and below lack even that, and all 14
            // count as dropped.
            std::size_t kept =
                size > 0 ? std::min(full.size(), static_cast<std::size_t>(size - 1)) : 0;
            SCOPED_TRACE(std::string(c.what) + " size " + std::to_string(size));
            EXPECT_EQ(dropped, static_cast<int>(full.size() - kept));
            if (size > 0) {
                EXPECT_EQ(std::string(area, kept), full.substr(0, kept));
                EXPECT_EQ(area[kept], '\0');
            }
            std::size_t touched = size > 0 ? static_cast<std::size_t>(size) : 0;
            for (std::size_t k = 0; k < guard; ++k)
                EXPECT_EQ(memory[k], '\x55');
            for (std::size_t k = guard + touched; k < memory.size(); ++k)
                ASSERT_EQ(memory[k], '\x55') << "byte " << k - guard << " past the area";
        }
    }
}

TEST(StoringRule, StopsForGoodInsideAnEscapeOrAPair) {
    // "~>" and the first byte of the pair fit; the second byte and "~}" are counted.
    converttest::chunk_result big5 = run_chunk(convert::fold_big5, hex("A4 40"), 4);
    EXPECT_EQ(show(big5.stored), "7E 3E 26");
    EXPECT_EQ(big5.dropped, 3);
    converttest::chunk_result gb = run_chunk(convert::fold_gb, hex("B0 A1"), 4);
    EXPECT_EQ(show(gb.stored), "7E 7B 30");
    EXPECT_EQ(gb.dropped, 3);
    // Once full, a later short item is not stored either.
    converttest::chunk_result cut = run_chunk(convert::fold_gb, hex("B0 A1 41"), 2);
    // The whole result would be 7E 7B 30 21 7E 7D 41: one byte is stored and six are counted, the
    // plain 41 among them.
    EXPECT_EQ(show(cut.stored), "7E");
    EXPECT_EQ(cut.dropped, 6);
}

TEST(StoringRule, DropCountStopsAtTheLargest16BitValue) {
    std::string tildes(40000, '~');
    std::vector<char> area(8);
    // Doubled, the tildes make 80000 bytes, of which 7 fit; the remaining 79993 exceed 32767, so
    // the count has to stop there rather than wrap.
    EXPECT_EQ(convert::fold_gb(tildes.c_str(), area.data(), 8), INT16_MAX);
}

// The unfold programs' streams: a line feed ends a chunk, a NUL a piece, wherever they fall in a
// run; cut into slices of every size, a stream gives the same bytes.
struct stream_case {
    const char* what;
    const char* from;
    const char* to;
};

// A line feed and a NUL differ inside a pair. The line feed is used up as a byte of the pair, 30
// 0A giving B0 8A; the NUL lends the pair a zero byte, 30 00 giving B0 80, and is then written
// itself as well. After either, 21 is plain.
constexpr stream_case hz_streams[] = {
    {"a run that a line feed ends", "7E 7B 30 21 0A 30 21", "B0 A1 8A 80 30 21"},
    {"a line feed second in a pair", "7E 7B 30 0A 21", "B0 8A 21"},
    {"a NUL where a pair begins", "7E 7B 30 21 00 30 21", "B0 A1 00 30 21"},
    {"a NUL second in a pair", "7E 7B 30 00 21", "B0 80 00 21"},
    {"a NUL ending the stream in a run", "7E 7B 00", "00"},
    {"a tilde before a NUL", "7E 00 7B 30 21", "7E 00 7B 30 21"},
    {"a tilde ending the stream", "61 7E", "61 7E"},
    {"an odd byte ending the stream", "7E 7B 30", "B0 80"},
};

constexpr stream_case big5_streams[] = {
    {"a run that a line feed ends", "7E 3E 26 61 0A 26 61", "A4 A1 94 A6 26 61"},
    {"a NUL second in a pair", "7E 3E 26 00 61", "A3 DD 00 61"},
    {"a NUL where a pair begins", "7E 3C 21 21 00 21 21", "C9 40 00 21 21"},
    {"a NUL ending the stream in a run", "7E 3E 00", "00"},
    {"a plane change split by a slice", "7E 3E 26 61 7E 3C 21 21 7E 7D", "A4 A1 C9 40"},
};

void expect_streams(void (*stream)(convert::unfold_state&, std::span<const std::uint8_t>,
                                   convert::area&),
                    void (*end)(convert::unfold_state&, convert::area&),
                    std::span<const stream_case> cases) {
    for (const stream_case& c : cases) {
        std::string from = hex(c.from);
        // With slices of one byte, an escape or a pair is split between calls, so the state has to
        // carry the half already read.
        for (std::size_t slice = 1; slice <= from.size(); ++slice) {
            std::vector<std::uint8_t> out(from.size() + 8);
            convert::area a{out.data(), out.size()};
            convert::unfold_state state;
            for (std::size_t at = 0; at < from.size(); at += slice)
                stream(state,
                       converttest::as_bytes(from).subspan(at, std::min(slice, from.size() - at)),
                       a);
            // That a final tilde or half pair has no successor is known only at this call: 61 7E
            // keeps its tilde, and 7E 7B 30 gives B0 80.
            end(state, a);
            // The length comes from a.stored, which adds up over the calls, because the output can
            // hold NULs.
            EXPECT_EQ(show({reinterpret_cast<const char*>(out.data()), a.stored}), show(hex(c.to)))
                << c.what << ", slices of " << slice;
        }
    }
}

TEST(UnfoldStream, ChunkEndsInRuns) {
    expect_streams(convert::unfold_hz_stream, convert::unfold_hz_end, hz_streams);
    expect_streams(convert::unfold_big5_stream, convert::unfold_big5_end, big5_streams);
}

} // namespace
