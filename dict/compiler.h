// One compile: everything the compiler's routines share, in one record that is handed to
// each of them. A compile starts from all zeros (with the store's blocks allocated by
// `alloc_store`) and holds all it reads and writes, so two compiles never meet.
#pragma once

#include "dict/failure.h"
#include "dict/file_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

namespace lex {

class Sink;

inline constexpr std::size_t kLineSize = 1024; // a source line: at most 1023 characters
inline constexpr std::size_t kKeySize = 40;    // key field: at most 39 bytes
inline constexpr std::size_t kOperSize = 20;   // operator field: at most 19 bytes
inline constexpr std::size_t kChoiceSize = 20; // last-choice field: at most 19 bytes

inline constexpr std::size_t kBufSize = 65520; // the data area: offsets stay 16-bit
inline constexpr std::size_t kMaxEntries = 15000;
static_assert(kDtdTableSize <= kBufSize);

// A value field holds at most 511 codes. The compressed form of such a value, made of
// literal groups only, takes one count byte per 125 codes on top of the codes, plus its
// start and end bytes: more than the value field itself. `w` holds that and its 0x00.
inline constexpr std::size_t kMaxCodes = (kLineSize - 1) / 2;
inline constexpr std::size_t kMaxEncoded = 1 + (kMaxCodes + 124) / 125 + 2 * kMaxCodes + 1;
inline constexpr std::size_t kWSize = kMaxEncoded + 1;

// Why the current value cannot be stored, found while encoding it.
enum class RvalFault : std::uint8_t {
    none,
    empty_list, // an LB_List value without a complete code
    too_long,   // more codes than the form's count byte holds
    byte_80,    // the seven-bit form would turn a byte 0x80 into the end mark 0x00
};

// Where a compile takes its blocks from: zero-filled memory for `count` items of `size` bytes,
// or nullptr when there is none. A test hands in one that fails.
using Allocate = void* (*)(std::size_t count, std::size_t size);

inline void* system_calloc(std::size_t count, std::size_t size) {
    return std::calloc(count, size);
}

// A block from `my_calloc`, given back when the compile ends.
struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<void, FreeBlock>;

struct Compiler {
    // The source stream and its name, the output's name and where the file goes, and where
    // the report and the listings (`out`) and the messages (`err`) go. The caller sets them.
    std::FILE* fp = nullptr;
    const char* infilename = "";
    const char* outfilename = "";
    Sink* sink = nullptr;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    Allocate allocate = system_calloc;

    // The first failure: why the reading stopped, or why no file was written.
    Failure failure;

    // The current line and its four fields, each NUL-terminated.
    char s[kLineSize] = {};
    char t[kKeySize] = {};
    char u[kOperSize] = {};
    char v[kLineSize] = {};
    char lc[kChoiceSize] = {};
    // Where each field stands in the line and how long it is there, so that a field
    // longer than its buffer is noticed instead of being cut into another key.
    std::uint16_t field_pos[4] = {};
    std::uint16_t field_len[4] = {};
    bool src_end = false;
    bool src_error = false;

    // The encoded value of the current line, its length and its counts.
    std::uint8_t w[kWSize] = {};
    std::uint16_t wlen = 0;
    std::int16_t rh = 0;
    std::int16_t rl = 0;
    std::int16_t rc = 0;
    RvalFault rval_fault = RvalFault::none;

    // Header settings.
    DICTFILE_HEADER fileheader{};
    DICT_HEADER header{};
    std::uint16_t options = 0;
    std::int16_t lchoice_f = 0;
    std::int16_t last_choice = 0;
    std::int16_t direct_transl = 0;

    // The entry store: views of its two blocks, the bytes and entries in use.
    std::span<std::uint8_t> BUF;
    std::span<std::uint16_t> EP;
    std::uint16_t ETI = 0;
    std::uint16_t EPI = 0;
    std::int16_t last_entry_flag = 0;
    std::uint16_t last_entry_rval = 0;
    std::uint8_t ref_record[3] = {};

    // Totals for the report.
    std::int32_t lval_count = 0;
    std::int32_t rval_lowbit = 0;
    std::int32_t rval_highbit = 0;
    std::int32_t rval_compr = 0;
    std::int16_t nwubi_f = 0;

    // The two-letter layout: its stream, the bytes in it, its table of cells, and whether
    // something did not fit into the stream.
    std::span<std::uint8_t> wubi_entr;
    std::uint16_t WBP = 0;
    std::uint16_t wubi_tree[kWubiRows][kWubiCols] = {};
    bool wubi_full = false;

    // The direct-translation table, built in `BUF`: its bytes so far.
    std::uint16_t dtd_index = 0;

    // The blocks behind `BUF`, `EP` and `wubi_entr`.
    Block buf_block;
    Block ep_block;
    Block wubi_block;
};

// Whether every entry record carries a last-choice byte: exactly when the header says so.
inline bool has_last_choice(const Compiler& c) {
    return (c.header.bit_flags & kLastChoiceFlag) != 0;
}

} // namespace lex
