// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// Writes a dictionary's entries as a Rime, fcitx or cin table, each with the header its
// tools need: Rime's name, version and `sort: original` (the candidates in file order),
// fcitx's key characters and longest key, cin's name and key names.
#include "dict/port/export.h"

#include "dict/port/import.h"

#include "dict/dump/entry_order.h"
#include "dict/dump/value_codes.h"

#include <algorithm>
#include <set>
#include <vector>

namespace lexport {

namespace {

struct Line {
    std::string code;
    std::string text;
};

// Whether a table line can carry `key` as its code: printable ASCII without blanks; a cin
// line that began with "#" or "%" would be a comment or a keyword line.
bool key_carried(std::string_view key, TableKind kind) {
    if (!usable_name(key))
        return false;
    return kind != TableKind::cin || (key[0] != '#' && key[0] != '%');
}

// A text no table line can carry: blanks and control characters end fields or lines, and a
// Rime line that began with "#" would be a comment.
bool text_carried(std::string_view text, TableKind kind) {
    if (text.empty() || (kind == TableKind::rime && text[0] == '#'))
        return false;
    return std::ranges::none_of(text, [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x21 || b == 0x7F;
    });
}

std::string table_name(const lexdump::Dictionary& d, std::string_view fallback) {
    std::string name(d.header.dict_name, sizeof d.header.dict_name);
    name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
    if (usable_name(name))
        return name;
    if (usable_name(fallback))
        return std::string(fallback);
    return "kiros";
}

std::string rime_table(const std::vector<Line>& lines, const std::string& name) {
    std::string t = "# Rime dictionary, written by lexport from a KIROS dictionary.\n"
                    "---\n"
                    "name: \"" +
                    name +
                    "\"\n"
                    "version: \"1.0\"\n"
                    "sort: original\n"
                    "...\n\n";
    for (const Line& l : lines)
        t += l.text + "\t" + l.code + "\n";
    return t;
}

std::string fcitx_table(const std::vector<Line>& lines) {
    std::set<char> keys;
    std::size_t longest = 0;
    for (const Line& l : lines) {
        keys.insert(l.code.begin(), l.code.end());
        longest = std::max(longest, l.code.size());
    }
    std::string t = "KeyCode=" + std::string(keys.begin(), keys.end()) + "\n" +
                    "Length=" + std::to_string(longest) + "\n[Data]\n";
    for (const Line& l : lines)
        t += l.code + " " + l.text + "\n";
    return t;
}

std::string cin_table(const std::vector<Line>& lines, const std::string& name) {
    std::set<char> keys;
    for (const Line& l : lines)
        keys.insert(l.code.begin(), l.code.end());
    std::string t =
        "%gen_inp\n%ename " + name + "\n%cname " + name + "\n%encoding UTF-8\n%keyname begin\n";
    // The table does not know what the keys stand for: each is named by itself, but for
    // those that would begin a comment or a keyword line.
    for (char k : keys)
        if (k != '#' && k != '%')
            t += std::string(1, k) + " " + std::string(1, k) + "\n";
    t += "%keyname end\n%chardef begin\n";
    for (const Line& l : lines)
        t += l.code + " " + l.text + "\n";
    return t + "%chardef end\n";
}

} // namespace

Exported export_table(const lexdump::Dictionary& d, TableKind kind, Charset cs,
                      std::string_view fallback_name) {
    Exported r;
    Recoder from(cs, false);
    std::vector<Line> lines;
    for (const lexdump::Entry* e : lexdump::entries_in_order(d)) {
        r.entries++;
        if (!key_carried(e->key, kind)) {
            r.left_key++;
            continue;
        }
        const std::string codes = lexdump::value_codes(d, *e);
        // An LB_List value is a list to choose from: each code a candidate of its own.
        std::vector<std::string_view> values;
        if (e->form == lexdump::Form::list) {
            for (std::size_t i = 0; i < codes.size(); i += 2)
                values.push_back(std::string_view(codes).substr(i, 2));
        } else {
            values.push_back(codes);
        }
        for (std::string_view v : values) {
            std::optional<std::string> text = from.convert(v);
            if (!text || !text_carried(*text, kind)) {
                r.left_charset++;
                continue;
            }
            lines.push_back({e->key, std::move(*text)});
        }
    }
    r.candidates = lines.size();
    const std::string name = table_name(d, fallback_name);
    switch (kind) {
    case TableKind::rime:
        r.text = rime_table(lines, name);
        break;
    case TableKind::fcitx:
        r.text = fcitx_table(lines);
        break;
    case TableKind::cin:
        r.text = cin_table(lines, name);
        break;
    }
    return r;
}

} // namespace lexport
