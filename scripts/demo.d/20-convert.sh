#!/usr/bin/env bash
# Demo step: folds the GB2312 and Big5 samples into their 7-bit forms, shows them, unfolds them
# again and checks that the round trip gives back the very same bytes.
set -euo pipefail
bin=${KIROS_BIN:?}
out=${KIROS_OUT:?}

show_round_trip() {
    local fold=$1 unfold=$2 sample=$3 encoding=$4
    local name
    name=$(basename "$sample" .txt)
    echo
    echo "== $fold $sample $out/$name.7bit"
    "$bin/$fold" "$sample" "$out/$name.7bit"
    cat "$out/$name.7bit"
    local high
    high=$(LC_ALL=C tr -d '\000-\177' <"$out/$name.7bit" | wc -c)
    echo "-- bytes with bit 7 set in the folded text: $high"
    echo "== $unfold $out/$name.7bit $out/$name.back"
    "$bin/$unfold" "$out/$name.7bit" "$out/$name.back"
    if cmp -s "$sample" "$out/$name.back"; then
        echo "-- round trip: $out/$name.back is byte for byte $sample"
    else
        echo "-- round trip FAILED: $out/$name.back differs from $sample" >&2
        exit 1
    fi
    if command -v iconv >/dev/null; then
        echo "-- the unfolded text, shown through iconv from $encoding:"
        iconv -f "$encoding" -t UTF-8 "$out/$name.back"
    fi
}

show_round_trip simpfold simpunfold samples/gb2312.txt GB2312
show_round_trip tradfold tradunfold samples/big5.txt BIG5
