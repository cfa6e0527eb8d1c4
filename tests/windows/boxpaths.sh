#!/usr/bin/env bash
# A path in a message box breaks only after its separators: the box test
# built for Windows, under Wine with Windows' own fonts (common.sh), on a
# 1024x768 screen at 150 % (144 dpi), where the boxes are narrow.
# Usage: boxpaths.sh TEST_EXE
set -uo pipefail
here=$(dirname "$0")
. "$here/common.sh"
test_exe=$(realpath "$1")

start_session 1024x768
new_prefix "$work/prefix"
set_dpi 144

# The log goes to a file: what the test writes to its console does not
# reach CTest through Wine.
QT_QPA_PLATFORM=windows "$WINE" "$test_exe" -o "Z:$work/test.log,txt"
rc=$?
cat "$work/test.log" 2>/dev/null || echo "FAIL: the test wrote no log"
exit "$rc"
