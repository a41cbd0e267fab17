// The round trip over generated sources: compile, read back, write the source, compile
// again, and the two files are the same bytes; for every format number.
#include "dict/dump/dump_listing.h"
#include "dict/dump/source_writer.h"
#include "dict/dump/tests/dump_fixture.h"

#include <random>

namespace dumptest {
namespace {

using Rng = std::mt19937;

// The result runs from 0 to n - 1, and n must be at least 1, since the remainder by 0 is
// undefined. The sequence of mt19937 is fixed by the C++ standard, while the library's
// distributions may differ between implementations, so the plain remainder is used.
int pick(Rng& rng, int n) {
    return static_cast<int>(rng() % static_cast<unsigned>(n));
}

// Each call takes one number from the generator. Adding, removing or moving a call therefore
// changes everything drawn after it, and with it the sources a fixed seed stands for.
bool chance(Rng& rng, int one_in) {
    return pick(rng, one_in) == 0;
}

std::string random_header(Rng& rng, int format) {
    std::string h;
    if (chance(rng, 2)) {
        std::string name;
        for (int i = 0, n = 1 + pick(rng, 10); i < n; i++)
            name += static_cast<char>("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"[pick(rng, 37)]);
        h += "dictionary_name = " + name + "\n";
    }
    // The range is -100 to 499, past a byte at both ends. The writer gives back the reduced
    // number: source_writer_test.cpp expects 44 for 300.
    if (chance(rng, 2))
        h += "code_type = " + std::to_string(pick(rng, 600) - 100) + "\n";
    if (chance(rng, 3))
        h += "char_set = " + std::to_string(pick(rng, 9)) + "\n";
    // 0x21 + 0xDE = 0xFF is the highest byte, so blank, line end and Ctrl-Z never occur here; the
    // writer refuses a file with one of those as access character.
    if (chance(rng, 2))
        h += std::string("access_char = ") + static_cast<char>(0x21 + pick(rng, 0xDF)) + "\n";
    if (chance(rng, 3))
        h += "sort_flag = " + std::to_string(pick(rng, 256)) + "\n";
    for (const char* flag : {"default_flag", "cue_flag", "fast_feed", "partial_match"})
        if (chance(rng, 2))
            h += std::string(flag) + " = " + std::to_string(pick(rng, 3)) + "\n";
    if (chance(rng, 2))
        h += "last_choice = " + std::to_string(pick(rng, 3)) + "\n";
    if (chance(rng, 4))
        h += "# a comment line\n";
    // The line is always present. One time in four it has 256 added, a bit above the 0 to 255 that
    // the callers pass.
    h += "format_options = " + std::to_string(format + (chance(rng, 4) ? 256 : 0)) + "\n";
    return h;
}

// One key alternative: mostly lower-case letters, at times any byte a key field carries.
std::string random_key(Rng& rng, bool eight_bit) {
    std::string key;
    // Only eight-bit formats get an empty key, one time in eight; otherwise a key has one to five
    // characters.
    for (int i = 0, n = (eight_bit && chance(rng, 8)) ? 0 : 1 + pick(rng, 5); i < n; i++) {
        int kind = pick(rng, 10);
        if (kind < 6)
            key += static_cast<char>('a' + pick(rng, 26));
        else if (kind < 8)
            key += "AZ09#~|/\\"[pick(rng, 9)];
        else if (eight_bit)
            key += static_cast<char>(0x80 + pick(rng, 0x7F));
        else
            key += static_cast<char>(0x21 + pick(rng, 0x5E));
    }
    // The compiler refuses a key that begins with a slash and stops reading there.
    if (!key.empty() && key[0] == '/')
        key[0] = 's';
    return key;
}

std::string random_key_field(Rng& rng, bool eight_bit) {
    std::string field;
    for (int i = 0, n = 1 + pick(rng, 3); i < n; i++) {
        std::string alt = lexdump::escaped(random_key(rng, eight_bit));
        // A bar starts a new key, while a slash adds to the key before it: bj/ing stands for bj
        // and bjing. Keys in the dictionary can thus be longer than the five characters of one
        // alternative.
        std::string sep = i == 0 ? "" : chance(rng, 3) ? "/" : "|";
        // The limit of 39 bytes applies to the field as written, so the separator and the escaping
        // backslashes count too.
        if (field.size() + sep.size() + alt.size() > 39)
            break;
        field += sep + alt;
    }
    // A single empty key would leave nothing before the separator; a lone backslash is how a
    // source writes it.
    if (field.empty())
        field = "\\";
    // A line that starts with # is a comment, so the entry would be lost. Only the first character
    // matters; a # further on stays as it is.
    if (field[0] == '#')
        field.insert(0, 1, '\\');
    return field;
}

// Codes of GB2312 text, with runs of consecutive codes, at times ASCII pairs and an odd
// last byte.
std::string random_value(Rng& rng) {
    std::string v;
    int n = chance(rng, 10) ? 1 + pick(rng, 140) : 1 + pick(rng, 8);
    std::uint8_t lead = static_cast<std::uint8_t>(0xB0 + pick(rng, 4));
    std::uint8_t trail = static_cast<std::uint8_t>(0xA1 + pick(rng, 90));
    for (int i = 0; i < n; i++) {
        // An ASCII pair leaves lead and trail alone, so a run of codes can go on after it.
        if (chance(rng, 12)) {
            v += static_cast<char>(0x21 + pick(rng, 0x5E));
            v += static_cast<char>(0x21 + pick(rng, 0x5E));
            continue;
        }
        // Two times in three a new code is drawn; otherwise the next one follows, as B0A2 after
        // B0A1. At 0xFE a new code is forced, so trail never reaches 0xFF.
        if (!chance(rng, 3) || trail >= 0xFE) {
            lead = static_cast<std::uint8_t>(0xB0 + pick(rng, 4));
            trail = static_cast<std::uint8_t>(0xA1 + pick(rng, 90));
        } else {
            trail++;
        }
        v += static_cast<char>(lead);
        v += static_cast<char>(trail);
    }
    // 0x41 and 0xC1 differ only in bit 7. The plain form drops such an odd byte, while the
    // seven-bit form keeps it and gives it back with bit 7 set.
    if (chance(rng, 4))
        v += static_cast<char>(chance(rng, 2) ? 0x41 : 0xC1);
    return v;
}

std::string random_source(Rng& rng, int format, int lines) {
    const bool eight_bit = format & lex::kEightBitKeys;
    std::string s = random_header(rng, format) + "ENTRY_BEGIN:\n";
    for (int i = 0, n = pick(rng, lines + 1); i < n; i++) {
        s += random_key_field(rng, eight_bit);
        s += chance(rng, 8) ? " * " : chance(rng, 10) ? " -> " : " = ";
        s += random_value(rng);
        // Numbers run from 0 to 299, whether or not the header turns last_choice on. They cover 0,
        // which is stored as FF, and numbers past a byte, as 300 comes back as 44.
        if (chance(rng, 3))
            s.append(" ").append(std::to_string(pick(rng, 300)));
        s += "\n";
    }
    return s;
}

// A source the two-letter layout takes: keys of lower-case letters (any further
// characters after the first two), no LB_List values; with bit 2 and without bit 1 values
// the estimate keeps plain; with bit 3 no entries at all, as no eight-bit key fits.
std::string random_wubi_source(Rng& rng, int format, int lines) {
    std::string s = random_header(rng, format) + "ENTRY_BEGIN:\n";
    if (format & lex::kEightBitKeys)
        return s;
    // In these formats random_value will not do: it makes longer values and odd last bytes, and
    // even two codes with an odd byte can be compressed, where two codes alone stay plain.
    const bool keep_plain = (format & lex::kCompressedValues) && !(format & lex::kSevenBitValues);
    for (int i = 0, n = pick(rng, lines + 1); i < n; i++) {
        std::string field;
        for (int a = 0, alts = 1 + pick(rng, 3); a < alts; a++) {
            // The first character is a letter, so the field needs none of the care for a leading
            // slash or # that random_key_field takes.
            std::string key(1, static_cast<char>('a' + pick(rng, 26)));
            if (!chance(rng, 4))
                key += static_cast<char>('a' + pick(rng, 26));
            // A tail is added only after two letters; behind a single letter its first character
            // would become the second of the key and might not be a letter.
            for (int t = 0, tail = key.size() == 2 && chance(rng, 2) ? pick(rng, 3) : 0; t < tail;
                 t++)
                key += chance(rng, 4) ? "|/\\~#A1"[pick(rng, 7)]
                                      : static_cast<char>('a' + pick(rng, 26));
            if (field.size() + 1 + lexdump::escaped(key).size() > 39)
                break;
            if (a > 0)
                field += '|';
            field += lexdump::escaped(key);
        }
        std::string value;
        if (keep_plain) {
            for (int c = 0, codes = 1 + pick(rng, 2); c < codes; c++) {
                value += static_cast<char>(0xB0 + pick(rng, 4));
                value += static_cast<char>(0xA1 + pick(rng, 90));
            }
        } else {
            value = random_value(rng);
        }
        s += field + " = " + value;
        if (chance(rng, 3))
            s.append(" ").append(std::to_string(pick(rng, 300)));
        s += "\n";
    }
    return s;
}

// A direct-translation source: characters as themselves, by number, after a backslash;
// texts of any bytes a value field carries, up to 255 of them.
std::string random_table_source(Rng& rng, int lines) {
    std::string s = random_header(rng, pick(rng, 256)) + "direct_transl = 1\nENTRY_BEGIN:\n";
    for (int i = 0, n = pick(rng, lines + 1); i < n; i++) {
        std::string key;
        switch (pick(rng, 5)) {
        case 0:
            // The number lies between 1 and 767 and is never a multiple of 256, so its low byte is
            // never 0: 255 + 512 = 767, and 1 + 256 = 257.
            key = std::string("\\") + std::to_string(1 + pick(rng, 255) + 256 * pick(rng, 3));
            break;
        case 1:
            key = std::string("\\") + "\\#ab|x"[pick(rng, 6)];
            break;
        case 2:
            key = "\\";
            break;
        default:
            key = std::string(1, static_cast<char>(0x21 + pick(rng, 0xDE)));
            // A leading # would make the line a comment, and a leading backslash would start one
            // of the escaped forms above.
            if (key[0] == '#' || key[0] == '\\')
                key = "q";
            if (chance(rng, 3))
                key += "xyz";
        }
        std::string text;
        for (int c = 0, len = chance(rng, 6) ? 0 : 1 + pick(rng, chance(rng, 8) ? 255 : 6); c < len;
             c++)
            text += static_cast<char>(0x21 + pick(rng, 0xDF));
        s += key + " = " + text + "\n";
        if (chance(rng, 10))
            s += "# a comment line\n\n";
    }
    return s;
}

// A failed ASSERT in round_trip leaves only that function, so the loops of the tests go on with
// their next source.
class RoundTripTest : public lextest::DictTest {
  protected:
    // compile, read, write the source, compile again: the same bytes; and the source of
    // the rebuilt file is the same source.
    void round_trip(const std::string& source) {
        Bytes file = compiled(source);
        lexdump::ReadResult r = read(file);
        ASSERT_TRUE(r.ok) << r.error;
        lexdump::SourceResult s = lexdump::write_source(r.dict);
        ASSERT_TRUE(s.ok) << s.error;
        lex::Compiled again = lex::compile_source(s.text);
        ASSERT_TRUE(again.written) << again.err;
        // The files are compared, not the sources, because the writer has its own spelling:
        // comments go, and bj/ing comes back as bj|bjing.
        EXPECT_EQ(again.bytes, file) << s.text;
        lexdump::ReadResult r2 = read(again.bytes);
        ASSERT_TRUE(r2.ok) << r2.error;
        EXPECT_EQ(lexdump::write_source(r2.dict).text, s.text);
    }
};

TEST_F(RoundTripTest, EveryPlainFormatNumber) {
    Rng rng(2024);
    // Even numbers have bit 0 clear, which selects the plain layout; the odd ones need the
    // narrower sources of random_wubi_source.
    for (int format = 0; format < 256; format += 2) {
        for (int round = 0; round < 3; round++) {
            std::string source = random_source(rng, format, 12);
            SCOPED_TRACE(source);
            round_trip(source);
        }
    }
}

TEST_F(RoundTripTest, EveryTwoLetterFormatNumber) {
    Rng rng(77);
    for (int format = 1; format < 256; format += 2) {
        for (int round = 0; round < 3; round++) {
            std::string source = random_wubi_source(rng, format, 12);
            SCOPED_TRACE(source);
            round_trip(source);
        }
    }
    // These are the odd formats below 8. From 9 to 15 the eight-bit key bit is set, and the source
    // would have no entries however many lines are asked for.
    for (int format : {1, 3, 5, 7}) {
        std::string source = random_wubi_source(rng, format, 600);
        SCOPED_TRACE(source);
        round_trip(source);
    }
}

TEST_F(RoundTripTest, DirectTranslationTables) {
    Rng rng(31);
    for (int round = 0; round < 60; round++) {
        std::string source = random_table_source(rng, round < 50 ? 12 : 300);
        SCOPED_TRACE(source);
        round_trip(source);
    }
}

TEST_F(RoundTripTest, LargerDictionariesOfTheValueAndKeyForms) {
    Rng rng(99);
    // The even numbers up to 14 are the eight combinations of seven-bit values, compressed values
    // and eight-bit keys.
    for (int format : {0, 2, 4, 6, 8, 10, 12, 14}) {
        for (int round = 0; round < 4; round++) {
            std::string source = random_source(rng, format, 400);
            SCOPED_TRACE(source);
            round_trip(source);
        }
    }
}

TEST_F(RoundTripTest, LargestDictionary) {
    // 15000 entries, data area 65500 bytes.
    std::string source = "format_options = 4\nENTRY_BEGIN:\n";
    // An entry takes its key, a count byte and a two-byte code: 9500 one-letter keys of 4 bytes
    // and 5500 two-letter keys of 5 make 38000 + 27500 = 65500. A single code stays plain under
    // format 4, which this sum relies on. Entry 9500 has the key kb and the code B0A7.
    for (int i = 0; i < 15000; i++) {
        std::string key(1, static_cast<char>('a' + i % 26));
        if (i >= 9500)
            key += static_cast<char>('a' + i / 26 % 26);
        source += key + " = \xB0" + static_cast<char>(0xA1 + i % 94) + "\n";
    }
    round_trip(source);
}

// Files changed here and there: whatever reads as a dictionary lists without harm, and
// whatever source the writer then writes compiles back into that very file.
TEST_F(RoundTripTest, ChangedFilesNeverGetAWrongSource) {
    Rng rng(5);
    std::vector<Bytes> files;
    for (int format : {0, 2, 4, 8, 12, 6})
        files.push_back(compiled(random_source(rng, format, 30)));
    for (int format : {1, 3, 5})
        files.push_back(compiled(random_wubi_source(rng, format, 30)));
    files.push_back(compiled(random_table_source(rng, 20)));
    for (const Bytes& good : files) {
        // The size also keeps the range given to pick below positive, at least 80 - 48 = 32.
        ASSERT_GE(good.size(), 80u);
        for (int round = 0; round < 400; round++) {
            // Each round starts from the good file, so at most three bytes ever differ from it.
            // Offsets below 48 hold the file header and stay untouched.
            Bytes f = good;
            for (int i = 0, n = 1 + pick(rng, 3); i < n; i++)
                f[48 + pick(rng, static_cast<int>(f.size()) - 48)] =
                    static_cast<std::uint8_t>(rng());
            lexdump::ReadResult r = read(f);
            if (!r.ok)
                continue;
            // Nothing is compared here; the listing only has to get through the changed
            // dictionary, and its output is dropped.
            lexdump::print_listing(r.dict, out.file(), err.file());
            out.clear();
            lexdump::SourceResult s = lexdump::write_source(r.dict);
            // A refusal is a valid outcome, as many changed files have no source. Only a source
            // that is written has to give back f, changes included.
            if (s.ok) {
                EXPECT_EQ(lexdump::check_round_trip(s.text, f), "") << s.text;
            }
        }
    }
}

} // namespace
} // namespace dumptest
