// LEXPORT: KIROS dictionaries to and from the tables of today's input methods.
//   lexport --from rime|fcitx|cin TABLE [--charset gb2312|big5] [--format NN] [--name NAME]
//           [--strict]            writes a dictionary source for the table
//   lexport --to rime|fcitx|cin FILE.dic [--charset gb2312|big5]
//                                 writes the dictionary's entries as a table
// Options come in any order; `--` ends them, so that the file's name may begin with "-".
// The source or the table goes to standard output, the summary and the messages to standard
// error. Exit status 0, or 1 after an "ERROR: " line or the usage line; 2 after the usage
// line for an option whose value is missing or begins with "-".
#include "dict/port/export.h"
#include "dict/port/import.h"
#include "dict/port/table.h"

#include "dict/dump/program_io.h"
#include "dict/report/report.h"
#include "host/std_fds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace lexport;

constexpr const char* kUsage =
    "Syntax is: lexport --from rime|fcitx|cin TABLE [--charset gb2312|big5] [--format NN] "
    "[--name NAME] [--strict]\n"
    "       or: lexport --to rime|fcitx|cin FILE.dic [--charset gb2312|big5]\n";

// The largest table lexport reads: the largest real ones are below 20 MiB.
constexpr std::size_t kMaxTableSize = std::size_t{256} << 20;

// `charset` and `format` are optional so that "not given" stays distinct from a value: an import
// without a charset takes gb2312, while an export goes by the dictionary's own code type.
struct Options {
    bool from = false;
    TableKind kind = TableKind::rime;
    const char* file = nullptr;
    std::optional<Charset> charset;
    std::optional<int> format;
    std::string name;
    bool strict = false;
};

// The usage line; with `status` 2 for an option without its value.
int usage(int status = 1) {
    std::fputs(kUsage, stderr);
    return status;
}

// The value is printed with an explicit length because a string_view need not end in a null byte.
int refuse(const char* what, std::string_view value, const char* takes) {
    std::fprintf(stderr, "ERROR: %s: %.*s (%s)\n", what, static_cast<int>(value.size()),
                 value.data(), takes);
    return 1;
}

std::optional<TableKind> kind_of(std::string_view s) {
    for (TableKind k : {TableKind::rime, TableKind::fcitx, TableKind::cin})
        if (s == kind_name(k))
            return k;
    return std::nullopt;
}

// Takes one or two decimal digits, so "4" and "04" both give 4, while "05", "004" and "-1" give
// nothing. The check for digits comes first because atoi reports no errors of its own.
std::optional<int> format_of(std::string_view s) {
    if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int f = std::atoi(std::string(s).c_str());
    return f <= kMaxFormat ? std::optional<int>(f) : std::nullopt;
}

// 0 when the command line is read, else the status to end with after its message.
int parse(int argc, char** argv, Options& o) {
    bool mode = false;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const std::string_view a = argv[i];
        const bool takes_value = options && (a == "--from" || a == "--to" || a == "--charset" ||
                                             a == "--format" || a == "--name");
        // A value that looks like an option is one that was left out.
        if (takes_value && (i + 1 == argc || argv[i + 1][0] == '-'))
            return usage(2);
        if (!options) {
            if (o.file != nullptr)
                return usage();
            o.file = argv[i];
        } else if (a == "--") {
            options = false;
        } else if (a == "--from" || a == "--to") {
            const std::optional<TableKind> k = kind_of(argv[++i]);
            if (mode)
                return usage();
            if (!k)
                return refuse("Unknown table kind", argv[i], "rime, fcitx or cin");
            mode = true;
            o.from = a == "--from";
            o.kind = *k;
        } else if (a == "--charset") {
            const std::string_view c = argv[++i];
            if (c != "gb2312" && c != "big5")
                return refuse("Unknown charset", c, "gb2312 or big5");
            o.charset = c == "big5" ? Charset::big5 : Charset::gb2312;
        } else if (a == "--format") {
            o.format = format_of(argv[++i]);
            if (!o.format)
                return refuse("Unknown format", argv[i], "00 to 04");
        } else if (a == "--name") {
            o.name = argv[++i];
            if (!usable_name(o.name))
                return refuse("Not a dictionary name", o.name,
                              "printable ASCII characters, no blanks");
        } else if (a == "--strict") {
            o.strict = true;
        } else if (a.starts_with("--") || o.file != nullptr) {
            return usage();
        } else {
            o.file = argv[i];
        }
    }
    // The options of the import are no options of the export.
    if (!mode || o.file == nullptr || (!o.from && (o.format || !o.name.empty() || o.strict)))
        return usage();
    return 0;
}

