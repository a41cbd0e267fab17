#!/usr/bin/env bash
# Whole-process benchmark of lexforge on the largest legal dictionary: 15000 entries with
# a data area of 65500 bytes (9500 one-letter and 5500 two-letter keys, one GB2312 code
# each), compiled in the plain (00), compressed (04) and two-letter (01) formats.
#   bench/lexforge.sh [runs]     (default 200 runs; builds first with scripts/build)
# The files go to a scratch folder in $TMPDIR (default /tmp); KIROS_LEXFORGE=PATH times another
# lexforge binary instead of the one just built (an older build, to compare).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
scripts/build >/dev/null
bin="${KIROS_LEXFORGE:-${KIROS_BUILD_DIR:-build}/bin/lexforge}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for format in 0 4 1; do
    src="$work/big$format.src"
    LC_ALL=C awk -v format="$format" 'BEGIN {
        printf "format_options = %d\nENTRY_BEGIN:\n", format
        for (i = 0; i < 15000; i++) {
            key = sprintf("%c", 97 + i % 26)
            if (i >= 9500)
                key = key sprintf("%c", 97 + int(i / 26) % 26)
            printf "%s = %c%c\n", key, 176 + i % 16, 161 + i % 94
        }
    }' >"$src"
    "$bin" "$src" "$work/big.dic" >"$work/report" 2>/dev/null || [ $? -eq 1 ]
    grep -q "Total entries:        15000" "$work/report"
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do
        "$bin" "$src" "$work/big.dic" >/dev/null 2>&1 || [ $? -eq 1 ]
    done
    end=$(date +%s%N)
    size=$(stat -c %s "$work/big.dic")
    awk -v t=$((end - start)) -v n="$runs" -v f="$format" -v s="$size" 'BEGIN {
        printf "format %02d: %d entries, file %d bytes: %.2f ms per run (%d runs)\n",
               f, 15000, s, t / n / 1e6, n }'
done
