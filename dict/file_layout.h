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

// The first byte of a value tells its form (outside the seven-bit form): a plain count up
// to F7, then the compressed, reference and LB_List forms.
inline constexpr std::uint8_t kFormPlainMax = 0xF7;
inline constexpr std::uint8_t kFormCompressed = 0xF9;
inline constexpr std::uint8_t kFormReference = 0xFA; // then a 16-bit offset into the data area
inline constexpr std::uint8_t kFormList = 0xFB;
inline constexpr std::uint8_t kFormCompressedEnd = 0xFF; // ends the compressed form's groups

// The two-letter layout. After DICT_HEADER comes a table of 26 rows (first letter a to z)
// by 27 columns (column 0: the key is that letter alone; column c: the second letter is
// 'a' + c - 1) of 16-bit offsets into the stream that follows the table, 0 for a cell
// without entries. The stream opens with FF; each cell's group is its entries (key tail,
// then value) ended by FF; a last FF ends the stream.
inline constexpr int kWubiRows = 26;
inline constexpr int kWubiCols = 27;
inline constexpr std::size_t kWubiTreeSize = 2 * kWubiRows * kWubiCols;
static_assert(kWubiTreeSize == 1404);
inline constexpr std::int16_t kWubiDataStart = kDictHeaderSize + kWubiTreeSize;
static_assert(kWubiDataStart == 1436);
inline constexpr std::size_t kWubiStreamSize = 64000; // every offset fits in 16 bits
inline constexpr std::uint8_t kWubiEnd = 0xFF;        // opens the stream, ends groups and it
inline constexpr std::uint8_t kWubiNoTail = 0x80;     // the tail of a key its cell implies

// The direct-translation table, after DICT_HEADER: records in source order, each the
// character, the length of its replacement text, a zero byte and the text; then two zero
// bytes. The table is built in the data area's buffer and must fit into it.
inline constexpr std::size_t kDtdCharAt = 0;
inline constexpr std::size_t kDtdLengthAt = 1; // one byte: texts of at most 255 bytes
inline constexpr std::size_t kDtdZeroAt = 2;
inline constexpr std::size_t kDtdTextAt = 3; // also the size of a record without text
inline constexpr std::size_t kDtdMaxText = 255;
inline constexpr std::size_t kDtdEndSize = 2;
inline constexpr std::size_t kDtdTableSize = 65520;

// The maker's notice: in the banner and, framed by line ends, in `copyright`, where it
// must leave at least one zero byte after the framed text.
inline constexpr char kNotice[] = "(C) 2026 Kiros Authors.";
static_assert(sizeof kNotice - 1 <= 27);

// The file header, the same in every file the compiler writes: the notice framed by line
// ends, so that TYPE shows it on a line of its own, then zero bytes.
constexpr DICTFILE_HEADER dictfile_header() {
    DICTFILE_HEADER f{};
    constexpr char id[] = "KRLX";
    constexpr char version[] = "2.30";
    for (std::size_t i = 0; i < 4; i++) {
        f.dict_id[i] = id[i];
        f.version_s[i] = version[i];
    }
    std::size_t n = 0;
    f.copyright[n++] = 0x0A;
    f.copyright[n++] = 0x0D;
    for (std::size_t i = 0; i + 1 < sizeof kNotice; i++)
        f.copyright[n++] = static_cast<std::uint8_t>(kNotice[i]);
    f.copyright[n++] = 0x0A;
    f.copyright[n++] = 0x0D;
    f.eof = 0x1A;
    f.version_n = 0x0230;
    f.struct_size = sizeof(DICTFILE_HEADER);
    f.spare = 0;
    return f;
}

} // namespace lex
