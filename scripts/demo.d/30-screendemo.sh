#!/usr/bin/env bash
# screendemo: first outside any KIROS session (it finds no KIROS), then under `kiros run`,
# which shows the screen it drew; the plain text of that screen is kept in $KIROS_OUT.
set -euo pipefail
export KIROS_SESSION_DIR="$KIROS_OUT/kiros-sessions"
unset KIROS_SESSION

echo "== screendemo without KIROS"
status=0
"$KIROS_BIN/screendemo" || status=$?
echo "(exit status $status)"

echo "== kiros run screendemo"
"$KIROS_BIN/kiros" run "$KIROS_BIN/screendemo"
"$KIROS_BIN/kiros" show --plain > "$KIROS_OUT/screendemo.txt"
echo "(the screen as plain text: $KIROS_OUT/screendemo.txt)"
"$KIROS_BIN/kiros" end
