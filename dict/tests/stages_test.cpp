// The compiler's stages as values (dict/stages.h), as lexdump and lexport use them: a value
// encoded for a format, the size an entry takes, a dictionary's index in entry order, the
// listings over records that lie outside any compile; and a compile's failure as a value.
#include "dict/stages.h"

#include "dict/compile.h"
#include "dict/layouts/file_sink.h"
#include "dict/memory_stream.h"
#include "dict/report/report.h"
#include "dict/tests/fixture.h"
#include "dict/tests/sources.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lextest {
namespace {

std::string text(const std::string& h) {
    return str(hex(h));
}

// The worked examples of the value forms, and each reason the store refuses a value.
TEST(Stages, EncodeValue) {
    std::string codes_248;
    for (int i = 0; i < 248; i++)
        codes_248 += i % 2 ? "\xB0\xA1" : "\xB1\xA1";
    struct Case {
        std::string field;
        bool list;
        std::uint16_t format;
        lex::ValueFault fault;
        const char* stored;
        std::int16_t high, low;
    };
    const Case cases[] = {
        {text("B0 A1 B0 A2 B0 A3 C4 E3"), false, 4, lex::ValueFault::none,
         "F9 83 B0 A1 01 C4 E3 FF", 8, 0},
        {text("B0 A1 C0 C1 C0 C2 C0 C3"), false, 0, lex::ValueFault::none,
         "04 B0 A1 C0 C1 C0 C2 C0 C3", 8, 0},
        {text("B0 A1 C0 C1 C0 C2 C0 C3"), true, 4, lex::ValueFault::none,
         "FB 04 B0 A1 C0 C1 C0 C2 C0 C3", 8, 0},
        {text("B0 A1 C0 C1 C0 C2 C0 C3"), false, 2, lex::ValueFault::none,
         "30 21 40 41 40 42 40 C3", 8, 0},
        {text("B0 A1 B0 A2 41"), false, 4, lex::ValueFault::none, "F9 82 B0 A1 FF", 4, 1},
        {text("A4 75"), false, 2, lex::ValueFault::none, "24 F5", 1, 1},
        {"", false, 0, lex::ValueFault::empty, "", 0, 0},
        {"", false, 2, lex::ValueFault::empty, "", 0, 0},
        {text("C1"), false, 0, lex::ValueFault::empty, "", 1, 0},
        {text("C1"), false, 2, lex::ValueFault::none, "C1", 1, 0},
        {text("B0"), true, 0, lex::ValueFault::empty, "", 1, 0},
        {codes_248, false, 0, lex::ValueFault::too_long, "", 496, 0},
        {codes_248, false, 4, lex::ValueFault::none, "", 496, 0},
        {text("B0 80 C1"), false, 2, lex::ValueFault::byte_80, "", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.field) + " format " + std::to_string(c.format));
        const lex::EncodedValue v = lex::encode_value(c.field, c.list, c.format);
        EXPECT_EQ(v.fault, c.fault);
        EXPECT_EQ(v.high, c.high);
        EXPECT_EQ(v.low, c.low);
        if (c.fault != lex::ValueFault::none)
            EXPECT_EQ(v.size, 0);
        else if (c.field != codes_248)
            EXPECT_EQ(Bytes(v.stored().begin(), v.stored().end()), hex(c.stored));
        else
            EXPECT_EQ(v.stored()[0], 0xF9) << "the compressed form counts in groups";
    }
}

