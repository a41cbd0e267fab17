// Fuzz target: lexport's table readers (dict/port/) on any text, and what it makes of it.
// Input: one byte of choices (bits 0-1 the kind of table: rime, fcitx, cin; bit 2 Big5
// instead of GB2312; bits 3-5 a format 00 to 04, or 5 to 7 for the format lexport chooses),
// then the table's bytes.
// Holds: the reader names only lines of the table and takes entries only from UTF-8 lines;
// every entry read is kept or dropped for one reason; the source written compiles with no
// ERROR line into a dictionary of as many entries; and that dictionary, exported as a Rime or
// fcitx table and imported again with its format and name, gives the same listing.
#include "fuzz/fuzz_support.h"

#include "dict/compile.h"
#include "dict/dump/dump_listing.h"
#include "dict/dump/read_image.h"
#include "dict/port/export.h"
#include "dict/port/import.h"
#include "dict/port/table.h"
#include "dict/port/table_lines.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string listing(const std::vector<std::uint8_t>& file) {
    static std::FILE* const nowhere = std::fopen("/dev/null", "w");
    const lexdump::ReadResult r = lexdump::read_dictionary(file);
    FUZZ_CHECK(r.ok);
    return lexdump::listing_of(r.dict, nowhere);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    using namespace lexport;
    const TableKind kind = static_cast<TableKind>(std::min(data[0] & 3, 2));
    ImportOptions o;
    o.name = "FZ"; // the Rime table carries it back
    o.charset = data[0] & 4 ? Charset::big5 : Charset::gb2312;
    if (const int f = (data[0] >> 3) & 7; f <= kMaxFormat)
        o.format = f;
    const std::string_view text = fuzz::as_text(data + 1, size - 1);
    const Table t = read_table(kind, text);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                       (text.empty() || text.back() == '\n' ? 0 : 1);
    for (const BadLine& b : t.bad)
        FUZZ_CHECK(b.line >= 1 && b.line <= std::max<std::size_t>(lines, 1));
    for (const TableEntry& e : t.entries) {
        FUZZ_CHECK(e.line >= 1 && e.line <= lines);
        FUZZ_CHECK(valid_utf8(e.text) && valid_utf8(e.code));
    }
    if (t.entries.empty())
        return 0;

    const Imported r = import_table(t, o);
    FUZZ_CHECK(r.read == r.kept + r.dropped_charset + r.dropped_key + r.dropped_space);
    if (r.kept == 0)
        return 0;
    const lex::Compiled c = lex::compile_source(r.source);
    FUZZ_CHECK(c.written && c.failure.fault == lex::Fault::none);
    FUZZ_CHECK(c.totals.entries == r.kept);
    FUZZ_CHECK(!lex::format_unusable(c.totals, c.totals.options));

    const lexdump::ReadResult d = lexdump::read_dictionary(c.bytes);
    FUZZ_CHECK(d.ok);
    const TableKind out = data[0] & 0x40 ? TableKind::fcitx : TableKind::rime;
    const Exported e = export_table(d.dict, out, o.charset, "fuzz");
    FUZZ_CHECK(e.left_key == 0 && e.left_charset == 0 && e.candidates == r.kept);
    ImportOptions again = o;
    again.format = r.format;
    again.name = r.name;
    const Imported back = import_table(read_table(out, e.text), again);
    FUZZ_CHECK(back.kept == r.kept);
    const lex::Compiled c2 = lex::compile_source(back.source);
    FUZZ_CHECK(c2.written && listing(c2.bytes) == listing(c.bytes));
    return 0;
}