void summary_line(const char* what, std::size_t n) {
    std::fprintf(stderr, "%-26s%7zu\n", what, n);
}

// The lines that could not be read: the first ones named, the rest counted.
void report_bad_lines(const char* name, const Table& t) {
    for (const BadLine& b : t.bad)
        std::fprintf(stderr, "ERROR: %s:%u: %s\n", name, b.line, b.what.c_str());
    if (t.bad_count > t.bad.size())
        std::fprintf(stderr, "ERROR: %s: %zu more lines could not be read\n", name,
                     t.bad_count - t.bad.size());
}

int import(const Options& o, const host::ClosedStdFds& closed) {
    std::vector<std::uint8_t> bytes;
    const lexdump::InputFile in{o.file, "table", kMaxTableSize,
                                "larger than 256 MiB, far more than any input-method table: not "
                                "read",
                                closed};
    if (!lexdump::read_input_file(in, bytes, stderr))
        return 1;
    const Table t = read_table(
        o.kind, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    report_bad_lines(o.file, t);
    if (t.entries.empty())
        return lexdump::file_error(stderr, o.file,
                                   std::string("no entries: not a ") + kind_name(o.kind) +
                                       " table, or an empty one");
    if (o.strict && t.bad_count > 0)
        return lexdump::file_error(stderr, o.file,
                                   "nothing written: " + std::to_string(t.bad_count) +
                                       " lines could not be read");
    ImportOptions io;
    io.charset = o.charset.value_or(Charset::gb2312);
    io.format = o.format;
    io.name = o.name;
    const Imported r = import_table(t, io);
    if (r.kept == 0)
        return lexdump::file_error(stderr, o.file,
                                   std::string("no entry can be kept: none has a text in ") +
                                       charset_name(io.charset) + " and a key format " +
                                       (r.format < 10 ? "0" : "") + std::to_string(r.format) +
                                       " holds");
    const Checked k = check_source(r.source);
    if (!k.error.empty())
        return lexdump::file_error(stderr, o.file, "no source written: " + k.error);

    summary_line("Entries read:", r.read);
    summary_line("Entries kept:", r.kept);
    summary_line("Dropped for the charset:", r.dropped_charset);
    summary_line("Dropped for the key:", r.dropped_key);
    summary_line("Dropped for space:", r.dropped_space);
    if (t.left_out > 0)
        summary_line("Pinyin and prompt lines:", t.left_out);
    char format[8];
    std::snprintf(format, sizeof format, "%02d", r.format);
    std::fprintf(stderr, "%-26s%7s\n", "Format:", format);
    summary_line("Estimated size:",
                 static_cast<std::size_t>(lex::estimated_size(k.totals, r.format)));
    summary_line("File size:", k.file_size);
    const int written = lexdump::write_output(r.source, stderr);
    return written != 0 || t.bad_count > 0 ? 1 : 0;
}

int export_dictionary(const Options& o, const host::ClosedStdFds& closed) {
    std::vector<std::uint8_t> bytes;
    lexdump::Dictionary d;
    if (!lexdump::read_dictionary_file(o.file, closed, bytes, d, stderr))
        return 1;
    if (d.kind == lexdump::Kind::direct_table)
        return lexdump::file_error(stderr, o.file,
                                   "a direct-translation table, which maps characters to texts "
                                   "and has no keys: nothing to export");
    const Charset cs = o.charset.value_or(
        d.header.code_type == code_type_of(Charset::big5) ? Charset::big5 : Charset::gb2312);
    // The file's name without its folder and extension names a table the dictionary does not.
    std::string_view stem = o.file;
    stem = stem.substr(stem.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    const Exported e = export_table(d, o.kind, cs, stem);
    summary_line("Entries read:", e.entries);
    summary_line("Candidates written:", e.candidates);
    summary_line("Left out for the key:", e.left_key);
    summary_line("Left out for the charset:", e.left_charset);
    return lexdump::write_output(e.text, stderr);
}

} // namespace

int main(int argc, char** argv) {
    host::ClosedStdFds closed;
    if (!host::open_std_fds(&closed))
        return 1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        return lexdump::write_output(kUsage, stderr);
    }
    Options o;
    if (const int status = parse(argc, argv, o); status != 0)
        return status;
    try {
        return o.from ? import(o, closed) : export_dictionary(o, closed);
    } catch (const std::bad_alloc&) {
        std::fputs("ERROR: Out of memory\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        return 1;
    }
}
