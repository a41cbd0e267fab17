// The compiler's state for one run: the line and field buffers, the header settings, the
// entry store and the totals of the report. A run starts from all zeros.
#pragma once

#include "file_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace lex {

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

struct Globals {
    // The current line and its four fields, each NUL-terminated.
    char s[kLineSize];
    char t[kKeySize];
    char u[kOperSize];
    char v[kLineSize];
    char lc[kChoiceSize];
    // Where each field stands in the line and how long it is there, so that a field
    // longer than its buffer is noticed instead of being cut into another key.
    std::uint16_t field_pos[4];
    std::uint16_t field_len[4];

    // The encoded value of the current line, its length and its counts.
    std::uint8_t w[kWSize];
    std::uint16_t wlen;
    std::int16_t rh;
    std::int16_t rl;
    std::int16_t rc;
    RvalFault rval_fault;

    // Header settings.
    DICTFILE_HEADER fileheader;
    DICT_HEADER header;
    std::uint16_t options;
    std::int16_t lchoice_f;
    std::int16_t last_choice;
    std::int16_t direct_transl;
    const char* outfilename;

    // The source stream and its name.
    std::FILE* fp;
    const char* infilename;
    bool src_end;
    bool src_error;

    // The entry store.
    std::span<std::uint8_t> BUF;
    std::span<std::uint16_t> EP;
    std::uint16_t ETI;
    std::uint16_t EPI;
    std::int16_t last_entry_flag;
    std::uint16_t last_entry_rval;
    std::uint8_t ref_record[3];

    // Totals for the report.
    std::int32_t lval_count;
    std::int32_t rval_lowbit;
    std::int32_t rval_highbit;
    std::int32_t rval_compr;
    std::int16_t nwubi_f;

    // The two-letter layout: its stream, the bytes in it, its table of cells, and whether
    // something did not fit into the stream.
    std::span<std::uint8_t> wubi_entr;
    std::uint16_t WBP;
    std::uint16_t wubi_tree[kWubiRows][kWubiCols];
    bool wubi_full;

    // The direct-translation table, built in `BUF`: its bytes so far.
    std::uint16_t dtd_index;

    // Where the report and the listings go, and where messages go.
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

extern Globals G;

// Back to the state of a fresh run. The store's two blocks and the two-letter stream,
// once allocated, are kept and cleared.
void reset_globals();

// Whether every entry record carries a last-choice byte: exactly when the header says so.
inline bool has_last_choice() {
    return (G.header.bit_flags & kLastChoiceFlag) != 0;
}

} // namespace lex
