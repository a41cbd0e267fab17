// Fuzz target: random bytes through both charset modules in both directions, in the glibc
// step as iconv(3) drives it, in one piece and in random pieces into random output buffers.
// Checks: no crash and no read or write outside the buffers (each piece and each output
// buffer an allocation of its own); the pieces give what one piece gives, the error and its
// place included, with invalid input stopping the conversion or skipped; the decoders to
// glibc's internal form give what the 8-bit ones and the system's conversion give; the encoders
// from the internal form, given the bytes as UCS-4 and Unicode text made from them (characters
// of the charset, characters it lacks that the system transliterates, to nothing among them,
// and values that are no characters), give what the system's conversion to the 8-bit charset
// and the 8-bit encoder give, plain, skipping, transliterating and both, the place of an error
// included; and text of the charset made from the bytes encodes, decodes back to itself, and
// encodes as the fold program's model folds it on every line the program cuts no character of.
#include "fuzz/convert_model.h"
#include "fuzz/fuzz_support.h"
#include "iconv/charset_tables.h"
#include "iconv/tests/feed.h"
#include "iconv/tests/texts.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using iconvtest::converted;
using iconvtest::feeding;

struct module {
    const iconvmod::conversion& decode;
    const iconvmod::conversion& encode;
    const iconvmod::conversion& to_internal;
    const iconvmod::conversion& from_internal;
    bool gb; // GB2312 and HZ, else BIG5 and the seven-bit form
};
const module modules[] = {{iconvmod::hz_to_euc_cn, iconvmod::euc_cn_to_hz, iconvmod::hz_to_internal,
                           iconvmod::internal_to_hz, true},
                          {iconvmod::big5_form_to_big5, iconvmod::big5_to_big5_form,
                           iconvmod::big5_form_to_internal, iconvmod::internal_to_big5_form,
                           false}};

// The same bytes fed in pieces of random sizes into random output buffers: the same result.
// (Transliterated, a buffer holds the longest substitute of the C locale and an escape.)
void check_split(const iconvmod::conversion& conv, const std::string& in, std::mt19937& random,
                 bool ignore, bool translit = false) {
    feeding whole{0, 8192, ignore};
    converted one = iconvtest::through_step(conv, in, whole, ignore, translit);
    for (int round = 0; round < 3; ++round) {
        feeding how{1 + random() % (round == 0 ? 3 : 300), (translit ? 10 : 6) + random() % 60,
                    ignore};
        converted pieces = iconvtest::through_step(conv, in, how, ignore, translit);
        FUZZ_CHECK(pieces.out == one.out);
        FUZZ_CHECK(pieces.error == one.error);
        FUZZ_CHECK(pieces.at == one.at);
    }
}

// The characters of two bytes of the charset, as its table has them.
std::vector<std::string> characters_of(bool gb) {
    std::vector<std::string> chars;
    for (int lead = 0xA1; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            auto l = static_cast<std::uint8_t>(lead), t = static_cast<std::uint8_t>(trail);
            if (gb ? iconvmod::gb2312_has(l, t) : iconvmod::big5_has(l, t))
                chars.push_back({static_cast<char>(l), static_cast<char>(t)});
        }
    }
    return chars;
}

// Text of the charset: ASCII bytes as they are, any other byte with the next one picks a
// character of the charset.
std::string charset_text(std::span<const uint8_t> bytes, bool gb) {
    static const std::vector<std::string> in_gb2312 = characters_of(true);
    static const std::vector<std::string> in_big5 = characters_of(false);
    const std::vector<std::string>& chars = gb ? in_gb2312 : in_big5;
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] < 0x80) {
            text += static_cast<char>(bytes[i]);
        } else if (i + 1 < bytes.size()) {
            text += chars[(bytes[i] << 8 | bytes[i + 1]) % chars.size()];
            ++i;
        }
    }
    return text;
}

