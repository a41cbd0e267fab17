// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// Reads the text form of an fcitx5 table dictionary.
#include "dict/port/read_tables.h"

#include <iterator>

namespace lexport {

namespace {

// The settings whose character marks data lines of another kind: pinyin, key prompts,
// phrase-building characters.
constexpr std::string_view kMarkerSettings[] = {"Pinyin", "Prompt", "ConstructPhrase"};

} // namespace

// Sections only move forward, from settings to data, directly or through rules. Once in data, a
// line such as `[Rule]` is read as data, and `#` no longer begins a comment.
void FcitxReader::line(std::string_view line, std::uint32_t number, Table& t) {
    const std::string_view l = trimmed(line);
    switch (section_) {
    case Section::settings:
    case Section::rules:
        if (l.empty() || l[0] == '#')
            return;
        if (l == "[Data]") {
            section_ = Section::data;
        } else if (l == "[Rule]" && section_ == Section::settings) {
            section_ = Section::rules;
        } else if (const std::size_t eq = l.find('='); eq == std::string_view::npos || eq == 0) {
            // Reached also by a second `[Rule]`, which has no `=`, and by a line such as `=x`,
            // which has no name.
            bad_line(t, number,
                     section_ == Section::settings ? "not a setting (NAME=VALUE), [Rule] or [Data]"
                                                   : "not a rule (NAME=FORMULA) or [Data]");
        } else if (section_ == Section::settings) {
            const std::string_view name = trimmed(l.substr(0, eq));
            // `markers_` runs parallel to `kMarkerSettings`: `Pinyin=@` puts `@` in `markers_[0]`,
            // and data lines whose code begins with `@` are then left out.
            for (std::size_t i = 0; i < std::size(kMarkerSettings); i++)
                if (name == kMarkerSettings[i])
                    markers_[i] = trimmed(l.substr(eq + 1));
        }
        return;
    case Section::data:
        break;
    }
    if (l.empty())
        return;
    const Fields fields = blank_fields(l);
    if (fields.count != 2) {
        bad_line(t, number, "not a line of code and text");
        return;
    }
    // The test for empty is needed because every string starts with the empty one: a single unset
    // marker would leave out all entries. Lines skipped here are counted, not reported as bad.
    for (const std::string& m : markers_) {
        if (!m.empty() && fields.field[0].starts_with(m)) {
            t.left_out++;
            return;
        }
    }
    t.entries.push_back({std::string(fields.field[0]), std::string(fields.field[1]), 0, number});
}

// Entries are added only in the data section, so when this reports, the table has none.
void FcitxReader::end(std::uint32_t last, Table& t) {
    if (section_ != Section::data && last > 0)
        bad_line(t, last, "no [Data] line before the entries");
}

} // namespace lexport
