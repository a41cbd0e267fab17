#!/usr/bin/env bash
# Checks one manual page with mandoc: any warning or error fails the test. Without mandoc the
# test is skipped (status 77).
#   lint.sh PAGE
set -euo pipefail
if ! command -v mandoc >/dev/null 2>&1; then
    echo "mandoc is not installed (Debian package mandoc): $1 not checked"
    exit 77
fi
status=0
report=$(mandoc -T lint -W warning "$1" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$report" ]; then
    printf '%s\n' "$report"
    echo "mandoc -T lint -W warning $1: status $status"
    exit 1
fi
echo "$1: clean"
