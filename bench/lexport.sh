#!/usr/bin/env bash
# Whole-process benchmark of lexport on a real table: the whole Rime Wubi 86 table of Debian's
# rime-data-wubi imported into a source (format 01, as the README's recipe makes it), then
# the dictionary it compiles into exported to each kind of table.
#   bench/lexport.sh [runs]     (default 20 runs; builds first with scripts/build)
# The files go to a scratch folder in $TMPDIR (default /tmp); KIROS_LEXPORT=PATH times another
# lexport binary instead of the one just built (an older build, to compare).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
table=/usr/share/rime-data/wubi86.dict.yaml
if [ ! -e "$table" ]; then
    echo "bench/lexport.sh: $table is missing (apt-get install rime-data-wubi)" >&2
    exit 1
fi
scripts/build >/dev/null
bin_dir="${KIROS_BUILD_DIR:-build}/bin"
bin="${KIROS_LEXPORT:-$bin_dir/lexport}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Times `runs` runs of the command given; prints milliseconds per run.
per_run() {
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do
        "$@" >/dev/null 2>&1
    done
    end=$(date +%s%N)
    awk -v t=$((end - start)) -v n="$runs" 'BEGIN { printf "%.1f", t / n / 1e6 }'
}

"$bin" --from rime "$table" >"$work/wubi86.src" 2>"$work/summary"
"$bin_dir/lexforge" "$work/wubi86.src" "$work/wubi86.dic" >/dev/null 2>&1 || [ $? -eq 1 ]
lines=$(sed '1,/^\.\.\.$/d' "$table" | grep -cv '^#\|^$' || true)
kept=$(sed -n 's/^Entries kept: *//p' "$work/summary")
echo "import, rime: $lines lines, $(stat -c %s "$table") bytes, $kept entries kept:" \
    "$(per_run "$bin" --from rime "$table") ms per run ($runs runs)"
for kind in rime fcitx cin; do
    echo "export, $kind: $kept entries: $(per_run "$bin" --to "$kind" "$work/wubi86.dic") ms per run"
done
