// The two headers that open every dictionary file, as they lie on disk, and the bits of
// the format number and of the flag byte. All numbers in the file are little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace lex {

static_assert(std::endian::native == std::endian::little,
              "the headers are written as they lie in memory: a little-endian host is needed");

// The file header: 48 bytes at file offset 0.
struct DICTFILE_HEADER {
    char dict_id[4];            // "KRLX"
    char version_s[4];          // "2.30", no terminator
    std::uint8_t copyright[32]; // 0A 0D, the notice, 0A 0D, then zero bytes
    std::int16_t eof;           // 0x1A, so that TYPE stops before the binary part
    std::int16_t version_n;     // 0x0230
    std::int16_t struct_size;   // 48
    std::int16_t spare;
};
static_assert(sizeof(DICTFILE_HEADER) == 48);
static_assert(offsetof(DICTFILE_HEADER, copyright) == 8);
static_assert(offsetof(DICTFILE_HEADER, eof) == 40);
static_assert(offsetof(DICTFILE_HEADER, spare) == 46);

// The dictionary header: 32 bytes at file offset 48. Offsets inside a dictionary count
// from its first byte.
struct DICT_HEADER {
    std::int32_t nextdict_ptr; // size of the dictionary: header, index and data area
    std::int16_t header_size;  // 32
    std::int16_t entry_cnt;
    std::int16_t data_start;
    std::uint8_t code_type;
    std::uint8_t access_char;
    std::uint8_t sort_flag;
    std::uint8_t bit_flags;
    std::uint8_t bit_flag2;
    std::uint8_t format_options;
    char dict_name[8]; // space-padded, no terminator
    std::uint8_t spare[8];
};
static_assert(sizeof(DICT_HEADER) == 32);
static_assert(offsetof(DICT_HEADER, header_size) == 4);
static_assert(offsetof(DICT_HEADER, data_start) == 8);
static_assert(offsetof(DICT_HEADER, code_type) == 10);
static_assert(offsetof(DICT_HEADER, format_options) == 15);
static_assert(offsetof(DICT_HEADER, dict_name) == 16);
static_assert(offsetof(DICT_HEADER, spare) == 24);

// Bits of `options`, the format number.
inline constexpr std::uint16_t kTwoLetterLayout = 0x01;
inline constexpr std::uint16_t kSevenBitValues = 0x02;
inline constexpr std::uint16_t kCompressedValues = 0x04;
inline constexpr std::uint16_t kEightBitKeys = 0x08;

// Bits of `bit_flags`.
inline constexpr std::uint8_t kDefaultFlag = 0x01;
inline constexpr std::uint8_t kCueFlag = 0x02;
inline constexpr std::uint8_t kLastChoiceFlag = 0x10;
inline constexpr std::uint8_t kFastFeed = 0x20;
inline constexpr std::uint8_t kPartialMatch = 0x40;
inline constexpr std::uint8_t kDirectTable = 0x80;

inline constexpr std::int16_t kDictHeaderSize = 32;
inline constexpr std::int16_t kFileHeaderSize = 48;

// The maker's notice: in the banner and, framed by line ends, in `copyright`, where it
// must leave at least one zero byte after the framed text.
inline constexpr char kNotice[] = "(C) 2026 Kiros Authors.";
static_assert(sizeof kNotice - 1 <= 27);

} // namespace lex
