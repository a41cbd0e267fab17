#!/usr/bin/env bash
# Benchmark of the charset modules through the system's iconv(1): 100 MB of HZ and of the
# seven-bit Big5 form to UTF-8 and back, beside glibc's own GB2312 and BIG5 conversions of the
# same text unfolded, and ICU's uconv on the HZ (uconv has no seven-bit Big5 form). The text is
# the converter benchmark's (bench/text_maker.h), folded by simpfold and tradfold.
#   bench/iconv.sh [MEGABYTES [RUNS]]     (default 100 MB, best of 5 runs; builds first)
# The files go to a scratch folder in $TMPDIR (default /tmp); output goes to /dev/null.
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-100}
runs=${2:-5}
scripts/build --quiet >/dev/null
build=${KIROS_BUILD_DIR:-build}
bin=$build/bin
GCONV_PATH=$(cd "$build/gconv" && pwd)
export GCONV_PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bytes=$((megabytes * 1000 * 1000))
"$bin/bench_make_text" gb2312 "$bytes" "$work/text.gb"
"$bin/bench_make_text" big5 "$bytes" "$work/text.big5"
"$bin/simpfold" "$work/text.gb" "$work/text.hz" 2>/dev/null
"$bin/tradfold" "$work/text.big5" "$work/text.7bit" 2>/dev/null
iconv -f GB2312 -t UTF-8 "$work/text.gb" >"$work/gb.utf8"
iconv -f BIG5 -t UTF-8 "$work/text.big5" >"$work/big5.utf8"
# What is timed gives what it should, first.
iconv -f HZ-GB-2312 -t UTF-8 "$work/text.hz" | cmp -s - "$work/gb.utf8"
iconv -f KIROS-BIG5-7BIT -t UTF-8 "$work/text.7bit" | cmp -s - "$work/big5.utf8"
iconv -f UTF-8 -t HZ-GB-2312 "$work/gb.utf8" | cmp -s - "$work/text.hz"
iconv -f UTF-8 -t KIROS-BIG5-7BIT "$work/big5.utf8" | cmp -s - "$work/text.7bit"
have_uconv=0
if command -v uconv >/dev/null 2>&1; then
    have_uconv=1
    uconv -f HZ -t UTF-8 "$work/text.hz" | cmp -s - "$work/gb.utf8" ||
        echo "(uconv -f HZ reads the HZ differently)"
fi

# The best of the runs, in milliseconds.
best_ms() {
    local best=
    for ((i = 0; i < runs; i++)); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        local ms=$(((end - start) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}
mbs() { awk -v b="$1" -v ms="$2" 'BEGIN { printf "%.0f", b / 1e6 / (ms / 1e3) }'; }
last= # the milliseconds of the last row
row() { # LABEL INPUT COMMAND...
    local label=$1 input=$2
    shift 2
    last=$(best_ms "$@" "$input")
    local size
    size=$(stat -c %s "$input")
    printf '%-44s %7d ms %6s MB/s of input\n' "$label" "$last" "$(mbs "$size" "$last")"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "$(date '+%F %H:%M'), $(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1)"
echo "text: $(stat -c %s "$work/text.gb") bytes of GB2312, $(stat -c %s "$work/text.hz") of HZ;" \
    "$(stat -c %s "$work/text.big5") of BIG5, $(stat -c %s "$work/text.7bit") of its seven-bit form"
row "iconv -f HZ-GB-2312 -t UTF-8" "$work/text.hz" iconv -f HZ-GB-2312 -t UTF-8
hz=$last
row "iconv -f GB2312 -t UTF-8 (the text unfolded)" "$work/text.gb" iconv -f GB2312 -t UTF-8
gb=$last
if [ $have_uconv = 1 ]; then
    row "uconv -f HZ -t UTF-8" "$work/text.hz" uconv -f HZ -t UTF-8
    uc=$last
fi
row "iconv -f UTF-8 -t HZ-GB-2312" "$work/gb.utf8" iconv -f UTF-8 -t HZ-GB-2312
hz_to=$last
row "iconv -f UTF-8 -t GB2312" "$work/gb.utf8" iconv -f UTF-8 -t GB2312
gb_to=$last
if [ $have_uconv = 1 ]; then
    row "uconv -f UTF-8 -t HZ" "$work/gb.utf8" uconv -f UTF-8 -t HZ
    uc_to=$last
fi
row "iconv -f KIROS-BIG5-7BIT -t UTF-8" "$work/text.7bit" iconv -f KIROS-BIG5-7BIT -t UTF-8
form=$last
row "iconv -f BIG5 -t UTF-8 (the text unfolded)" "$work/text.big5" iconv -f BIG5 -t UTF-8
big5=$last
row "iconv -f UTF-8 -t KIROS-BIG5-7BIT" "$work/big5.utf8" iconv -f UTF-8 -t KIROS-BIG5-7BIT
form_to=$last
row "iconv -f UTF-8 -t BIG5" "$work/big5.utf8" iconv -f UTF-8 -t BIG5
big5_to=$last

echo "speed beside glibc's own conversion of the unfolded text (goal: 0.8 or more):"
echo "  HZ to UTF-8 $(ratio "$gb" "$hz"), UTF-8 to HZ $(ratio "$gb_to" "$hz_to")," \
    "seven-bit Big5 to UTF-8 $(ratio "$big5" "$form"), UTF-8 to it $(ratio "$big5_to" "$form_to")"
if [ $have_uconv = 1 ]; then
    echo "speed beside uconv (goal: more than 1):"
    echo "  HZ to UTF-8 $(ratio "$uc" "$hz"), UTF-8 to HZ $(ratio "$uc_to" "$hz_to")"
fi
