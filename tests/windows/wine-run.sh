#!/usr/bin/env bash
# CTest's emulator for the Windows build: runs a test exe under Wine, making
# the shared prefix first if it is missing (once, also with tests in parallel).
set -euo pipefail
: "${WINEPREFIX:?set by the windows test preset}"
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
    fi
) 9>"$WINEPREFIX.lock"
exec /usr/lib/wine/wine64 "$@"
