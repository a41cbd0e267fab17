// The encoders from glibc's internal form beside the way through the system's own conversion to
// the 8-bit charset (then the module's 8-bit step, which the peer tests hold to simpfold and
// tradfold): every character of Unicode and values past it, plain, with -c, and with //TRANSLIT
// in the C locale and in C.UTF-8; texts in pieces of every size; and conversions in many threads
// at once, each in a locale of its own.
#include "iconv/tests/feed.h"
#include "iconv/tests/texts.h"

#include <cstring>
#include <gtest/gtest.h>
#include <locale.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using iconvtest::charset;
using iconvtest::converted;
using iconvtest::feeding;
using iconvtest::through_iconv;

struct module {
    const char* name;
    const char* eight_bit;
    const iconvmod::conversion& from_internal;
};
const module modules[] = {{"HZ-GB-2312", "GB2312", iconvmod::internal_to_hz},
                          {"KIROS-BIG5-7BIT", "BIG5", iconvmod::internal_to_big5_form}};

void append_ucs4(std::string& text, std::uint32_t c) {
    char bytes[4];
    std::memcpy(bytes, &c, 4);
    text.append(bytes, 4);
}

// Every value from `first` to `last` by `stride`, a line feed after every 60.
std::string characters(std::uint32_t first, std::uint32_t last, std::uint32_t stride = 1) {
    std::string text;
    int on_line = 0;
    for (std::uint64_t c = first; c <= last; c += stride) {
        append_ucs4(text, static_cast<std::uint32_t>(c));
        if (++on_line == 60) {
            append_ucs4(text, '\n');
            on_line = 0;
        }
    }
    return text;
}

// All of the Basic Multilingual Plane, every 61st value above it up to past Unicode's end, and
// values with the sign bit set.
std::string all_characters() {
    std::string text = characters(0, 0xFFFF) + characters(0x10000, 0x120000, 61);
    text += characters(0xE0000, 0xE0080) + characters(0x7FFFFFF0, 0x80000010);
    append_ucs4(text, 0xFFFFFFFF);
    return text;
}

// The way through the system's own 8-bit charset: what it converts the text to, then the
// module's step from that charset.
converted through_8_bit(const module& m, const std::string& suffix, const std::string& text,
                        feeding how = {}) {
    converted eight_bit = through_iconv(std::string(m.eight_bit) + suffix, "WCHAR_T", text, how);
    converted folded = through_iconv(m.name, m.eight_bit, eight_bit.out);
    EXPECT_EQ(folded.error, 0);
    folded.error = eight_bit.error;
    folded.at = eight_bit.at;
    folded.eilseq_seen = eight_bit.eilseq_seen;
    folded.irreversible = eight_bit.irreversible;
    return folded;
}

class locale_scope {
  public:
    explicit locale_scope(const char* name) : chosen_(newlocale(LC_ALL_MASK, name, nullptr)) {
        if (chosen_ != nullptr)
            before_ = uselocale(chosen_);
    }
    ~locale_scope() {
        if (chosen_ != nullptr) {
            uselocale(before_);
            freelocale(chosen_);
        }
    }
    locale_scope(const locale_scope&) = delete;
    locale_scope& operator=(const locale_scope&) = delete;
    bool ok() const { return chosen_ != nullptr; }

  private:
    locale_t chosen_;
    locale_t before_ = nullptr;
};

TEST(FromUnicode, EveryCharacterAsTheSystemsCharsetConvertsIt) {
    const std::string text = all_characters();
    for (const module& m : modules) {
        SCOPED_TRACE(m.name);
        feeding skipping{0, 4096, true};
        converted ours = through_iconv(std::string(m.name) + "//IGNORE", "WCHAR_T", text, skipping);
        converted theirs = through_8_bit(m, "//IGNORE", text, skipping);
        EXPECT_EQ(ours.error, 0);
        EXPECT_TRUE(ours.out == theirs.out) << "with invalid characters skipped";
        EXPECT_GT(ours.eilseq_seen, 0);
        // In process too, as the step's own caller.
        converted in_process = iconvtest::through_step(m.from_internal, text, skipping, true);
        EXPECT_TRUE(in_process.out == theirs.out) << "in process";

        // Without skipping, from places all over the text: the first character the charset
        // lacks stops both at the same place.
        const std::string_view all(text);
        for (std::size_t k = 0; k < 400; ++k) {
            std::size_t start = all.size() / 4 * k / 400 * 4;
            converted one = through_iconv(m.name, "WCHAR_T", all.substr(start));
            converted other = through_iconv(m.eight_bit, "WCHAR_T", all.substr(start));
            ASSERT_EQ(one.error, other.error) << "from " << start;
            ASSERT_EQ(one.at, other.at) << "from " << start;
        }
    }
}

