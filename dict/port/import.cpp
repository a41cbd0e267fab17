// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// Writes the source for a table: the header keywords, then the kept entries by key, the
// candidates of one key in the table's order, so that the compiled file, which keeps equal
// keys in source order, offers them in that order.
#include "dict/port/import.h"

#include "dict/compile.h"
#include "dict/dump/source_writer.h"
#include "dict/port/table_lines.h"

#include <algorithm>
#include <numeric>

namespace lexport {

namespace {

// Sorts indices into `cands`, so no entry is moved or copied. With `by_weight`, two entries under
// one key with weights 5 and 9 come out 9 first; without it the weights are ignored and the
// table's order decides.
std::vector<std::size_t> source_order(const std::vector<Candidate>& cands,
                                      const std::vector<std::size_t>& kept, bool by_weight) {
    std::vector<std::size_t> order = kept;
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        const Candidate& x = cands[a];
        const Candidate& y = cands[b];
        if (x.key != y.key)
            return x.key < y.key;
        if (by_weight && x.weight != y.weight)
            return x.weight > y.weight;
        // `order` is the entry's index in the table, so no two candidates tie here and the result
        // is fully determined.
        return x.order < y.order;
    });
    return order;
}

std::string header(const Imported& r, const ImportOptions& o) {
    std::string h = "# Written by lexport: " + std::to_string(r.kept) + " of " +
                    std::to_string(r.read) + " entries kept.\n";
    if (!r.name.empty())
        h += "dictionary_name = " + r.name + "\n";
    h += "code_type = " + std::to_string(code_type_of(o.charset)) + "\n";
    char format[32];
    std::snprintf(format, sizeof format, "format_options = %d\n", r.format);
    h += format;
    return h + "ENTRY_BEGIN:\n";
}

} // namespace

// An empty name needs its own test, since `all_of` is true for an empty range. Bytes from 0x80 up
// fail whether `char` is signed or not: they are either negative or above 0x7E.
bool usable_name(std::string_view name) {
    return !name.empty() &&
           std::ranges::all_of(name, [](char c) { return c >= 0x21 && c <= 0x7E; });
}

// Each entry read ends in exactly one count, `kept` or one of the three dropped ones, so the four
// add up to `read`.
Imported import_table(const Table& t, const ImportOptions& o) {
    Imported r;
    r.read = t.entries.size();
    Recoder to(o.charset, true);
    std::vector<Candidate> cands;
    cands.reserve(t.entries.size());
    for (std::uint32_t i = 0; i < t.entries.size(); i++) {
        const TableEntry& e = t.entries[i];
        std::optional<std::string> codes = double_byte_codes(to, e.text);
        if (!codes) {
            r.dropped_charset++;
            continue;
        }
        // `i` counts the table's entries, not `cands`, so places stay true after entries dropped
        // above: if entry 1 fails to convert, entry 2 becomes `cands[1]` with order 2.
        cands.push_back({e.code, std::move(*codes), utf8_length(e.text) > 1, e.weight, i});
    }
    const Fit fit = o.format ? fit_format(cands, *o.format) : fit_best(cands);
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < cands.size(); i++) {
        switch (fit.verdicts[i]) {
        case Verdict::kept:
            kept.push_back(i);
            break;
        case Verdict::charset:
            // Adds to the texts that failed to convert above: here the text converted, but the
            // format's value form cannot hold its codes.
            r.dropped_charset++;
            break;
        case Verdict::key:
            r.dropped_key++;
            break;
        case Verdict::space:
            r.dropped_space++;
            break;
        }
    }
    r.kept = kept.size();
    r.format = fit.format;
    const std::string name = o.name.empty() ? t.name : o.name;
    // A name that fails the test is left out, and the header then has no `dictionary_name` line.
    // The cut to the field's size cannot split a character, as the name is ASCII by now.
    if (usable_name(name))
        r.name = name.substr(0, sizeof(lex::DICT_HEADER::dict_name));
    // `header` reads `kept`, `format` and `name`, so all three must be set before this call.
    r.source = header(r, o);
    for (std::size_t i : source_order(cands, kept, t.by_weight)) {
        r.source += lexdump::key_field(cands[i].key);
        r.source += " = ";
        r.source += cands[i].codes;
        r.source += '\n';
    }
    return r;
}

// The first problem found is the one reported. The totals and the file size are filled in even
// when there is an error.
Checked check_source(const std::string& source) {
    const lex::Compiled c = lex::compile_source(source);
    Checked k;
    k.error = c.failure.message;
    if (k.error.empty() && !c.written)
        k.error = "the compiler wrote no file";
    if (k.error.empty() && lex::format_unusable(c.totals, c.totals.options))
        k.error = "the compiler's report calls the file unusable in its format";
    k.totals = c.totals;
    k.file_size = c.bytes.size();
    return k;
}

} // namespace lexport