// The record in the data area and the part of the two-letter stream an entry takes, as the
// compiler lays them out: checked against the files it writes.
TEST(Stages, EntrySize) {
    struct Case {
        std::size_t key_len, value_size;
        std::uint16_t format;
        bool last_choice;
        std::size_t record, in_stream;
    };
    const Case cases[] = {
        {2, 3, 0, false, 5, 4}, // ab = one code: 61 E2, 01 B0 A1; tail 80 and the value
        {1, 3, 1, false, 4, 4}, // a: E1, 01 B0 A1; tail 80
        {5, 3, 1, false, 8, 6}, // abcde: the tail cde
        {2, 3, 8, false, 6, 4}, // an eight-bit key ends with FF
        {2, 3, 0, true, 6, 5},  // a last-choice byte in both
        {39, 247, 0, false, 286, 284},
    };
    for (const Case& c : cases) {
        const lex::EntrySize s = lex::entry_size(c.key_len, c.value_size, c.format, c.last_choice);
        EXPECT_EQ(s.record, c.record) << c.key_len << " " << c.format;
        EXPECT_EQ(s.in_stream, c.in_stream) << c.key_len << " " << c.format;
    }
    // One entry of each: the data area (and the stream, with FF before, after the group and
    // at the end) of the file the compiler writes.
    const lex::Compiled plain = lex::compile_source("ENTRY_BEGIN:\nab = \xB0\xA1\n");
    EXPECT_EQ(plain.bytes.size(), 80 + 2 + lex::entry_size(2, 3, 0, false).record);
    const lex::Compiled two = lex::compile_source("format_options = 1\nlast_choice = 1\n"
                                                  "ENTRY_BEGIN:\nabcde = \xB0\xA1\n");
    EXPECT_EQ(two.bytes.size(), 1484 + 1 + lex::entry_size(5, 3, 1, true).in_stream + 1 + 1);
}

// The index of the records in entry order: by the keys' characters, a key before its
// extensions, equal keys by their place in the data area; eight-bit keys by their bytes.
TEST(Stages, EntryOrder) {
    // b, abc, a, ab, B, then a again, in the seven-bit form.
    const Bytes data = hex("E2 01 B0 A1  61 62 E3 01 B0 A1  E1 01 B0 A1  61 E2 01 B0 A1"
                           "  C2 01 B0 A1  E1 01 B0 A1");
    const std::vector<std::uint16_t> index = {0, 4, 10, 14, 19, 23};
    EXPECT_EQ(lex::entry_order(index, data, 0), (std::vector<std::uint16_t>{19, 10, 23, 14, 4, 0}));
    // ab and ab followed by B0, in the eight-bit form: the shorter first, B0 after z.
    const Bytes eight = hex("61 62 B0 FF 01 B0 A1  61 62 FF 01 B0 A1  7A FF 01 B0 A1");
    EXPECT_EQ(lex::entry_order({{0, 7, 13}}, eight, 8), (std::vector<std::uint16_t>{7, 0, 13}));
}

// The listings print records that no compile holds, given as values.
TEST(Stages, ListingsOfRecordsGivenAsValues) {
    lex::MemoryStream out;
    const Bytes data = hex("E2 03 02 B0 A1 C0 C1  E1 00 FB 01 C4 E3");
    const std::vector<std::uint16_t> index = {7, 0};
    const lex::Records r{0, true, data, index, out.file(), out.file()};
    lex::print_entries(r);
    EXPECT_EQ(out.text(), "a\t = \t[1]\nb\t = \xB0\xA1\xC0\xC1\t[4]\n");
}

