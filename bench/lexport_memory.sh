#!/usr/bin/env bash
# Memory benchmark of lexport on bad input: the most memory (max RSS) an import takes for a
# table whose lines cannot be read, next to a good table of the same size.
#   bench/lexport_memory.sh [runs]     (default 3 runs each; builds first with scripts/build)
# The tables, made in a scratch folder in $TMPDIR (default /tmp):
#   bad.dict.yaml   a 15 MB Rime table of 5 million lines without text ("\ta")
#   long.cin        a 40 MB .cin table of one chardef line of 20 million fields
#   good.dict.yaml  a 15 MB Rime table of good lines, for scale
# For each it prints the largest max RSS of the runs, the input's size, and the status (1 for
# the two bad tables). KIROS_LEXPORT=PATH measures another lexport binary (an older build, to
# compare).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
scripts/build >/dev/null
bin="${KIROS_LEXPORT:-${KIROS_BUILD_DIR:-build}/bin/lexport}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

LC_ALL=C awk 'BEGIN {
    printf "---\nname: bad\n...\n"
    for (i = 0; i < 5000000; i++)
        printf "\ta\n"
}' >"$work/bad.dict.yaml"
LC_ALL=C awk 'BEGIN {
    printf "%%chardef begin\na"
    s = " x"
    while (length(s) < 1000000)
        s = s s
    for (n = 0; n < 40000000; n += length(s))
        printf "%s", s
    printf "\n%%chardef end\n"
}' >"$work/long.cin"
# Good lines: a GB2312 character (gong, U+5DE5) under codes of two to four letters.
LC_ALL=C awk 'BEGIN {
    printf "---\nname: good\n...\n"
    for (i = 0; bytes < 15000000; i++) {
        code = sprintf("%c%c%c", 97 + i % 26, 97 + int(i / 26) % 26, 97 + int(i / 676) % 26)
        line = sprintf("\345\267\245\t%s\t%d\n", code, i % 1000)
        printf "%s", line
        bytes += length(line)
    }
}' >"$work/good.dict.yaml"

# The largest max RSS in KiB of `runs` runs of lexport on the table given, and its status.
measure() {
    local kind=$1 table=$2 peak=0 rss status
    for ((i = 0; i < runs; i++)); do
        status=0
        /usr/bin/time -f '%M' -o "$work/rss" "$bin" --from "$kind" "$table" \
            >/dev/null 2>"$work/err" || status=$?
        rss=$(tail -n 1 "$work/rss")
        [ "$rss" -gt "$peak" ] && peak=$rss
    done
    printf '%-16s %9d bytes: max RSS %7.1f MiB, status %d, %d lines named\n' \
        "$(basename "$table")" "$(stat -c %s "$table")" "$(echo "$peak / 1024" | bc -l)" \
        "$status" "$(grep -c ':[0-9]*: ' "$work/err" || true)"
}

measure rime "$work/bad.dict.yaml"
measure cin "$work/long.cin"
measure rime "$work/good.dict.yaml"
