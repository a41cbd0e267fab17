#!/usr/bin/env bash
# Lists the sample dictionary compiled by lexforge before (GB2312 shown as UTF-8 where iconv
# is there), then the round trip: lexdump --source writes a source, lexforge compiles it,
# and the new file is the old one byte for byte. The other two samples go the same way.
set -uo pipefail
cd "$(dirname "$0")/../.."

as_text() {
    if command -v iconv >/dev/null 2>&1; then iconv -f GB2312 -t UTF-8; else cat; fi
}

echo "== lexdump $KIROS_OUT/phrases.dic"
if ! "$KIROS_BIN/lexdump" "$KIROS_OUT/phrases.dic" | as_text; then
    echo "lexdump failed" >&2
    exit 1
fi

round_trip() { # FILE SOURCE AGAIN EXPECTED_STATUS
    if ! "$KIROS_BIN/lexdump" --source "$1" >"$2"; then
        echo "lexdump --source $1 failed" >&2
        return 1
    fi
    local status=0
    "$KIROS_BIN/lexforge" "$2" "$3" >/dev/null 2>&1 || status=$?
    if [ "$status" -ne "$4" ] || ! cmp -s "$1" "$3"; then
        echo "the round trip of $1 does not give the same file" >&2
        return 1
    fi
    echo "$1: lexdump --source, then lexforge: the same $(stat -c %s "$3") bytes"
}

echo "== lexdump --source $KIROS_OUT/phrases.dic"
"$KIROS_BIN/lexdump" --source "$KIROS_OUT/phrases.dic" | as_text
echo "== the round trips"
round_trip "$KIROS_OUT/phrases.dic" "$KIROS_OUT/phrases.dump.src" "$KIROS_OUT/phrases.again.dic" 1 &&
    round_trip "$KIROS_OUT/wubi.dic" "$KIROS_OUT/wubi.dump.src" "$KIROS_OUT/wubi.again.dic" 1 &&
    round_trip "$KIROS_OUT/fullpunct.dtd" "$KIROS_OUT/fullpunct.dump.src" \
        "$KIROS_OUT/fullpunct.again.dtd" 0