// A compile's failure is a value: its kind and its message, the very line it wrote on its
// error stream; the first one when there are more.
TEST(Stages, TheFailureOfACompile) {
    std::string long_key(40, 'k');
    struct Case {
        std::string source;
        int status;
        lex::Fault fault;
        std::string message;
    };
    const Case cases[] = {
        {"ENTRY_BEGIN:\na = \xB0\xA1\n", 1, lex::Fault::none, ""},
        {"bad_keyword = 1\n", 2, lex::Fault::invalid_header,
         "ERROR: Invalid header field: bad_keyword"},
        {"ENTRY_BEGIN:\n" + long_key + " = \xB0\xA1\n", 1, lex::Fault::field_too_long,
         "ERROR: Key field too long (over 39 bytes): " + long_key},
        {"ENTRY_BEGIN:\n\\/a = \xB0\xA1\n", 1, lex::Fault::bad_entry,
         "ERROR: Bad entry (invalid char?): /a"},
        {"ENTRY_BEGIN:\na = \xB0\xA1\nb =\nc = \xB0\xA1\n", 1, lex::Fault::empty_value,
         "ERROR: Empty rvalue for entry: b"},
        {"format_options = 2\nENTRY_BEGIN:\na = \xB0\x80\xC1\n", 1, lex::Fault::value_byte_80,
         "ERROR: Rvalue byte 80 not allowed in 7-bit form at entry: a"},
        {largest_source() + "zz = \xB0\xA1\n", 1, lex::Fault::too_many_entries,
         "ERROR: Max Entry Exceeded at entry zz (15000)"},
        {"direct_transl = 1\nENTRY_BEGIN:\n\\0 = nul\n", 1, lex::Fault::table_char_00,
         "ERROR: Character 00 would end the translation table at entry \\0"},
        {"direct_transl = 1\nENTRY_BEGIN:\na = " + std::string(256, 'x') + "\n", 1,
         lex::Fault::table_text_long, "ERROR: Translation text over 255 bytes at entry a"},
        {"format_options = 1\nENTRY_BEGIN:\nab = \xB0\xA1\nA1 = \xB0\xA1\n", 1,
         lex::Fault::format_refused, "ERROR: Can't save under format 01."},
        // The first of two: the refused entry, then the layout's refusal.
        {"format_options = 1\nENTRY_BEGIN:\nA = \xB0\xA1\nb =\n", 1, lex::Fault::empty_value,
         "ERROR: Empty rvalue for entry: b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const lex::Compiled r = lex::compile_source(c.source);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.failure.fault, c.fault);
        EXPECT_EQ(r.failure.message, c.message);
        if (c.fault == lex::Fault::none)
            EXPECT_EQ(r.err, "");
        else
            EXPECT_EQ(r.err.find("ERROR: "), r.err.find(c.message + "\n"));
    }

    // No memory for the store.
    lex::Compiler c;
    c.allocate = [](std::size_t, std::size_t) -> void* { return nullptr; };
    const lex::Compiled none = lex::compile_source(c, "ENTRY_BEGIN:\na = \xB0\xA1\n");
    EXPECT_EQ(none.failure.fault, lex::Fault::no_memory);
    EXPECT_EQ(none.failure.message, "Insufficient Memory.");

    // A source that cannot be read: a folder.
    std::FILE* folder = std::fopen(".", "r");
    ASSERT_NE(folder, nullptr);
    lex::Compiler d;
    const lex::Compiled unread = lex::compile_source(d, folder, "folder");
    std::fclose(folder);
    EXPECT_EQ(unread.failure.fault, lex::Fault::unreadable_source);
    EXPECT_EQ(unread.failure.message, "ERROR: Could not read source file: folder");
}

// The output file's failures, with a file sink as lexforge has.
TEST(Stages, TheFailureOfTheOutputFile) {
    testsupport::TempDir dir;
    struct Case {
        std::string name;
        lex::Fault fault;
        std::string message;
    };
    const Case cases[] = {
        {dir.file("none/out.dic"), lex::Fault::output_not_opened,
         "ERROR: Could not open output file: " + dir.file("none/out.dic")},
        {"/dev/full", lex::Fault::output_not_written,
         "ERROR: Could not write output file: /dev/full"},
    };
    for (const Case& k : cases) {
        lex::MemoryStream out;
        lex::MemoryStream err;
        lex::Compiler c;
        ASSERT_TRUE(lex::alloc_store(c));
        std::string source = "ENTRY_BEGIN:\na = \xB0\xA1\n";
        std::FILE* f = fmemopen(source.data(), source.size(), "r");
        lex::FileSink sink(k.name);
        c.fp = f;
        c.outfilename = k.name.c_str();
        c.sink = &sink;
        c.out = out.file();
        c.err = err.file();
        EXPECT_EQ(lex::compile(c, [](const lex::Compiler& x) { lex::print_report(x, 0); }), 1);
        std::fclose(f);
        EXPECT_EQ(c.failure.fault, k.fault);
        EXPECT_EQ(c.failure.message, k.message);
        EXPECT_EQ(err.text(), k.message + "\n");
    }
}

} // namespace
} // namespace lextest
