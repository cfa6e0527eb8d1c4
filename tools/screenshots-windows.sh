#!/usr/bin/env bash
# Screenshots of the Windows program's two windows under Wine, with Windows'
# own fonts installed (the raster "MS Sans Serif" and Tahoma), at 96 and 144
# dpi, into docs/; then the whole screen of a laptop, 1366x768 with the
# taskbar, at 120 and 144 dpi, with each window open on it. Takes the program folder that tools/build-windows.sh
# stages, or the dorvenya.exe given.
# Usage: tools/screenshots-windows.sh [PROGRAM_EXE]
set -uo pipefail
cd "$(dirname "$0")/.."
. tests/lib/wine.sh
program=$(realpath "${1:-build/windows/stage/dorvenya.exe}")
[ -f "$program" ] || { echo "no $program: run tools/build-windows.sh first" >&2; exit 1; }
out=$PWD/docs

paint_pause=1

start_session 1600x1200
for dpi in 96 144; do
    new_prefix "$work/prefix-$dpi"
    set_dpi "$dpi"
    printf '1250\r\n' >"$WINEPREFIX/drive_c/dorvenya.txt"
    (cd "$(dirname "$program")" && exec "$WINE" "$program") >"$work/program-$dpi.log" 2>&1 &
    app_pid=$!
    main=$(wait_window "$main_title") || { fail "$dpi dpi: the main window did not open"; continue; }
    import -window "$main" "$out/screenshot-windows-main-$dpi.png"
    click_control "$main" MainWindow helpButton
    if help=$(wait_window "$help_title"); then
        import -window "$help" "$out/screenshot-windows-help-$dpi.png"
    else
        fail "$dpi dpi: the help window did not open"
    fi
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w
done
end_session
start_session 1366x768
for dpi in 120 144; do
    new_prefix "$work/laptop-$dpi"
    set_dpi "$dpi"
    printf '1250\r\n' >"$WINEPREFIX/drive_c/dorvenya.txt"
    # A desktop named "shell" has Wine's taskbar.
    (cd "$(dirname "$program")" &&
        exec "$WINE" explorer /desktop=shell,1366x768 "$("$WINE" winepath -w "$program" 2>/dev/null)") \
        >"$work/laptop-$dpi.log" 2>&1 &
    app_pid=$!
    main=$(wait_window "$main_title") || { fail "laptop, $dpi dpi: the main window did not open"; continue; }
    sleep 2
    import -window root "$out/screenshot-windows-laptop-main-$dpi.png"
    # Yardım with the keyboard, the eighth stop in tab order from the count
    # box: inside a Wine desktop the window X shows carries the frame that
    # Windows draws, so a click cannot be placed by the layout there.
    activate "$main"
    xdotool key --clearmodifiers --delay 100 Tab Tab Tab Tab Tab Tab Tab Return
    if wait_window "$help_title" >/dev/null; then
        sleep 2
        import -window root "$out/screenshot-windows-laptop-help-$dpi.png"
    else
        fail "laptop, $dpi dpi: the help window did not open"
    fi
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w
done
[ "$failures" -eq 0 ] || exit 1
ls -l "$out"/screenshot-windows-*.png
