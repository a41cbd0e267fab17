// DOSRT: file lookup through DOS find first / find next.
#pragma once

#include "dos/farptr.h"
#include "dos/find_record.h"
#include "dos/machine.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The find record DOS writes into the DTA, 43 bytes.
struct [[gnu::packed]] FILEINFO {
    uint8_t resv[21]; // DOS's search state: leave it alone between dfind and dnext
    uint8_t attr;     // attribute of the entry found
    int32_t time;     // low word: DOS time, high word: DOS date
    int32_t size;     // bytes
    char name[13];    // "NAME.EXT" and a zero byte
};
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(FILEINFO) == dos::find_record::size_bytes);
static_assert(offsetof(FILEINFO, resv) == 0 &&
              sizeof(FILEINFO::resv) == dos::find_record::state_bytes);
static_assert(offsetof(FILEINFO, attr) == dos::find_record::attr);
static_assert(offsetof(FILEINFO, time) == dos::find_record::time);
static_assert(offsetof(FILEINFO, size) == dos::find_record::size);
static_assert(offsetof(FILEINFO, name) == dos::find_record::name &&
              sizeof(FILEINFO::name) == dos::find_record::name_bytes);

// Finds the first entry matching the path at `name` (wildcards * and ? allowed in its last
// part) with search attribute `attrb`, into the FILEINFO at `info`. 0 when found; -1 when not
// (the DOS error is left in m.rtl_error). The DTA is the caller's again afterwards.
int16_t dfind(dos::Machine& m, dos::FarPtr info, dos::FarPtr name, int16_t attrb);
// The next match of the search that filled `info`: 0, or -1 when there are no more.
int16_t dnext(dos::Machine& m, dos::FarPtr info);

// The FILEINFO at p, copied out of machine memory.
FILEINFO read_fileinfo(dos::Machine& m, dos::FarPtr p);