void check_text(const module& m, const std::string& text, std::mt19937& random) {
    converted encoded = iconvtest::through_step(m.encode, text);
    FUZZ_CHECK(encoded.error == 0);
    converted decoded = iconvtest::through_step(m.decode, encoded.out);
    FUZZ_CHECK(decoded.error == 0);
    FUZZ_CHECK(decoded.out == text);
    check_split(m.encode, text, random, false);
    check_split(m.decode, encoded.out, random, false);

    model::Bytes folded =
        model::fold_program(m.gb ? converttest::model_fold_gb : converttest::model_fold_big5,
                            std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    using iconvtest::lines_of;
    std::vector<std::string> in = lines_of(text), mine = lines_of(encoded.out),
                             theirs = lines_of(std::string(folded.begin(), folded.end()));
    FUZZ_CHECK(mine.size() == in.size() && theirs.size() == in.size());
    const auto set = m.gb ? iconvtest::charset::gb2312 : iconvtest::charset::big5;
    for (std::size_t i = 0; i < in.size(); ++i)
        FUZZ_CHECK(iconvtest::cut_by_a_chunk(set, in[i]) || mine[i] == theirs[i]);
}

// The decoder to glibc's internal form: what the 8-bit decoder gives, through the system's own
// conversion of the 8-bit charset (whose table the modules were built from).
void check_internal(const module& m, const std::string& in, std::mt19937& random) {
    for (bool ignore : {false, true}) {
        converted eight_bit = iconvtest::through_step(m.decode, in, {}, ignore);
        converted wide = iconvtest::through_step(m.to_internal, in, {}, ignore);
        converted want =
            iconvtest::through_iconv("WCHAR_T", m.gb ? "GB2312" : "BIG5", eight_bit.out);
        FUZZ_CHECK(want.error == 0);
        FUZZ_CHECK(wide.out == want.out);
        FUZZ_CHECK(wide.error == eight_bit.error && wide.at == eight_bit.at);
        check_split(m.to_internal, in, random, ignore);
    }
}

// Unicode text made from the bytes, as UCS-4: three bytes a character pick its kind and value.
std::string unicode_text(std::span<const uint8_t> bytes, bool gb) {
    // Characters the charsets lack: transliterated to text, to GB2312 and BIG5 characters (in
    // C.UTF-8; '?' in C), to nothing; given nothing; no characters at all.
    static const std::uint32_t lacking[] = {
        0x20AC, 0x00E9, 0x00B5, 0x00BD,  0x0386,  0x33AF, 0x00B7, 0x2014,   0x5011,     0x1F600,
        0x2060, 0x200B, 0xFEFF, 0xE0001, 0xE007F, 0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF, 0xFFFD};
    std::string text;
    auto put = [&](std::uint32_t c) {
        char four[4];
        std::memcpy(four, &c, 4);
        text.append(four, 4);
    };
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t pick = bytes[i + 1] << 8 | bytes[i + 2];
        switch (bytes[i] % 8) {
        case 0:
        case 1:
        case 2:
            put(bytes[i + 1] < 0x80 ? bytes[i + 1] : bytes[i + 1] % 3 == 0 ? '~' : '\n');
            break;
        case 3:
            put(lacking[pick % std::size(lacking)]);
            break;
        case 4:
            put(pick); // anything in the Basic Multilingual Plane
            break;
        default: {
            // A character of the charset, through the system's own table.
            const std::uint16_t* codes = gb ? iconvmod::gb2312_hz_codes : iconvmod::big5_form_codes;
            const std::uint8_t* blocks =
                gb ? iconvmod::gb2312_hz_blocks : iconvmod::big5_form_blocks;
            std::uint32_t c = 0x4E00 + pick % (0x9FA6 - 0x4E00);
            while (iconvmod::code_of(blocks, codes, c) < 0x100 && c < 0x9FA5)
                ++c;
            put(c);
        }
        }
    }
    return text;
}

// The encoder from the internal form beside the system's conversion to the 8-bit charset and
// the 8-bit encoder, in each of the four ways of treating what the charset lacks.
void check_from_internal(const module& m, const std::string& in, std::mt19937& random) {
    const char* eight_bit = m.gb ? "GB2312" : "BIG5";
    for (int way = 0; way < 4; ++way) {
        bool ignore = (way & 1) != 0, translit = (way & 2) != 0;
        std::string suffix = std::string(translit ? "//TRANSLIT" : "") + (ignore ? "//IGNORE" : "");
        feeding how{0, 8 * in.size() + 64, ignore};
        converted ours = iconvtest::through_step(m.from_internal, in, how, ignore, translit);
        converted system = iconvtest::through_iconv(eight_bit + suffix, "WCHAR_T", in, how);
        FUZZ_CHECK(ours.error == system.error);
        FUZZ_CHECK(ours.at == system.at);
        if (ours.error == 0) {
            converted folded = iconvtest::through_step(m.encode, system.out);
            FUZZ_CHECK(folded.error == 0);
            FUZZ_CHECK(ours.out == folded.out);
        } else {
            // Up to the error, as the 8-bit text up to it is.
            converted before = iconvtest::through_step(m.from_internal, in.substr(0, ours.at), how,
                                                       ignore, translit);
            converted folded = iconvtest::through_step(m.encode, system.out);
            FUZZ_CHECK(before.error == 0 && before.out == folded.out);
        }
        check_split(m.from_internal, in, random, ignore, translit);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes input(data, size);
    std::mt19937 random(input.word());
    std::span<const uint8_t> rest = input.rest();
    std::string bytes(reinterpret_cast<const char*>(rest.data()), rest.size());
    for (const module& m : modules) {
        for (const iconvmod::conversion* conv : {&m.decode, &m.encode}) {
            check_split(*conv, bytes, random, false);
            check_split(*conv, bytes, random, true);
        }
        check_internal(m, bytes, random);
        check_text(m, charset_text(rest, m.gb), random);
        check_from_internal(m, bytes, random);
        check_from_internal(m, unicode_text(rest, m.gb), random);
    }
    return 0;
}
