#!/usr/bin/env bash
# A window test built for Windows, run under Wine as on a real Windows: a
# new prefix with Windows' own fonts (tests/lib/wine.sh), the screen at the
# given resolution, Qt's "windows" platform on an X server of its own
# (1600x1200, or the size in test_screen).
# Usage: uitest.sh DPI TEST_EXE [TEST_ARGUMENTS...]
set -uo pipefail
. "$(dirname "$0")/../lib/wine.sh"
dpi=$1
test_exe=$(realpath "$2")
shift 2

start_session "${test_screen:-1600x1200}"
new_prefix "$work/prefix"
set_dpi "$dpi"

# Qt for Windows has no offscreen platform. The log goes to a file: what
# the test writes to its console does not reach CTest through Wine.
QT_QPA_PLATFORM=windows "$WINE" "$test_exe" "$@" -o "Z:$work/test.log,txt"
rc=$?
cat "$work/test.log" 2>/dev/null || echo "FAIL: the test wrote no log"
exit "$rc"
