// The glibc step in this process, in the situations iconv(3) alone does not reach: a step that
// is not the last and a next step that takes only part of its output or refuses a byte of it;
// input taken into the state (the mbrtowc family's way); output through `outbufstart`; the
// next step's function pointer, mangled as glibc mangles that of a loaded module.
#include "iconv/gconv_step.h"
#include "iconv/next_step.h"
#include "iconv/tests/feed.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The next step: copies its input, but takes at most `most` bytes a call and `budget` bytes in
// all, and stops before the byte `refused` (an invalid input of its own) if it meets it.
struct copier {
    std::size_t most = 1000;
    std::size_t budget = static_cast<std::size_t>(-1);
    int refused = -1;
    std::string seen;
};
copier* next_copier = nullptr;

int copy_step(__gconv_step*, __gconv_step_data* data, const unsigned char** inbuf,
              const unsigned char* inbufend, unsigned char**, std::size_t*, int do_flush, int) {
    if (do_flush != 0)
        return __GCONV_OK;
    const unsigned char* in = *inbuf;
    std::size_t n = 0;
    while (in != inbufend && n < next_copier->most &&
           next_copier->seen.size() < next_copier->budget) {
        if (*in == next_copier->refused) {
            *inbuf = in;
            return __GCONV_ILLEGAL_INPUT;
        }
        next_copier->seen += static_cast<char>(*in++);
        ++n;
    }
    data->__outbuf += n;
    *inbuf = in;
    return in == inbufend ? __GCONV_EMPTY_INPUT : __GCONV_FULL_OUTPUT;
}

struct chain {
    __gconv_step steps[2]{};
    __gconv_step_data data[2]{};
    std::vector<unsigned char> middle;
    unsigned char last[64]{};

    explicit chain(const iconvmod::conversion& conv, std::size_t middle_bytes = 64)
        : middle(middle_bytes) {
        EXPECT_EQ(iconvtest::init_step_of(steps[0], conv), __GCONV_OK);
        steps[1].__fct = copy_step;
        data[0].__outbuf = middle.data();
        data[0].__outbufend = middle.data() + middle.size();
        data[0].__statep = &data[0].__state;
        data[1].__flags = __GCONV_IS_LAST;
        data[1].__outbuf = last;
        data[1].__outbufend = last + sizeof last;
        data[1].__statep = &data[1].__state;
    }
    int run(const std::string& in, std::size_t& taken) {
        auto from = reinterpret_cast<const unsigned char*>(in.data());
        const unsigned char* at = from;
        std::size_t irreversible = 0;
        int status = iconvmod::run_step(&steps[0], &data[0], &at, from + in.size(), nullptr,
                                        &irreversible, 0, 0);
        taken = static_cast<std::size_t>(at - from);
        return status;
    }
};

TEST(Step, ANextStepThatTakesPartLeavesTheInputAtTheMatchingUnit) {
    copier c;
    next_copier = &c;
    chain ch(iconvmod::hz_to_euc_cn);
    // Three characters after an escape: the next step takes two of them (four bytes).
    c.most = 4;
    std::size_t taken = 0;
    EXPECT_EQ(ch.run("~{0!0!0!~}a", taken), __GCONV_FULL_OUTPUT);
    EXPECT_EQ(taken, 6u) << "after ~{ and two pairs";
    EXPECT_EQ(c.seen, "\xB0\xA1\xB0\xA1");
    c.most = 1000;
    EXPECT_EQ(ch.run("0!~}a", taken), __GCONV_EMPTY_INPUT) << "the state is still in the run";
    EXPECT_EQ(c.seen, "\xB0\xA1\xB0\xA1\xB0\xA1"
                      "a");
}

TEST(Step, ANextStepThatStopsInALaterSliceLeavesTheInputAtTheMatchingUnit) {
    // glibc's buffer between the steps is larger than the slices the step hands on at a time;
    // the next step takes two slices and part of the third.
    copier c;
    next_copier = &c;
    chain ch(iconvmod::hz_to_euc_cn, 32768);
    c.most = 100000;
    c.budget = 9000;
    std::string pairs;
    for (int i = 0; i < 6000; ++i)
        pairs += "0!";
    std::size_t taken = 0;
    EXPECT_EQ(ch.run("~{" + pairs + "~}a", taken), __GCONV_FULL_OUTPUT);
    EXPECT_EQ(taken, 2u + 9000) << "after ~{ and 4500 pairs";
    EXPECT_EQ(c.seen.size(), 9000u);
    c.budget = static_cast<std::size_t>(-1);
    EXPECT_EQ(ch.run(pairs.substr(9000) + "~}a", taken), __GCONV_EMPTY_INPUT);
    std::string want;
    for (int i = 0; i < 6000; ++i)
        want += "\xB0\xA1";
    EXPECT_TRUE(c.seen == want + "a");
}