TEST(FromUnicode, TransliterationAsTheSystemsCharsetTransliterates) {
    const std::string text = all_characters();
    for (const char* locale : {"C", "C.UTF-8"}) {
        locale_scope scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const module& m : modules) {
            SCOPED_TRACE(std::string(m.name) + " in " + locale);
            // In one call (a call that fills the buffer gives back no count).
            feeding at_once{0, 4 * text.size()};
            converted ours =
                through_iconv(std::string(m.name) + "//TRANSLIT", "WCHAR_T", text, at_once);
            converted theirs = through_8_bit(m, "//TRANSLIT", text, at_once);
            EXPECT_EQ(ours.error, theirs.error);
            EXPECT_EQ(ours.at, theirs.at);
            EXPECT_TRUE(ours.out == theirs.out);
            EXPECT_EQ(ours.irreversible, theirs.irreversible) << "characters replaced";
            // Both at once: what cannot be transliterated is skipped.
            feeding skipping{0, 4096, true};
            ours = through_iconv(std::string(m.name) + "//TRANSLIT//IGNORE", "WCHAR_T", text,
                                 skipping);
            theirs = through_8_bit(m, "//TRANSLIT//IGNORE", text, skipping);
            EXPECT_TRUE(ours.out == theirs.out) << "//TRANSLIT//IGNORE";
            EXPECT_EQ(ours.error, theirs.error);
        }
    }
}

// Text of the charset with characters it lacks among it: some that the C locale and C.UTF-8
// transliterate alike, some that they do not, some that neither does.
std::string mixed_text(charset set, std::uint64_t seed, std::size_t bytes) {
    std::string utf8 = iconvtest::to_utf8(set, iconvtest::random_text(set, seed, bytes, 120));
    const char* lacking[] = {"€", "é", "µ", "½", "們", "们", "😀", "\u0386", "\u33AF", "\u00B7"};
    std::mt19937_64 random(seed);
    std::string mixed;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
            ++n;
        mixed.append(utf8, i, n);
        i += n;
        if (random() % 9 == 0)
            mixed += lacking[random() % std::size(lacking)];
    }
    return mixed;
}

TEST(FromUnicode, TransliteratedTextInPiecesGivesWhatOneCallGives) {
    locale_scope scope("C.UTF-8");
    ASSERT_TRUE(scope.ok());
    std::mt19937_64 random(5);
    for (const module& m : modules) {
        charset set = std::strcmp(m.eight_bit, "GB2312") == 0 ? charset::gb2312 : charset::big5;
        std::string utf8 = mixed_text(set, 17, 8000);
        const std::string to = std::string(m.name) + "//TRANSLIT";
        converted whole = through_iconv(to, "UTF-8", utf8);
        ASSERT_EQ(whole.error, 0);
        converted theirs = through_iconv(
            m.name, m.eight_bit,
            through_iconv(std::string(m.eight_bit) + "//TRANSLIT", "UTF-8", utf8).out);
        EXPECT_TRUE(whole.out == theirs.out) << m.name << ": the way through the 8-bit charset";
        for (std::size_t piece : {1, 2, 3, 5, 64, 255, 1000}) {
            // Room for "~}" and the longest substitute, "rad/s^2".
            feeding how{piece, 16 + random() % 40};
            SCOPED_TRACE(std::string(m.name) + ", pieces of " + std::to_string(piece) +
                         ", output buffer " + std::to_string(how.room));
            converted in_pieces = through_iconv(to, "UTF-8", utf8, how);
            EXPECT_EQ(in_pieces.error, 0);
            EXPECT_TRUE(in_pieces.out == whole.out) << "from UTF-8";
            // UCS-4 straight into the step, cut anywhere.
            std::string wide = through_iconv("WCHAR_T", "UTF-8", utf8).out;
            in_pieces = through_iconv(to, "WCHAR_T", wide, how);
            EXPECT_EQ(in_pieces.error, 0);
            EXPECT_TRUE(in_pieces.out == whole.out) << "from the internal form";
            in_pieces = iconvtest::through_step(m.from_internal, wide, how, false, true);
            EXPECT_TRUE(in_pieces.out == whole.out) << "in process";
        }
    }
}

TEST(FromUnicode, ThreadsTransliterateEachInItsOwnLocale) {
    // é is e in C.UTF-8 and ? in C for BIG5, µ is GB2312's μ in C.UTF-8 and u in C.
    struct job {
        const module* m;
        const char* locale;
        std::string utf8;
        std::string want;
    };
    std::vector<job> jobs;
    for (int k = 0; k < 8; ++k) {
        const module& m = modules[k % 2];
        charset set = k % 2 == 0 ? charset::gb2312 : charset::big5;
        job j{&m, k % 4 < 2 ? "C" : "C.UTF-8", mixed_text(set, 100 + k, 3000), {}};
        locale_scope scope(j.locale);
        EXPECT_TRUE(scope.ok());
        j.want = through_8_bit(m, "//TRANSLIT", through_iconv("WCHAR_T", "UTF-8", j.utf8).out).out;
        jobs.push_back(j);
    }
    ASSERT_NE(jobs[0].want, jobs[2].want) << "the locales transliterate differently";
    std::vector<int> wrong(jobs.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        threads.emplace_back([&, k] {
            locale_scope scope(jobs[k].locale);
            for (int round = 0; round < 25; ++round) {
                converted got = through_iconv(std::string(jobs[k].m->name) + "//TRANSLIT", "UTF-8",
                                              jobs[k].utf8, {0, 64});
                if (got.error != 0 || got.out != jobs[k].want)
                    ++wrong[k];
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (std::size_t k = 0; k < jobs.size(); ++k)
        EXPECT_EQ(wrong[k], 0) << "thread " << k << " (" << jobs[k].m->name << " in "
                               << jobs[k].locale << ")";
}

} // namespace
