#!/usr/bin/env bash
# A path in a message box breaks only after its separators: the box test
# built for Windows, under Wine with Windows' own fonts (uitest.sh), on a
# 1024x768 screen at 150 % (144 dpi), where the boxes are narrow.
# Usage: boxpaths.sh TEST_EXE
set -uo pipefail
test_screen=1024x768 exec "$(dirname "$0")/uitest.sh" 144 "$1"
