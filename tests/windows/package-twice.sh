#!/usr/bin/env bash
# The packaging steps run twice on one Windows build, into two folders of
# different names a few seconds apart: the stripped files, the zip and the
# setup are the same bytes both times.
# Usage: package-twice.sh BUILD_DIR
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

"$src/tools/package-windows.sh" "$build" "$work/first" >"$work/first.log" 2>&1 \
    || { cat "$work/first.log"; echo "FAIL: packaging"; exit 1; }
sleep 2
"$src/tools/package-windows.sh" "$build" "$work/second-run-elsewhere" >"$work/second.log" 2>&1 \
    || { cat "$work/second.log"; echo "FAIL: packaging again"; exit 1; }

sums() { (cd "$1" && find . -type f ! -name '*.nsh' | LC_ALL=C sort | xargs sha256sum); }
sums "$work/first" >"$work/first.sums"
sums "$work/second-run-elsewhere" >"$work/second.sums"
grep -E '\.(zip|exe)$' "$work/first.sums" | grep -v '/stage/'
if ! diff "$work/first.sums" "$work/second.sums"; then
    echo "FAIL: the two runs differ in the files above"
    status=1
fi
[ "$(grep -c . "$work/first.sums")" -ge 3 ] || { echo "FAIL: no artefacts"; status=1; }
[ "$status" -eq 0 ] && echo "PASS: the same bytes twice"
exit "$status"
