// The round trip over generated sources: compile, read back, write the source, compile
// again, and the two files are the same bytes; for every format number.
#include "dump_fixture.h"
#include "dump_listing.h"
#include "source_writer.h"

#include <random>

namespace dumptest {
namespace {

using Rng = std::mt19937;

int pick(Rng& rng, int n) {
    return static_cast<int>(rng() % static_cast<unsigned>(n));
}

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
    if (chance(rng, 2))
        h += "code_type = " + std::to_string(pick(rng, 600) - 100) + "\n";
    if (chance(rng, 3))
        h += "char_set = " + std::to_string(pick(rng, 9)) + "\n";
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
    h += "format_options = " + std::to_string(format + (chance(rng, 4) ? 256 : 0)) + "\n";
    return h;
}

// One key alternative: mostly lower-case letters, at times any byte a key field carries.
std::string random_key(Rng& rng, bool eight_bit) {
    std::string key;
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

std::string escaped(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '|' || c == '/' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string random_key_field(Rng& rng, bool eight_bit) {
    std::string field;
    for (int i = 0, n = 1 + pick(rng, 3); i < n; i++) {
        std::string alt = escaped(random_key(rng, eight_bit));
        std::string sep = i == 0 ? "" : chance(rng, 3) ? "/" : "|";
        if (field.size() + sep.size() + alt.size() > 39)
            break;
        field += sep + alt;
    }
    if (field.empty())
        field = "\\";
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
        if (chance(rng, 12)) {
            v += static_cast<char>(0x21 + pick(rng, 0x5E));
            v += static_cast<char>(0x21 + pick(rng, 0x5E));
            continue;
        }
        if (!chance(rng, 3) || trail >= 0xFE) {
            lead = static_cast<std::uint8_t>(0xB0 + pick(rng, 4));
            trail = static_cast<std::uint8_t>(0xA1 + pick(rng, 90));
        } else {
            trail++;
        }
        v += static_cast<char>(lead);
        v += static_cast<char>(trail);
    }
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
        if (chance(rng, 3))
            s.append(" ").append(std::to_string(pick(rng, 300)));
        s += "\n";
    }
    return s;
}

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
        lexdump::Compiled again = lexdump::compile_source(s.text);
        ASSERT_TRUE(again.ok) << again.messages;
        EXPECT_EQ(again.bytes, file) << s.text;
        lexdump::ReadResult r2 = read(again.bytes);
        ASSERT_TRUE(r2.ok) << r2.error;
        EXPECT_EQ(lexdump::write_source(r2.dict).text, s.text);
    }
};

TEST_F(RoundTripTest, EveryPlainFormatNumber) {
    Rng rng(2024);
    for (int format = 0; format < 256; format += 2) {
        for (int round = 0; round < 3; round++) {
            std::string source = random_source(rng, format, 12);
            SCOPED_TRACE(source);
            round_trip(source);
        }
    }
}

TEST_F(RoundTripTest, LargerDictionariesOfTheValueAndKeyForms) {
    Rng rng(99);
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
    files.push_back(table_file("", hex("61 03 00 78 79 7A 41 01 00 41 5C 01 00 71 00 00")));
    for (const Bytes& good : files) {
        for (int round = 0; round < 400; round++) {
            Bytes f = good;
            for (int i = 0, n = 1 + pick(rng, 3); i < n; i++)
                f[48 + pick(rng, static_cast<int>(f.size()) - 48)] =
                    static_cast<std::uint8_t>(rng());
            lexdump::ReadResult r = read(f);
            if (!r.ok)
                continue;
            lexdump::print_listing(r.dict);
            out.clear();
            lexdump::SourceResult s = lexdump::write_source(r.dict);
            if (s.ok && r.dict.kind == lexdump::Kind::plain) {
                EXPECT_EQ(lexdump::check_round_trip(s.text, f), "") << s.text;
            }
        }
    }
}

} // namespace
} // namespace dumptest
