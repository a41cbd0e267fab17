// The DOSRT routines that need no DOS (lib/dosrt.h): string lists, date and time texts, sorting,
// decimal conversion and absolute value.
#include "lib/dosrt.h"
#include "lib/dosrt_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// The list is the bytes a, 0, b, c, 0, 0: the literal's own terminator supplies the empty string
// that ends the list. The pointers aim into the list itself, so bc is found at offset 2, and the
// slot after the last pointer becomes null.
TEST(Strbpl, PointsAtEveryStringWhenTheListFits) {
    const char list[] = "a\0bc\0";
    const char* s[3] = {"x", "x", "x"};
    EXPECT_EQ(strbpl(s, 2, list), 2);
    EXPECT_EQ(s[0], list);
    EXPECT_EQ(s[1], list + 2);
    EXPECT_STREQ(s[1], "bc");
    EXPECT_EQ(s[2], nullptr);
}

// With room for one pointer the first string is still stored and the array still ends in null;
// only the -1 tells the caller that strings were left over.
TEST(Strbpl, StopsAtMaxAndReportsTheLongerList) {
    const char list[] = "a\0bc\0";
    const char* s[2] = {"x", "x"};
    EXPECT_EQ(strbpl(s, 1, list), -1);
    EXPECT_EQ(s[0], list);
    EXPECT_EQ(s[1], nullptr);
}

// The closing null is written even for a maximum of 0, so the array must hold one slot more than
// the maximum. An empty list with maximum 0 gives 0 rather than -1, because nothing was left out.
TEST(Strbpl, EmptyListAndZeroMax) {
    const char empty[] = "";
    const char list[] = "a\0";
    const char* s[1] = {"x"};
    EXPECT_EQ(strbpl(s, 5, empty), 0);
    EXPECT_EQ(s[0], nullptr);
    s[0] = "x";
    EXPECT_EQ(strbpl(s, 0, empty), 0);
    EXPECT_EQ(s[0], nullptr);
    s[0] = "x";
    EXPECT_EQ(strbpl(s, 0, list), -1);
    EXPECT_EQ(s[0], nullptr);
}

// The year travels as a byte counted from 1980, so 1993 becomes 13. Filling the buffer with x
// makes a lost terminator show up as extra characters in the returned text, and strnlen keeps the
// scan inside the buffer.
std::string date_text(std::int16_t mode, int year, int month, int day) {
    std::uint8_t date[3] = {static_cast<std::uint8_t>(year - 1980),
                            static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
    char buf[stpdate_max_bytes];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(stpdate(buf, mode, date), buf);
    return std::string(buf, strnlen(buf, sizeof buf));
}

TEST(Stpdate, EveryModeForTheFifthOfJanuary1993) {
    struct Case {
        std::int16_t mode;
        const char* text;
    };
    const Case cases[] = {{1, "930105"},      {2, "01/05/93"},        {3, "01-05-93"},
                          {4, "JAN 5, 1993"}, {5, "January 5, 1993"}, {6, "05 JAN 93"},
                          {7, "05 JAN 1993"}};
    for (const Case& c : cases)
        EXPECT_EQ(date_text(c.mode, 1993, 1, 5), c.text) << "mode " << c.mode;
    // Mode 0 packs two decimal digits into each byte: year 93 becomes 0x93, not the binary value
    // 93.
    EXPECT_EQ(date_text(0, 1993, 1, 5), "\x93\x01\x05");
}

// The short year is the full year less 1900 and is not cut to two digits: 2000 gives 100, so mode
// 1 grows to seven characters, and 2024 gives 124. Mode 5 prints all four digits.
TEST(Stpdate, BcdBytesAndTheThreeDigitYearAfter1999) {
    EXPECT_EQ(date_text(0, 1999, 12, 31), "\x99\x12\x31");
    EXPECT_EQ(date_text(1, 2000, 2, 29), "1000229");
    EXPECT_EQ(date_text(6, 2024, 12, 1), "01 DEC 124");
    EXPECT_EQ(date_text(5, 2099, 9, 30), "September 30, 2099");
    EXPECT_EQ(date_text(5, 2099, 9, 30).size(), 18u);
}

TEST(Stpdate, UnknownModeOrMonthLeavesTheBufferUntouched) {
    const std::uint8_t date[3] = {13, 1, 5};
    const std::uint8_t bad_month[3] = {13, 13, 5};
    for (std::int16_t mode : {-1, 8, 300}) {
        char buf[stpdate_max_bytes];
        std::memset(buf, 'x', sizeof buf);
        stpdate(buf, mode, date);
        EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'x')) << mode;
    }
    char buf[stpdate_max_bytes];
    std::memset(buf, 'x', sizeof buf);
    // The sized form reports the bad month as -1, while the pointer form above leaves an unchanged
    // buffer as the sign of an unknown mode.
    EXPECT_EQ(stpdate_n(buf, 5, bad_month), -1);
    EXPECT_EQ(buf[0], 'x');
    // The numeric forms name no month and still write.
    EXPECT_EQ(stpdate_n(buf, 2, bad_month), 8);
    EXPECT_STREQ(buf, "13/05/93");
}

