#!/usr/bin/env bash
# screendemo: first outside any KIROS session (it finds no KIROS), then under `kiros run`,
# which shows the screen it drew; that screen is kept in $KIROS_OUT as UTF-8 text and, with
# GNU Unifont, as a picture.
set -euo pipefail
export KIROS_SESSION_DIR="$KIROS_OUT/kiros-sessions"
unset KIROS_SESSION

echo "== screendemo without KIROS"
status=0
"$KIROS_BIN/screendemo" || status=$?
echo "(exit status $status)"

echo "== kiros run screendemo"
"$KIROS_BIN/kiros" run "$KIROS_BIN/screendemo"
"$KIROS_BIN/kiros" show --plain --utf8 > "$KIROS_OUT/screendemo.txt"
echo "(the screen as plain text: $KIROS_OUT/screendemo.txt)"
if [ -n "${KIROS_FONT:-}" ] || [ -e /usr/share/unifont/unifont.hex ]; then
    "$KIROS_BIN/kiros" show --png "$KIROS_OUT/screendemo.png"
    echo "(the screen as a picture: $KIROS_OUT/screendemo.png)"
else
    echo "(no picture: GNU Unifont is missing; apt-get install unifont)"
fi
"$KIROS_BIN/kiros" end
