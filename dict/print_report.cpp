// The statistics report. Sums are signed 32-bit, as the totals are.
#include "report.h"
#include "state.h"

#include <cstdio>

namespace lex {

namespace {

void print_size(std::FILE* out, int format, bool unusable, std::int32_t size) {
    if (unusable)
        std::fprintf(out, "Size in format %02d:    N/A\n", format);
    else
        std::fprintf(out, "Size in format %02d:    %5ld\n", format, static_cast<long>(size));
}

} // namespace

void print_report(std::int32_t file_size) {
    std::FILE* out = G.out;
    // A signed copy, so that the subtractions below stay signed.
    const std::int32_t n = G.EPI;
    // The size in format 00, from which 01 to 03 are derived. With 10 entries, 40 value and 25 key
    // characters it is 40 + 25 + 30 = 95; format 02 then gives 95 - 10 = 85 and format 01 gives 95
    // - 40 + 2808 = 2863.
    const std::int32_t s = G.rval_lowbit + G.rval_highbit + G.lval_count + 3 * n;

    // One verdict per format: set when a file in that format cannot hold the data.
    bool badf[10] = {};
    badf[1] = G.nwubi_f != 0;
    // Values of one kind alone suit format 02; only a mix of both rules it out. Format 03 fails if
    // either 01 or 02 does.
    badf[2] = G.rval_lowbit != 0 && G.rval_highbit != 0;
    badf[3] = badf[1] || badf[2];

    std::fprintf(out, "Total entries:        %5u\n", static_cast<unsigned>(G.EPI));
    std::fprintf(out, "Total rval chars:     %5ld (%ld/%ld)\n",
                 static_cast<long>(G.rval_lowbit + G.rval_highbit),
                 static_cast<long>(G.rval_lowbit), static_cast<long>(G.rval_highbit));
    // `rval_compr` already includes one per entry; it is split off here to show separately, while
    // the format 04 size below uses the full sum.
    std::fprintf(out, "Total rval compr:     %5ld + %5u\n", static_cast<long>(G.rval_compr - n),
                 static_cast<unsigned>(G.EPI));
    std::fprintf(out, "Total lval chars:     %5ld\n", static_cast<long>(G.lval_count));
    std::fputs("\n", out);
    std::fputs("Estimated output sizes:\n", out);
    print_size(out, 0, false, s);
    print_size(out, 1, badf[1], s - 4 * n + 2808);
    print_size(out, 2, badf[2], s - n);
    print_size(out, 3, badf[3], s - 5 * n + 2808);
    std::fprintf(out, "Size in format 04:   %6ld\n",
                 static_cast<long>(G.lval_count + 2 * n + G.rval_compr));
    std::fputs("\n", out);
    std::fprintf(out, "Dictionary saved under format %02d.\n", G.options);
    std::fprintf(out, "Actual size of file %s: %ld.\n", G.outfilename,
                 static_cast<long>(file_size));
    std::fputs("\n", out);
    // Verdicts exist for the formats 00 to 04 only.
    if (G.options <= 4 && badf[G.options]) {
        // The warning is only printed: nothing is returned, so the caller does not learn of it.
        std::fputs("Warning: dictionary file is unusable, because\n", out);
        std::fputs("  format selected is incompatible with data in dcs file.\n", out);
    }
}

} // namespace lex
