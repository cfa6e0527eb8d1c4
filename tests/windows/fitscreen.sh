#!/usr/bin/env bash
# Every window opens whole on a laptop's screen under Wine: a 1366x768
# virtual desktop with its taskbar (Wine shows one on a desktop named
# "shell"; it took 24 of the 768 rows at 120 dpi), at the given resolution
# (120 dpi is 125 %, 144 is 150 %). The
# window test opens the main window, the help window and the message boxes
# there and checks each frame against the available area Windows reports.
# Usage: fitscreen.sh DPI TEST_EXE
set -uo pipefail
. "$(dirname "$0")/../lib/wine.sh"
dpi=$1
test_exe=$(realpath "$2")

start_session 1366x768
new_prefix "$work/prefix"
set_dpi "$dpi"

# The log goes to a file: what the test writes to its console does not
# reach CTest through Wine, nor does its exit code through explorer.
QT_QPA_PLATFORM=windows "$WINE" explorer /desktop=shell,1366x768 \
    "$("$WINE" winepath -w "$test_exe" 2>/dev/null)" windowsAndBoxes_openWithinScreen \
    -o "Z:$work/test.log,txt" >"$work/explorer.log" 2>&1 &
finished() { grep -q '^Totals:' "$work/test.log" 2>/dev/null; }
wait_for 1200 finished || fail "the test did not finish within two minutes"
cat "$work/test.log" 2>/dev/null || echo "FAIL: the test wrote no log"
grep -q '^Totals: [0-9]* passed, 0 failed' "$work/test.log" 2>/dev/null || fail "the window test failed"
[ "$failures" -eq 0 ]
