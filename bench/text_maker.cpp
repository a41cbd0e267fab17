// Text for the converter benchmark, drawn from a Zipf distribution over the characters.
#include "bench/text_maker.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace bench {

namespace {

// Generates repeatable Chinese text from one seeded generator. The characters of an encoding are
// first shuffled into ranks; a table of cumulative probabilities then turns random numbers into
// ranks, and lines are built from character runs and ASCII words until enough bytes are written.
// All draws advance the same state, so adding, removing or reordering one changes the text a seed
// gives from there on.
struct random {
    std::uint64_t state;
    std::uint64_t next() { // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // The top 53 bits over 2^53 fit a double exactly and give a value from 0 up to, but not
    // including, 1.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

using code = std::uint16_t;

struct character_set {
    std::vector<code> common; // in order of rank
    std::vector<code> rare;
};

// The characters, each group shuffled into an order of rank.
character_set characters(encoding enc, random& rng) {
    std::vector<code> common, rare;
    auto add = [](std::vector<code>& to, int lead_from, int lead_to, auto trails) {
        for (int lead = lead_from; lead <= lead_to; ++lead)
            for (int trail : trails)
                to.push_back(static_cast<code>(lead << 8 | trail));
    };
    std::vector<int> trails;
    if (enc == encoding::gb2312) {
        for (int t = 0xA1; t <= 0xFE; ++t)
            trails.push_back(t);
        // Lead 0xD7 is in neither range because GB2312 leaves its last five cells unassigned; the
        // ranges taken are full, 94 trails for each lead.
        add(common, 0xB0, 0xD6, trails); // level 1 characters
        add(rare, 0xD8, 0xF7, trails);   // level 2
    } else {
        for (int t = 0x40; t <= 0x7E; ++t)
            trails.push_back(t);
        for (int t = 0xA1; t <= 0xFE; ++t)
            trails.push_back(t);
        add(common, 0xA4, 0xC5, trails); // frequently used characters
        add(rare, 0xC9, 0xF8, trails);   // less frequently used
    }
    auto shuffle = [&](std::vector<code>& v) {
        // Fisher-Yates from the end: position i - 1 swaps with one of the first i, itself
        // included.
        for (std::size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[rng.below(i)]);
    };
    shuffle(common);
    shuffle(rare);
    return {common, rare};
}

// In real text the common set (GB2312's first level, Big5's frequently used characters) makes
// about 99% of the characters.
constexpr double rare_share = 0.01;

struct zipf {
    std::vector<double> cumulative;
    explicit zipf(std::size_t n) : cumulative(n) {
        double sum = 0;
        // Rank r weighs 1 / (r + 1). For n = 3 the running sums 1, 1.5 and 1.833 become 0.545,
        // 0.818 and 1 after the division.
        for (std::size_t r = 0; r < n; ++r)
            cumulative[r] = sum += 1.0 / static_cast<double>(r + 1);
        for (double& c : cumulative)
            c /= sum;
    }
    std::size_t draw(random& rng) const {
        // Finds the first entry not below the draw: with those three ranks, 0.6 gives rank 1.
        auto at = std::lower_bound(cumulative.begin(), cumulative.end(), rng.unit());
        return std::min(static_cast<std::size_t>(at - cumulative.begin()), cumulative.size() - 1);
    }
};

constexpr std::string_view ascii_words[] = {
    "KIROS", "DOS",  "hello", "file", "2026", "v1.2", "(see below)", "http://example.org/",
    "ok,",   "3.14", "~",     "A-B",  "HZ",   "Big5", "GB2312",      "user@host",
    "#42",   "[1]",
};

} // namespace

bool write_text(std::FILE* out, encoding enc, std::size_t bytes, std::uint64_t seed) {
    random rng{seed};
    character_set set = characters(enc, rng);
    zipf ranks(set.common.size());
    std::string line;
    std::size_t written = 0;
    while (written < bytes) {
        line.clear();
        // A target of 20 to 119 bytes; the last token is kept whole, so it may run past this.
        std::size_t length = 20 + rng.below(100);
        while (line.size() < length) {
            if (rng.unit() < 0.85) {
                for (std::size_t n = 1 + rng.below(16); n > 0; --n) {
                    code c = rng.unit() < rare_share ? set.rare[rng.below(set.rare.size())]
                                                     : set.common[ranks.draw(rng)];
                    // Lead byte first, whatever the host's byte order.
                    line.push_back(static_cast<char>(c >> 8));
                    line.push_back(static_cast<char>(c & 0xFF));
                }
            } else {
                line += ascii_words[rng.below(std::size(ascii_words))];
                line.push_back(' ');
            }
        }
        line.push_back('\n');
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size())
            return false;
        written += line.size();
    }
    return true;
}

void make_text(const std::string& path, encoding enc, std::size_t bytes, std::uint64_t seed) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        throw std::runtime_error("cannot write " + path);
    const bool written = write_text(out, enc, bytes, seed);
    // Closing comes first in the test so that the file is closed even after a failed write; it
    // also reports errors in flushing buffered data.
    if (std::fclose(out) != 0 || !written)
        throw std::runtime_error("cannot write " + path);
}

} // namespace bench
