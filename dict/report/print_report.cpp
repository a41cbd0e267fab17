// dict/report/: the statistics report and the listings.
// The statistics report. Sums are signed 32-bit, as the totals are.
#include "dict/report/report.h"

#include <cstdio>

namespace lex {

// Turns a compile's counters into the report's text. print_report copies the counters once through
// totals_of, prints them, then lets print_size show for formats 00 to 03 either the sum from
// estimated_size or N/A, as format_unusable decides. The same verdict on the format in use decides
// the closing warning, so the N/A lines and the warning cannot disagree.
Totals totals_of(const Compiler& c) {
    // Matched to the fields of Totals by position: two swapped counters of the same type would
    // still compile.
    return Totals{c.EPI,        c.lval_count, c.rval_lowbit, c.rval_highbit,
                  c.rval_compr, c.nwubi_f,    c.options};
}

std::int32_t estimated_size(const Totals& t, int format) {
    const std::int32_t n = t.entries;
    const std::int32_t s = t.rval_lowbit + t.rval_highbit + t.lval_count + 3 * n;
    switch (format) {
    case 0:
        return s;
    case 1:
        // The fixed 2808 bytes pay off against format 00 only above 702 entries, as 4 * 702 is
        // 2808.
        return s - 4 * n + 2808;
    case 2:
        return s - n;
    case 3:
        return s - 5 * n + 2808;
    default:
        return t.lval_count + 2 * n + t.rval_compr;
    }
}

bool format_unusable(const Totals& t, int format) {
    // One verdict per format: set when a file in that format cannot hold the data.
    const bool two_letter = t.nwubi_f != 0;
    // Bit 7 ends a seven-bit value, so it cannot also tell low bytes from high ones; a mix of both
    // sets the verdict.
    const bool seven_bit = t.rval_lowbit != 0 && t.rval_highbit != 0;
    switch (format) {
    case 1:
        return two_letter;
    case 2:
        return seven_bit;
    case 3:
        return two_letter || seven_bit;
    default:
        return false;
    }
}

namespace {

void print_size(std::FILE* out, const Totals& t, int format) {
    if (format_unusable(t, format))
        std::fprintf(out, "Size in format %02d:    N/A\n", format);
    else
        std::fprintf(out, "Size in format %02d:    %5ld\n", format,
                     static_cast<long>(estimated_size(t, format)));
}

} // namespace

void print_report(const Compiler& c, std::int32_t file_size) {
    std::FILE* out = c.out;
    const Totals t = totals_of(c);

    std::fprintf(out, "Total entries:        %5u\n", static_cast<unsigned>(t.entries));
    std::fprintf(out, "Total rval chars:     %5ld (%ld/%ld)\n",
                 static_cast<long>(t.rval_lowbit + t.rval_highbit),
                 static_cast<long>(t.rval_lowbit), static_cast<long>(t.rval_highbit));
    // rval_compr already includes one byte per entry, shown apart here: 15 with 3 entries prints
    // as 12 + 3.
    std::fprintf(out, "Total rval compr:     %5ld + %5u\n",
                 static_cast<long>(t.rval_compr - t.entries), static_cast<unsigned>(t.entries));
    std::fprintf(out, "Total lval chars:     %5ld\n", static_cast<long>(t.lval_count));
    std::fputs("\n", out);
    std::fputs("Estimated output sizes:\n", out);
    for (int format = 0; format <= 3; format++)
        print_size(out, t, format);
    // One space fewer and one digit more than in print_size keep the columns aligned.
    std::fprintf(out, "Size in format 04:   %6ld\n", static_cast<long>(estimated_size(t, 4)));
    std::fputs("\n", out);
    std::fprintf(out, "Dictionary saved under format %02d.\n", t.options);
    std::fprintf(out, "Actual size of file %s: %ld.\n", c.outfilename,
                 static_cast<long>(file_size));
    std::fputs("\n", out);
    if (format_unusable(t, t.options)) {
        std::fputs("Warning: dictionary file is unusable, because\n", out);
        std::fputs("  format selected is incompatible with data in dcs file.\n", out);
    }
}

} // namespace lex