// The text has 18 characters and needs 19 bytes with its terminator. One byte short, the result is
// an empty string, not a cut-off date, yet the return value is still 18, so a caller can learn the
// length first, even with an empty span.
TEST(Stpdate, SizedFormWritesOnlyWhatFits) {
    const std::uint8_t date[3] = {119, 9, 30};
    char buf[19];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(stpdate_n(std::span<char>(buf, 18), 5, date), 18);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 'x');
    EXPECT_EQ(stpdate_n(std::span<char>(buf, 19), 5, date), 18);
    EXPECT_STREQ(buf, "September 30, 2099");
    EXPECT_EQ(stpdate_n(std::span<char>(), 5, date), 18);
}

// Day and year are not range-checked, so byte 255 prints as day 255 and year 1980 + 255 = 2235.
// With the longest month name that makes 19 characters, which fixes stpdate_max_bytes at 20.
TEST(Stpdate, LongestTextOfAnyByteValuesFitsTheSpecifiedForm) {
    const std::uint8_t date[3] = {255, 9, 255};
    char buf[stpdate_max_bytes];
    EXPECT_EQ(stpdate_n(buf, 5, date), static_cast<int>(stpdate_max_bytes) - 1);
    EXPECT_STREQ(buf, "September 255, 2235");
}

std::string time_text(std::int16_t mode, int h, int mi, int s, int hu) {
    std::uint8_t time[4] = {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(mi),
                            static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(hu)};
    char buf[stptime_max_bytes];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(stptime(buf, mode, time), buf);
    return std::string(buf, strnlen(buf, sizeof buf));
}

TEST(Stptime, EveryMode) {
    struct Case {
        std::int16_t mode;
        const char* text;
    };
    // Modes outside the table still produce text, unlike those of stpdate: negative ones act like
    // 5 and those above 7 act like 7.
    const Case cases[] = {{1, "230509"},   {2, "23:05:09"}, {3, "23050907"},    {4, "23:05:09.07"},
                          {5, "23:05"},    {-1, "23:05"},   {-32768, "23:05"},  {6, "11:05:09 PM"},
                          {7, "11:05 PM"}, {8, "11:05 PM"}, {32767, "11:05 PM"}};
    for (const Case& c : cases)
        EXPECT_EQ(time_text(c.mode, 23, 5, 9, 7), c.text) << "mode " << c.mode;
    EXPECT_EQ(time_text(0, 23, 5, 9, 7), "\x23\x05\x09\x07");
}

// At midnight the packed text begins with a zero byte, so strlen sees nothing; only the returned
// count of 4 gives its length. The fifth zero is the terminator.
TEST(Stptime, MidnightInBcdIsFourZeroBytes) {
    const std::uint8_t time[4] = {0, 0, 0, 0};
    char buf[stptime_max_bytes];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(stptime_n(buf, 0, time), 4);
    EXPECT_EQ(std::string(buf, 5), std::string(5, '\0'));
    EXPECT_EQ(std::strlen(buf), 0u);
}

// Hour 12 is printed as 12 % 12 = 00, so noon reads 00:00:00 PM and half past midnight reads 00:30
// AM.
TEST(Stptime, TwelveHourFormsPrintTheHourModuloTwelve) {
    EXPECT_EQ(time_text(6, 12, 0, 0, 0), "00:00:00 PM");
    EXPECT_EQ(time_text(7, 12, 30, 0, 0), "00:30 PM");
    EXPECT_EQ(time_text(7, 0, 30, 0, 0), "00:30 AM");
    EXPECT_EQ(time_text(6, 11, 59, 59, 0), "11:59:59 AM");
}

