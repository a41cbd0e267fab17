#!/usr/bin/env bash
# Compiles the sample dictionary source and shows lexforge's report. lexforge ends with
# status 1 after a completed compile, so only another status fails the demo.
set -uo pipefail
cd "$(dirname "$0")/../.."
echo "== lexforge samples/dict/phrases.src"
status=0
"$KIROS_BIN/lexforge" samples/dict/phrases.src "$KIROS_OUT/phrases.dic" || status=$?
if [ "$status" -ne 1 ]; then
    echo "lexforge failed with status $status" >&2
    exit 1
fi
echo "== $KIROS_OUT/phrases.dic, first 96 bytes"
od -A d -t x1 -N 96 "$KIROS_OUT/phrases.dic"
