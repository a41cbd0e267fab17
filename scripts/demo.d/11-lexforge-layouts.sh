#!/usr/bin/env bash
# Compiles the small Wubi sample in the two-letter layout and the punctuation sample as a
# direct-translation table. lexforge ends with 1 after a compile and with 0 after a
# direct-translation run.
set -uo pipefail
cd "$(dirname "$0")/../.."

echo "== lexforge samples/dict/wubi.src (two-letter layout)"
status=0
"$KIROS_BIN/lexforge" samples/dict/wubi.src "$KIROS_OUT/wubi.dic" 2>/dev/null || status=$?
if [ "$status" -ne 1 ]; then
    echo "lexforge failed with status $status" >&2
    exit 1
fi
echo "== $KIROS_OUT/wubi.dic: the stream after the table of cells"
od -A d -t x1 -j 1484 "$KIROS_OUT/wubi.dic"

echo "== lexforge samples/dict/fullpunct.src (direct-translation table)"
if ! "$KIROS_BIN/lexforge" samples/dict/fullpunct.src "$KIROS_OUT/fullpunct.dtd" 2>/dev/null; then
    echo "lexforge failed" >&2
    exit 1
fi
echo "== $KIROS_OUT/fullpunct.dtd: the table after the headers"
od -A d -t x1 -j 80 "$KIROS_OUT/fullpunct.dtd"