TEST(Stptime, SizedFormWritesOnlyWhatFits) {
    const std::uint8_t time[4] = {255, 255, 255, 255};
    char buf[stptime_max_bytes];
    EXPECT_EQ(stptime_n(buf, 4, time), static_cast<int>(stptime_max_bytes) - 1);
    EXPECT_STREQ(buf, "255:255:255.255");
    // Fifteen characters leave no place for the terminator in 15 bytes, so the earlier text is
    // replaced by an empty string.
    EXPECT_EQ(stptime_n(std::span<char>(buf, 15), 4, time), 15);
    EXPECT_STREQ(buf, "");
}

// Comparing by a 16-bit difference would fail here: 30000 - (-30000) = 60000 wraps to -5536 and
// reverses the order. The second array adds both limits, each twice, to show that duplicates
// survive.
TEST(Sqsort, SortsOverTheWholeSignedRange) {
    std::int16_t three[] = {30000, -30000, 5};
    EXPECT_EQ(sqsort(three, 3), 0);
    EXPECT_EQ(three[0], -30000);
    EXPECT_EQ(three[1], 5);
    EXPECT_EQ(three[2], 30000);

    std::int16_t wide[] = {32767, -32768, 0, -1, 1, 32767, -32768};
    sqsort(wide, 7);
    const std::int16_t sorted[] = {-32768, -32768, -1, 0, 1, 32767, 32767};
    EXPECT_EQ(std::memcmp(wide, sorted, sizeof wide), 0);
}

TEST(Sqsort, EmptyAndNegativeCountsChangeNothing) {
    std::int16_t v[] = {2, 1};
    sqsort(v, 0);
    // A negative count must be caught while it is still signed; converted to an unsigned size it
    // would become huge and run past the array.
    sqsort(v, -3);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 1);
}

// In 16 bits -32768 - 32767 wraps to 1, which would claim that the lowest value is the greater
// one.
TEST(Fcmp, ComparesExtremesWithoutWrapping) {
    std::int16_t lo = -32768, hi = 32767, also_lo = -32768;
    EXPECT_LT(fcmp(&lo, &hi), 0);
    EXPECT_GT(fcmp(&hi, &lo), 0);
    EXPECT_EQ(fcmp(&lo, &also_lo), 0);
}

TEST(StcdI, ConvertsAndKeepsTheLow16Bits) {
    struct Case {
        const char* text;
        std::int16_t value;
    };
    // Two reductions follow each other: the number is held to the 32-bit signed range, then its
    // low 16 bits are kept. So 70000 gives 70000 - 65536 = 4464, while 99999999999 stops at
    // 2147483647, whose low half 0xFFFF reads as -1.
    const Case cases[] = {{"  -42abc", -42},
                          {"+12", 12},
                          {"\t7", 7},
                          {"abc", 0},
                          {"", 0},
                          {"-32768", -32768},
                          {"32768", -32768},
                          {"70000", 4464},
                          {"99999999999", -1},
                          {"-99999999999", 0},
                          {"2147483647", -1},
                          {"-2147483648", 0}};
    for (const Case& c : cases) {
        // The starting 123 proves that a value is stored even for text without digits, where the
        // result is 0.
        std::int16_t stored = 123;
        EXPECT_EQ(stcd_i(c.text, &stored), c.value) << c.text;
        EXPECT_EQ(stored, c.value) << c.text;
    }
}

TEST(Iabs, AbsoluteValueIn16Bits) {
    // 32768 has no 16-bit signed form, so this one input comes back negative; callers can't rely
    // on a result of zero or more.
    EXPECT_EQ(iabs(-32768), -32768);
    EXPECT_EQ(iabs(-32767), 32767);
    EXPECT_EQ(iabs(-5), 5);
    EXPECT_EQ(iabs(0), 0);
    EXPECT_EQ(iabs(32767), 32767);
}

// The tables count from 0 while a date's month byte counts from 1, so September, month 9, is entry
// 8.
TEST(MonthTables, HoldTheTwelveNames) {
    EXPECT_STREQ(MON[0], "JAN");
    EXPECT_STREQ(MON[11], "DEC");
    EXPECT_STREQ(months[0], "January");
    EXPECT_STREQ(months[8], "September");
    EXPECT_STREQ(months[11], "December");
}

} // namespace
