// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// Reads a Rime dictionary: of its YAML header only the name, the columns and the sort order
// matter here, so the header is read line by line for those keys and nothing else.
#include "dict/port/read_tables.h"

#include <charconv>

namespace lexport {

namespace {

// A YAML scalar without its quotes.
std::string_view unquoted(std::string_view v) {
    v = trimmed(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// `key: value` at the start of a line (a key of the top level), or false.
bool top_level(std::string_view line, std::string_view& key, std::string_view& value) {
    const std::size_t colon = line.find(':');
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '#' ||
        colon == std::string_view::npos)
        return false;
    key = line.substr(0, colon);
    value = line.substr(colon + 1);
    if (const std::size_t hash = value.find(" #"); hash != std::string_view::npos)
        value = value.substr(0, hash);
    value = trimmed(value);
    return true;
}

// Hands each column of a flow list, `[text, code, weight]`, to `column`.
template <typename Column> void flow_list(std::string_view v, Column column) {
    v = trimmed(v.substr(1, v.size() - 2));
    while (!v.empty()) {
        const std::size_t comma = std::min(v.find(','), v.size());
        column(unquoted(v.substr(0, comma)));
        v.remove_prefix(std::min(comma + 1, v.size()));
    }
}

// A weight: a number, or a number with a percent sign, which Rime reads as a share of the
// weight it would give otherwise; either way the larger number comes first.
bool parse_weight(std::string_view field, double& weight) {
    field = trimmed(field);
    if (field.ends_with('%'))
        field.remove_suffix(1);
    if (field.empty())
        return false;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), weight);
    return ec == std::errc() && end == field.data() + field.size();
}

std::string shown_field(std::string_view f) {
    return std::string(f.substr(0, 40)) + (f.size() > 40 ? "..." : "");
}

} // namespace

void RimeReader::line(std::string_view line, std::uint32_t number, Table& t) {
    if (in_header_)
        header_line(line, t);
    else
        entry_line(line, number, t);
}

void RimeReader::column(std::string_view name) {
    std::size_t* const places[] = {&text_at_, &code_at_, &weight_at_};
    const std::string_view names[] = {"text", "code", "weight"};
    for (int i = 0; i < 3; i++)
        if (name == names[i])
            *places[i] = columns_;
    columns_++;
}

void RimeReader::header_line(std::string_view line, Table& t) {
    if (line == "..." || trimmed(line) == "...") {
        in_header_ = false;
        t.by_weight = !sort_original_;
        if (columns_ == 0) {
            text_at_ = 0;
            code_at_ = 1;
            weight_at_ = 2;
        }
        return;
    }
    if (in_columns_) {
        const std::string_view item = trimmed(line);
        if (item.starts_with("- ") || item == "-") {
            column(unquoted(item.substr(1)));
            return;
        }
        if (item.empty() || item[0] == '#')
            return;
        in_columns_ = false;
    }
    std::string_view key;
    std::string_view value;
    if (!top_level(line, key, value))
        return;
    if (key == "name") {
        t.name = unquoted(value);
    } else if (key == "sort") {
        sort_original_ = unquoted(value) == "original";
    } else if (key == "columns") {
        columns_ = 0;
        text_at_ = code_at_ = weight_at_ = kNoColumn;
        if (value.starts_with('[') && value.ends_with(']'))
            flow_list(value, [this](std::string_view name) { column(name); });
        else
            in_columns_ = value.empty();
    }
}

void RimeReader::entry_line(std::string_view line, std::uint32_t number, Table& t) {
    if (trimmed(line).empty() || line[0] == '#')
        return;
    TableEntry e{{}, {}, 0, number};
    bool has_text = false;
    // The columns after the last one read are not looked at.
    std::size_t last = 0;
    for (std::size_t at : {text_at_, code_at_, weight_at_})
        if (at != kNoColumn)
            last = std::max(last, at);
    std::size_t column = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = std::min(line.find('\t', at), line.size());
        const std::string_view field = line.substr(at, tab - at);
        if (column == text_at_) {
            e.text = field;
            has_text = true;
        } else if (column == code_at_) {
            e.code = field;
        } else if (column == weight_at_ && !trimmed(field).empty() &&
                   !parse_weight(field, e.weight)) {
            bad_line(t, number, "the weight \"" + shown_field(field) + "\" is not a number");
            return;
        }
        if (tab == line.size() || column == last)
            break;
        at = tab + 1;
        column++;
    }
    if (!has_text || e.text.empty()) {
        bad_line(t, number, "no text in its text column");
        return;
    }
    t.entries.push_back(std::move(e));
}

void RimeReader::end(std::uint32_t last, Table& t) {
    if (in_header_ && last > 0)
        bad_line(t, last, "the header has no end: no line \"...\" before the entries");
}

} // namespace lexport