TEST(Step, ANextStepsInvalidInputIsReportedAtTheByteItCameFrom) {
    copier c;
    next_copier = &c;
    chain ch(iconvmod::hz_to_euc_cn);
    c.refused = 'x';
    std::size_t taken = 0;
    EXPECT_EQ(ch.run("ab~{0!~}x~{0!~}", taken), __GCONV_ILLEGAL_INPUT);
    EXPECT_EQ(taken, 8u);
    EXPECT_EQ(c.seen, "ab\xB0\xA1");
}

TEST(Step, ARefusedPointerFailsTheCallInsteadOfJumping) {
    copier c;
    next_copier = &c;
    chain ch(iconvmod::hz_to_euc_cn);
    static int not_a_module;
    // A step loaded from a shared object whose stored function unmangles to no gconv.
    ch.steps[1].__shlib_handle = reinterpret_cast<__gconv_loaded_object*>(&not_a_module);
    std::size_t taken = 0;
    EXPECT_EQ(ch.run("abc", taken), __GCONV_INTERNAL_ERROR);
    EXPECT_EQ(c.seen, "");
}

TEST(Step, UnmangleUndoesTheX8664Mangling) {
    // glibc's mangling on x86-64: xor with the guard, then rotate left by 17 bits.
    const unsigned long guard = 0x5DEECE66D1234567ul;
    auto value = reinterpret_cast<unsigned long>(&copy_step) ^ guard;
    value = value << 17 | value >> 47;
    EXPECT_EQ(iconvmod::unmangle(reinterpret_cast<__gconv_fct>(value), guard), &copy_step);
}

TEST(Step, IncompleteInputTakenIntoTheStateGoesOnWithTheNextCall) {
    __gconv_step step{};
    ASSERT_EQ(iconvtest::init_step_of(step, iconvmod::hz_to_euc_cn), __GCONV_OK);
    __gconv_step_data data{};
    unsigned char out[16];
    data.__flags = __GCONV_IS_LAST;
    data.__statep = &data.__state;
    std::string got;
    std::size_t irreversible = 0;
    for (char byte : std::string("~{0!~}~~")) {
        data.__outbuf = out;
        data.__outbufend = out + sizeof out;
        auto in = reinterpret_cast<const unsigned char*>(&byte);
        const unsigned char* at = in;
        int status = iconvmod::run_step(&step, &data, &at, in + 1, nullptr, &irreversible, 0, 1);
        EXPECT_EQ(at, in + 1) << "every byte is taken";
        EXPECT_TRUE(status == __GCONV_EMPTY_INPUT || status == __GCONV_INCOMPLETE_INPUT);
        got.append(reinterpret_cast<char*>(out), reinterpret_cast<char*>(data.__outbuf));
    }
    EXPECT_EQ(got, "\xB0\xA1~");
}

TEST(Step, OutputThroughOutbufstart) {
    __gconv_step step{};
    ASSERT_EQ(iconvtest::init_step_of(step, iconvmod::euc_cn_to_hz), __GCONV_OK);
    __gconv_step_data data{};
    unsigned char out[16];
    data.__outbufend = out + sizeof out;
    data.__statep = &data.__state;
    const std::string in = "\xB0\xA1";
    auto from = reinterpret_cast<const unsigned char*>(in.data());
    unsigned char* at = out;
    std::size_t irreversible = 0;
    EXPECT_EQ(iconvmod::run_step(&step, &data, &from, from + 2, &at, &irreversible, 0, 0),
              __GCONV_EMPTY_INPUT);
    EXPECT_EQ(iconvmod::run_step(&step, &data, nullptr, nullptr, &at, &irreversible, 1, 0),
              __GCONV_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), reinterpret_cast<char*>(at)), "~{0!~}");
}

} // namespace
