// The reader: every kind of file read back into entries, and every kind of damage found
// before anything is read outside the file.
#include "dict/dump/tests/dump_fixture.h"

#include <functional>

namespace dumptest {
namespace {

using lexdump::Form;
using lexdump::Kind;

// Plain value and reference, compressed value, LB_List value; every record with a
// last-choice byte. Data area (in source order):
//   0  61 E2 01 02 B0 A1 C0 C1     ab, choice 1, plain
//   8  63 E4 01 FA 03 00           cd, choice 1, reference to offset 3
//   14 F1 00 F9 83 B0 A1 01 C4 E3 FF   q, compressed
//   24 EC 00 FB 02 B0 A1 C0 C1     l, LB_List
const std::string kSource = "dictionary_name = T\ncode_type = 2\nlast_choice = 1\n"
                            "format_options = 4\nENTRY_BEGIN:\n"
                            "ab|cd = \xB0\xA1\xC0\xC1 2\n"
                            "q = \xB0\xA1\xB0\xA2\xB0\xA3\xC4\xE3\n"
                            "l * \xB0\xA1\xC0\xC1\n";

// The tests give bytes to read() and look at the result: the entries for a good file, or ok false
// and an error text for a damaged one. Good files come from the compiler or are laid out by hand
// from an index and hex data. The damage tests change a copy of a good file in one respect, so
// that the expected error belongs to that change.
class ReaderTest : public lextest::DictTest {};

TEST_F(ReaderTest, PlainLayoutEveryForm) {
    Bytes file = compiled(kSource);
    // 48 bytes of file header, 32 of dictionary header, 4 index slots of 2 bytes and 32 bytes of
    // data.
    ASSERT_EQ(file.size(), 120u);
    lexdump::ReadResult r = read(file);
    ASSERT_TRUE(r.ok) << r.error;
    const lexdump::Dictionary& d = r.dict;
    EXPECT_EQ(d.kind, Kind::plain);
    EXPECT_EQ(d.header.code_type, 2);
    // Taken with its length of 8, as the name is padded with spaces to fill the field.
    EXPECT_EQ(std::string(d.header.dict_name, 8), "T       ");
    EXPECT_EQ(d.body.size(), 32u);
    // The index is in key order, ab, cd, l, q, while the entries below are in data order. So the
    // offsets of the last two slots are the other way round.
    EXPECT_EQ(d.index, (std::vector<std::uint16_t>{0, 8, 24, 14}));
    struct Want {
        std::uint16_t at;
        const char* key;
        std::int16_t choice;
        Form form;
        std::uint16_t value_at;
        std::uint16_t value_len;
    };
    // value_at is the offset of the value's first byte, after the key and the choice, and
    // value_len includes the form byte or count. For ab the key takes 0 and 1, the choice is at 2
    // and the value starts at 3: a count byte and two codes, 5 bytes. For q the 8 bytes run from
    // F9 to the closing FF.
    const Want want[] = {
        {0, "ab", 1, Form::plain, 3, 5},
        {8, "cd", 1, Form::reference, 11, 3},
        {14, "q", 0, Form::compressed, 16, 8},
        {24, "l", 0, Form::list, 26, 6},
    };
    ASSERT_EQ(d.entries.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); i++) {
        SCOPED_TRACE(i);
        const lexdump::Entry& e = d.entries[i];
        EXPECT_EQ(e.at, want[i].at);
        EXPECT_EQ(e.key, want[i].key);
        EXPECT_EQ(e.choice, want[i].choice);
        EXPECT_EQ(e.form, want[i].form);
        EXPECT_EQ(e.value_at, want[i].value_at);
        EXPECT_EQ(e.value_len, want[i].value_len);
        EXPECT_EQ(e.cell, lexdump::kNoCell);
    }
    // The stored bytes 03 00, low byte first. A reference gives the offset of the value itself,
    // not of ab's record at 0.
    EXPECT_EQ(d.entries[1].target, 3);
}

TEST_F(ReaderTest, KeyAndValueFormsOfTheFormatNumber) {
    struct Case {
        const char* header;
        std::vector<std::uint16_t> index;
        const char* data;
        std::vector<std::string> keys;
        std::vector<Form> forms;
    };
    // In the first case the key B0 61 ends at an FF, its value takes three more bytes, and the
    // record at 6 begins with FF at once, so its key is empty. In the second, the records at 0 and
    // 2 both have a value that begins with FB. Only the room left before the next slot tells them
    // apart: nothing follows the first, a count and a code follow the second.
    const Case cases[] = {
        // eight-bit keys: high bytes, an empty key
        {"format_options = 8\n",
         {0, 6},
         "B0 61 FF 01 C4 E3 FF 01 B0 A1",
         {"\xB0\x61", ""},
         {Form::plain, Form::plain}},
        // seven-bit values: FB alone is a one-byte value, FB with a count an LB_List
        {"format_options = 2\n",
         {0, 2, 7},
         "E1 FB E2 FB 01 B0 A1 E3 FA",
         {"a", "b", "c"},
         {Form::seven_bit, Form::list, Form::seven_bit}},
        // a plain count of 0 reads as a value of no codes
        {"", {0}, "E1 00", {"a"}, {Form::plain}},
        // bits above 3 change nothing in the layout
        {"format_options = 240\n", {0}, "E1 01 B0 A1", {"a"}, {Form::plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        lexdump::ReadResult r = read(plain_file(c.header, c.index, hex(c.data)));
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.dict.entries.size(), c.keys.size());
        for (std::size_t i = 0; i < c.keys.size(); i++) {
            EXPECT_EQ(r.dict.entries[i].key, c.keys[i]);
            EXPECT_EQ(r.dict.entries[i].form, c.forms[i]);
        }
    }
}

TEST_F(ReaderTest, EmptyDictionary) {
    lexdump::ReadResult r = read(compiled("code_type = 3\n"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dict.kind, Kind::plain);
    EXPECT_TRUE(r.dict.entries.empty());
    EXPECT_TRUE(r.dict.body.empty());
}

using Change = std::function<void(Bytes&)>;

// what is only the label shown on failure. change edits a copy of the good file in place, and
// error is the start of the expected message, so it may leave off the end.
struct Damage {
    const char* what;
    Change change;
    const char* error;
};

Change truncate_to(std::size_t n) {
    return [n](Bytes& f) { f.resize(n); };
}

// The offset counts from the start of the file and must lie inside it, since nothing checks it
// here.
Change set_byte(std::size_t at, std::uint8_t v) {
    return [at, v](Bytes& f) { f[at] = v; };
}

// For the header fields, index slots and cells, which are 16 bits wide. put16 writes them in the
// file's byte order.
Change set16(std::size_t at, std::uint16_t v) {
    return [at, v](Bytes& f) { put16(f, at, v); };
}

// Stream (stream offsets):
//   0  FF
//   1  80 01 01 B0 A1   FF          cell a: a, choice 1
//   7  80 00 01 C0 C1               cell ab: ab
//   12 E3 00 01 C0 C1   FF          abc, its shared value copied
//   18 80 00 01 B0 A2   FF          cell z
//   24 80 00 01 B0 A3   FF          cell zz, the last of the table
//   30 FF
const std::string kWubiSource = "format_options = 1\nlast_choice = 1\nENTRY_BEGIN:\n"
                                "a = \xB0\xA1 2\nab|abc = \xC0\xC1\nz = \xB0\xA2\nzz = \xB0\xA3\n";

TEST_F(ReaderTest, TwoLetterLayout) {
    Bytes file = compiled(kWubiSource);
    // 80 bytes of headers, 702 cells of 2 bytes and a stream of 31 bytes.
    ASSERT_EQ(file.size(), 1515u);
    lexdump::ReadResult r = read(file);
    ASSERT_TRUE(r.ok) << r.error;
    const lexdump::Dictionary& d = r.dict;
    EXPECT_EQ(d.kind, Kind::two_letter);
    EXPECT_EQ(d.body.size(), 31u);
    ASSERT_EQ(d.cells.size(), 702u);
    for (std::size_t i = 0; i < d.cells.size(); i++) {
        // A cell without entries holds 0. That cannot be mistaken for a group, because offset 0 of
        // the stream is the opening FF. The cell number is 27 times the first letter plus the
        // column: z is 25 * 27 = 675, and zz is 675 + 26 = 701.
        const std::uint16_t want = i == 0 ? 1 : i == 2 ? 7 : i == 675 ? 18 : i == 701 ? 24 : 0;
        EXPECT_EQ(d.cells[i], want) << i;
    }
    struct Want {
        std::uint16_t at;
        const char* key;
        std::int16_t choice;
        std::uint16_t value_at;
        std::int16_t cell;
    };
    // The stream holds only key tails, so the key is put together from the cell and the tail: abc
    // is cell 2, ab, with the tail c. An empty tail still takes one byte, 80, which is why the
    // value of a starts two bytes after its record.
    const Want want[] = {
        {1, "a", 1, 3, 0},     {7, "ab", 0, 9, 2},     {12, "abc", 0, 14, 2},
        {18, "z", 0, 20, 675}, {24, "zz", 0, 26, 701},
    };
    ASSERT_EQ(d.entries.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); i++) {
        SCOPED_TRACE(i);
        const lexdump::Entry& e = d.entries[i];
        EXPECT_EQ(e.at, want[i].at);
        EXPECT_EQ(e.key, want[i].key);
        EXPECT_EQ(e.choice, want[i].choice);
        EXPECT_EQ(e.form, Form::plain);
        EXPECT_EQ(e.value_at, want[i].value_at);
        EXPECT_EQ(e.value_len, 3);
        EXPECT_EQ(e.cell, want[i].cell);
    }

    // Seven-bit values; no entries at all.
    r = read(compiled("format_options = 3\nENTRY_BEGIN:\nab = \xB0\xA1\xC0\nb = \xFB\n"));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.dict.entries.size(), 2u);
    EXPECT_EQ(r.dict.entries[0].form, Form::seven_bit);
    // Three bytes and no count: a seven-bit value is measured in bytes, so an odd length is valid.
    EXPECT_EQ(r.dict.entries[0].value_len, 3);
    EXPECT_EQ(r.dict.entries[1].value_len, 1);
    r = read(compiled("format_options = 1\n"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.dict.entries.empty());
    // The opening and the closing FF with no group between them.
    EXPECT_EQ(r.dict.body, hex("FF FF"));
}

TEST_F(ReaderTest, DamagedTwoLetterFile) {
    const Bytes good = compiled(kWubiSource);
    constexpr std::size_t s = 1484; // the stream's first byte in the file
    // In the file the size is at 48, the entry count at 54, the data start at 56 and the cells at
    // 80, two bytes each. For "two cells on one group" the slot at 82 is cell aa. It claims the
    // group at 7, which ends before 18, so ab is the first cell that no longer fits. With the cell
    // of ab cleared, the group at 7 has no owner and z is the one reported.
    const Damage cases[] = {
        {"at the table", truncate_to(80), "truncated: 80 bytes of the 1515 its header gives"},
        {"inside the table", truncate_to(1000), "truncated: 1000 bytes of the 1515"},
        {"at the stream", truncate_to(1484), "truncated: 1484 bytes of the 1515"},
        {"inside the stream", truncate_to(1500), "truncated: 1500 bytes of the 1515"},
        {"a byte too many", [](Bytes& f) { f.push_back(0xFF); },
         "1 bytes after the end of the dictionary at 1515"},
        {"data start", set16(56, 1434), "data start 1434, not the 1436 of the two-letter layout"},
        {"size below the data start", [](Bytes& f) { put32(f, 48, 1000); },
         "dictionary size 1000, less than its data start 1436"},
        {"stream too long", [](Bytes& f) { put32(f, 48, 1436 + 64001); },
         "a stream of 64001 bytes, more than the 64000 of the two-letter layout"},
        {"entry count", set16(54, 6), "the header counts 6 entries, the stream holds 5"},
        {"negative entry count", set16(54, 0xFFFF), "entry count -1, outside 0 to 15000"},
        {"stream start", set_byte(s, 0), "the two-letter stream does not begin with FF"},
        {"cell off its group", set16(80, 2),
         "cell \"a\" points at stream offset 2, where its group would begin at 1"},
        {"two cells on one group", set16(82, 7),
         "cell \"ab\" points at stream offset 7, where its group would begin at 18"},
        {"group without its cell", set16(84, 0),
         "cell \"z\" points at stream offset 18, where its group would begin at 7"},
        {"last cell off", set16(80 + 2 * 701, 25),
         "cell \"zz\" points at stream offset 25, where its group would begin at 24"},
        {"empty group", set_byte(s + 1, 0xFF),
         "the group of cell \"a\" at stream offset 1 holds no entry"},
        {"tail in a one-letter cell", set_byte(s + 1, 0x62),
         "stream offset 1: an entry of the one-letter cell \"a\" has a key tail"},
        {"value form", set_byte(s + 3, 0xF9),
         "stream offset 1: its value begins with F9, a form the two-letter layout does not "
         "carry"},
        {"reference in the stream", set_byte(s + 9, 0xFA),
         "stream offset 7: its value begins with FA"},
        {"count past the stream", set_byte(s + 26, 0x10),
         "stream offset 24: its value of 16 codes runs past the stream"},
        {"closing FF", set_byte(s + 30, 0x00),
         "stream offset 30: 1 bytes after the last group, where the stream's closing FF "
         "belongs"},
        {"no closing FF",
         [](Bytes& f) {
             // The size is lowered together with the cut, so the length agrees with the header and
             // the check for the closing FF is reached. Otherwise the file would be reported as
             // truncated.
             f.pop_back();
             put32(f, 48, 1436 + 30);
         },
         "the two-letter stream has no closing FF"},
        {"key tail past the stream",
         [](Bytes& f) {
             // A byte with its high bit set ends a key tail. From zz's record on no such byte is
             // left, so the tail runs to the end of the stream.
             for (std::size_t i = s + 24; i < f.size(); i++)
                 f[i] = 0x61;
         },
         "stream offset 24: the key tail runs past the stream"},
        {"group without FF",
         [](Bytes& f) {
             // Cuts both closing FF, the group's and the stream's, right after zz's value at 24 to
             // 28. The group's missing end is the one reported.
             f.resize(s + 29);
             put32(f, 48, 1436 + 29);
         },
         "the group of cell \"zz\" has no closing FF"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so no damage carries over to the next.
        Bytes f = good;
        c.change(f);
        lexdump::ReadResult r = read(f);
        EXPECT_FALSE(r.ok);
        // Only as much of the message is compared as the case spells out.
        EXPECT_EQ(r.error.substr(0, std::string(c.error).size()), c.error) << r.error;
    }
}

TEST_F(ReaderTest, DirectTranslationTable) {
    // The worked example: a, \65, \\, \, abc, \300 and \x with xyz, A, q, r, nothing, s, tt.
    const char* table = "61 03 00 78 79 7A 41 01 00 41 5C 01 00 71 5C 01 00 72 61 00 00 "
                        "2C 01 00 73 78 02 00 74 74 00 00";
    lexdump::ReadResult r = read(table_file("", hex(table)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dict.kind, Kind::direct_table);
    // A key is a single byte: \300 comes back as 300 - 256 = 44, a comma, and abc as its first
    // letter. Equal keys are kept apart and in table order, as with the two backslashes, and an
    // empty text is a valid entry.
    const std::pair<const char*, const char*> want[] = {
        {"a", "xyz"}, {"A", "A"}, {"\\", "q"}, {"\\", "r"}, {"a", ""}, {",", "s"}, {"x", "tt"}};
    ASSERT_EQ(r.dict.entries.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); i++) {
        const lexdump::Entry& e = r.dict.entries[i];
        EXPECT_EQ(e.key, want[i].first);
        EXPECT_EQ(e.form, Form::text);
        // The value covers the text alone, without the key byte and the two bytes after it.
        EXPECT_EQ(std::string(r.dict.body.begin() + e.value_at,
                              r.dict.body.begin() + e.value_at + e.value_len),
                  want[i].second);
    }
    // Just the end mark: the table of a list without lines.
    r = read(table_file("", hex("00 00")));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.dict.entries.empty());
}

TEST_F(ReaderTest, DamagedPlainFile) {
    const Bytes good = compiled(kSource);
    // The cases go through the file from front to back. The header fields depend on each other:
    // the data start must be 32 plus 2 for each entry, so a count of 5 asks for 42, and 48 plus
    // the size must be the file's length, so 73 asks for 121 bytes. In the data area at 88, each
    // record must fill the room up to the next one exactly. A slot moved from 8 to 9 leaves the
    // record at 0 one byte too many.
    const Damage cases[] = {
        {"empty file", truncate_to(0), "truncated: 0 bytes, less than the 48 of the file header"},
        {"inside the mark", truncate_to(3), "truncated: 3 bytes, less than the 48"},
        {"inside the notice", truncate_to(20), "truncated: 20 bytes, less than the 48"},
        {"inside eof", truncate_to(41), "truncated: 41 bytes, less than the 48"},
        {"inside spare", truncate_to(47), "truncated: 47 bytes, less than the 48"},
        {"at the dictionary header", truncate_to(48),
         "truncated: 48 bytes, the dictionary header ends at 80"},
        {"inside nextdict_ptr", truncate_to(50), "truncated: 50 bytes, the dictionary header"},
        {"inside entry_cnt", truncate_to(55), "truncated: 55 bytes, the dictionary header"},
        {"inside data_start", truncate_to(57), "truncated: 57 bytes, the dictionary header"},
        {"inside the name", truncate_to(70), "truncated: 70 bytes, the dictionary header"},
        {"inside the spare bytes", truncate_to(79), "truncated: 79 bytes, the dictionary header"},
        {"at the index", truncate_to(80), "truncated: 80 bytes of the 120 its header gives"},
        {"inside the index", truncate_to(83), "truncated: 83 bytes of the 120 its header gives"},
        {"at the data area", truncate_to(88), "truncated: 88 bytes of the 120"},
        {"inside the data area", truncate_to(100), "truncated: 100 bytes of the 120"},
        {"last byte missing", truncate_to(119), "truncated: 119 bytes of the 120"},
        {"a byte too many", [](Bytes& f) { f.push_back(0); },
         "1 bytes after the end of the dictionary at 120"},
        {"foreign mark", set_byte(0, 'M'), "not a KIROS dictionary: it begins with \"MRLX\""},
        {"all zeros", [](Bytes& f) { f.assign(f.size(), 0); },
         "not a KIROS dictionary: it begins with \"\\x00\\x00\\x00\\x00\""},
        {"a text file",
         [](Bytes& f) {
             // 53 bytes, enough for the file header but not for the dictionary header, so the
             // foreign mark is reported before the missing length.
             std::string t = "# a dictionary source, not a dictionary\nENTRY_BEGIN:\n";
             f.assign(t.begin(), t.end());
         },
         "not a KIROS dictionary: it begins with \"# a \""},
        {"version text", set_byte(7, '1'), "version \"2.31\" (0230), not 2.30"},
        {"version number", set16(42, 0x0231), "version \"2.30\" (0231), not 2.30"},
        {"file header size", set16(44, 47), "the file header gives its size as 47, not 48"},
        {"dictionary header size", set16(52, 31),
         "the dictionary header gives its size as 31, not 32"},
        {"negative entry count", set16(54, 0xFFFF), "entry count -1, outside 0 to 15000"},
        {"too many entries", set16(54, 15001), "entry count 15001, outside 0 to 15000"},
        {"entry count off by one", set16(54, 5),
         "data start 40, but an index of 5 entries "
         "ends at 42"},
        {"data start", set16(56, 42), "data start 42, but an index of 4 entries ends at 40"},
        {"size below the data start", [](Bytes& f) { put32(f, 48, 30); },
         "dictionary size 30, less than its data start 40"},
        {"negative size", [](Bytes& f) { put32(f, 48, 0xFFFFFFFF); },
         "dictionary size -1, less than its data start 40"},
        {"data area too large", [](Bytes& f) { put32(f, 48, 40 + 65521); },
         "data area of 65521 bytes, more than the 65520 a dictionary holds"},
        {"size past the end", [](Bytes& f) { put32(f, 48, 73); },
         "truncated: 120 bytes of the 121 its header gives"},
        {"size short of the end", [](Bytes& f) { put32(f, 48, 71); },
         "1 bytes after the end of the dictionary at 119"},
        {"slot past the data", set16(84, 32),
         "index slot 2 points at data offset 32, past the 32 bytes of the data area"},
        {"slot far past the data", set16(80, 0xFFFF),
         "index slot 0 points at data offset 65535, past the 32 bytes"},
        {"two slots alike", set16(82, 0), "two index slots point at data offset 0"},
        {"start uncovered", set16(80, 1),
         "1 bytes at the start of the data area belong to no entry"},
        {"slot inside a record", set16(82, 9),
         "entry at data offset 0: 1 bytes between its value and the next entry"},
        {"key without its last byte",
         [](Bytes& f) {
             // Both changes are needed. With only the first, the key would run on to the FA and
             // take that as its last byte, as its high bit is set.
             f[88 + 9] = 0x64;  // cd: E4 -> 64
             f[88 + 11] = 0x7A; // FA -> 7A
         },
         "entry at data offset 8: its key has no last byte before the next entry"},
        {"unknown value form", set_byte(88 + 3, 0xF8),
         "entry at data offset 0: its value begins with F8, which is no value form"},
        {"plain count too large", set_byte(88 + 3, 0x03),
         "entry at data offset 0: its value needs 7 bytes, the record leaves 5"},
        {"compressed value without its end", set_byte(88 + 23, 0x01),
         "entry at data offset 14: a group of its compressed value runs past the record"},
        {"reference to no value", set_byte(88 + 12, 0x04),
         "entry at data offset 8: its reference points at data offset 4, where no value "
         "begins"},
        {"reference to a reference", set_byte(88 + 12, 0x0B),
         "entry at data offset 8: its reference points at another reference at data offset "
         "11"},
        {"LB_List count too large", set_byte(88 + 27, 0x03),
         "entry at data offset 24: its value needs 8 bytes, the record leaves 6"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = good;
        c.change(f);
        lexdump::ReadResult r = read(f);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.substr(0, std::string(c.error).size()), c.error) << r.error;
        // lexdump puts this text into its single error line, so it must not hold a line end, even
        // when it quotes bytes of the file.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST_F(ReaderTest, DamagedRecords) {
    struct Case {
        const char* header;
        std::vector<std::uint16_t> index;
        const char* data;
        const char* error;
    };
    // Each record is as short as its fault allows. In "E1 01 E2 01 B0 A1" the second slot is at 2,
    // so the count of 1 needs 3 bytes and has 1, even though the file goes on. In the case with
    // three slots the reference to 1 is good, as a value begins there, but 5 is the FA of the
    // second record, and a reference may not lead to another. FB with a count needs 2 bytes more
    // than its codes: 2 + 4 = 6.
    const Case cases[] = {
        {"", {0}, "61", "entry at data offset 0: its key has no last byte before the next entry"},
        {"last_choice = 1\n", {0}, "E1", "entry at data offset 0: no room for its last-choice"},
        {"", {0}, "E1", "entry at data offset 0: it has no value"},
        {"",
         {0, 2},
         "E1 01 E2 01 B0 A1",
         "entry at data offset 0: its value needs 3 bytes, the "
         "record leaves 1"},
        {"format_options = 8\n",
         {0},
         "61 62",
         "entry at data offset 0: its key has no end mark "
         "FF before the next entry"},
        {"", {0}, "E1 F8", "its value begins with F8, which is no value form"},
        {"", {0}, "E1 FC", "its value begins with FC, which is no value form"},
        {"", {0}, "E1 FD", "its value begins with FD, which is no value form"},
        {"", {0}, "E1 FE", "its value begins with FE, which is no value form"},
        {"", {0}, "E1 FF", "its value begins with FF, which is no value form"},
        {"", {0}, "E1 02 B0 A1", "its value needs 5 bytes, the record leaves 3"},
        {"", {0}, "E1 01 B0 A1 B0", "1 bytes between its value and the next entry"},
        {"", {0}, "E1 F9 01 B0 A1", "its compressed value has no end byte FF"},
        {"", {0}, "E1 F9 05 B0 A1 FF", "a group of its compressed value runs past the record"},
        {"", {0}, "E1 F9 82 B0", "a group of its compressed value runs past the record"},
        {"", {0}, "E1 FA 01", "its value needs 3 bytes, the record leaves 2"},
        {"", {0}, "E1 FB", "its LB_List value has no count"},
        {"",
         {0, 4},
         "E1 01 B0 A1 E2 FA 00 00",
         "entry at data offset 4: its reference points at data offset 0, where no value begins"},
        {"",
         {0, 4},
         "E1 01 B0 A1 E2 FA 40 00",
         "entry at data offset 4: its reference points at data offset 64, where no value"},
        {"",
         {0, 4, 8},
         "E1 01 B0 A1 E2 FA 01 00 E3 FA 05 00",
         "entry at data offset 8: its reference points at another reference at data offset 5"},
        {"format_options = 2\n",
         {0},
         "E1 30 21",
         "its seven-bit value has no last byte before the next entry"},
        {"format_options = 2\n",
         {0},
         "E1 FB 02 B0 A1",
         "its value needs 6 bytes, the record "
         "leaves 4"},
        {"", {}, "E1 01 B0 A1", "the data area holds 4 bytes but the index no entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        lexdump::ReadResult r = read(plain_file(c.header, c.index, hex(c.data)));
        EXPECT_FALSE(r.ok);
        // Searched for anywhere in the message, because many cases leave off the lead that names
        // the entry's offset.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

TEST_F(ReaderTest, DamagedTable) {
    struct Case {
        const char* what;
        Bytes file;
        const char* error;
    };
    // A table keeps its count, data start and size at 0, 32 and 32 whatever it holds; its length
    // comes from the file. These three files break one field each. The 34 is 32 plus the two bytes
    // of the end mark, the value a size that included the table would have.
    Bytes counted = table_file("", hex("61 01 00 41 00 00"));
    put16(counted, 54, 1);
    Bytes sized = table_file("", hex("00 00"));
    put32(sized, 48, 34);
    Bytes started = table_file("", hex("00 00"));
    put16(started, 56, 34);
    // A record is a key byte, a length, a third byte of 00 and the text, and a key of 00 begins
    // the end mark. So in "61 00 00 00 00 00" the first three bytes are a record with no text, the
    // mark is at 3 and 4, and one byte is left over. The long table is one byte above the limit
    // and is refused for its length, not for its records.
    const Case cases[] = {
        {"no table", table_file("", {}), "the table has no end mark 00 00"},
        {"half an end mark", table_file("", hex("00")), "truncated inside the table's end mark"},
        {"end mark not 00 00", table_file("", hex("00 01")),
         "the end mark at table offset 0 is 00 01, not 00 00"},
        {"bytes after the end", table_file("", hex("61 00 00 00 00 00")),
         "1 bytes after the table's end mark at table offset 3"},
        {"record cut short", table_file("", hex("61 01")),
         "truncated inside the record at table offset 0"},
        {"third byte", table_file("", hex("61 01 01 41 00 00")),
         "record at table offset 0: its third byte is 01, not 00"},
        {"text past the end", table_file("", hex("61 05 00 41 00 00")),
         "record at table offset 0: its text of 5 bytes runs past the end of the file"},
        {"end mark missing after a record", table_file("", hex("61 01 00 41")),
         "the table has no end mark 00 00"},
        {"entry count", counted,
         "direct-translation table with entry count 1, data start 32 "
         "and size 32 (not 0, 32 and 32)"},
        {"size", sized, "direct-translation table with entry count 0, data start 32 and size 34"},
        {"data start", started, "direct-translation table with entry count 0, data start 34"},
        {"too long", table_file("", Bytes(65521, 0x41)),
         "a table of 65521 bytes, more than the 65520 a table holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lexdump::ReadResult r = read(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// Whatever the bytes, the reader answers; the sanitizer build watches every read.
TEST_F(ReaderTest, AnyBytesGiveAnAnswer) {
    // One file of each layout, with a plain one in format 10 added for eight-bit keys together
    // with seven-bit values, so that the changes reach each way of reading a record.
    const Bytes files[] = {
        compiled(kSource),
        compiled("format_options = 10\nENTRY_BEGIN:\n\xB0x|y = \xB0\xA1\nz * \xC0\xC1\xC0\xC2\n"),
        compiled(kWubiSource),
        table_file("", hex("61 03 00 78 79 7A 41 01 00 41 00 00")),
    };
    std::uint32_t seed = 7;
    // A linear congruential generator whose 32 bits wrap around. The low 8 bits are dropped
    // because in such a generator they repeat after short cycles. The fixed seed makes a failing
    // round repeat.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const Bytes& good : files) {
        for (int round = 0; round < 3000; round++) {
            Bytes f = good;
            int changes = 1 + next() % 4;
            for (int i = 0; i < changes; i++)
                f[next() % f.size()] = static_cast<std::uint8_t>(next());
            // Cut only after the bytes are changed, since the new size may be 0 and the changes
            // take a remainder by the size. The file gets shorter or keeps its length, never
            // longer.
            if (next() % 4 == 0)
                f.resize(next() % (f.size() + 1));
            lexdump::ReadResult r = read(f);
            // A changed file may still be valid, for example when only a code in a value differs,
            // so no answer is expected in advance. What must hold is that a failure comes with a
            // text and a success without one.
            EXPECT_EQ(r.ok, r.error.empty());
        }
    }
}

} // namespace
} // namespace dumptest
