#!/usr/bin/env bash
# Every window opens whole on small screens at large scales: the real program
# under Xvfb with a window manager (openbox), the scale set as a desktop sets
# it (Xft.dpi), each window's frame as the window manager reports it
# (_NET_FRAME_EXTENTS). Where the main window fits as laid out, it keeps its
# size. Screenshots of the whole screen go to the folder given.
# Usage: fitscreen.sh PROGRAM [SCREENSHOT_FOLDER]
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/x11.sh"

program=$1
shots=${2:-}
need_tools Xvfb openbox xdotool xprop xwininfo
[ -z "$shots" ] || need_tools import

start_session -
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

window_named() { xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_named "$1")" ]; }

# The frame of window $1 as left top width height, screen pixels.
frame_of() {
    local info extents x y w h l r t b
    info=$(xwininfo -id "$1") || return 1
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) $w $h"
}

# Window $2 (named $1 in the report) shows its frame within the screen;
# sets client_width. Called once the program is known to be done with the
# window's frame (see the keys typed before each check): its frame as the
# window manager then reports it.
check_within() {
    local what=$1 win=$2 frame="" fx fy fw fh cw ch
    framed() { frame=$(frame_of "$win"); }
    wait_for 100 framed || { fail "$label: no frame for $what"; client_width=0; return 1; }
    read -r fx fy fw fh cw ch <<<"$frame"
    echo "$label: $what with its frame ${fw}x${fh} at ($fx, $fy), client ${cw}x${ch}"
    if [ "$fx" -lt 0 ] || [ "$fy" -lt 0 ] || [ $((fx + fw)) -gt "$width" ] || [ $((fy + fh)) -gt "$height" ]; then
        fail "$label: $what ${fw}x${fh} at ($fx, $fy) is not within ${width}x${height}"
    fi
    client_width=$cw
}

# Waits until window $1 has its frame from the window manager.
wait_framed() {
    local win=$1
    has_frame() { frame_of "$win" >/dev/null; }
    wait_for 200 has_frame
}

# Keys typed into window $1, where the mouse cannot serve: a click lands
# where the window is drawn when it comes, which a refit may change just
# then, while keys wait their turn behind it. The program refits a window once it has seen
# its frame; it sees that before keys typed after the frame is there. Space
# on a button acts when the key comes up, held back for a moment by the
# program, so that whatever the program had to do by then, such as
# refitting a window, is done before the button acts.
type_into() {
    local win=$1
    shift
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
    xdotool key --clearmodifiers "$@"
}

shot() {
    [ -n "$shots" ] || return 0
    import -window root "$shots/screenshot-fit-$size-$dpi-$1.png"
}

# Screen, Xft.dpi, and whether the main window fits there as laid out (at
# its laid-out width times the scale) or must be drawn smaller.
load_controls
cases=("1366x768 144 smaller" "1024x768 192 smaller" "1366x768 120 fits")
for case in "${cases[@]}"; do
    read -r size dpi fit <<<"$case"
    laid_out=$((layout_MainWindow[0] * dpi / 96))
    width=${size%x*}
    height=${size#*x}
    label="$size at $dpi dpi"
    step "$label"
    mkdir -p "$work/$dpi-$size/home"
    start_x "$size" || exit 1
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
    start_wm || { fail "openbox did not start"; stop_started; continue; }

    home="$work/$dpi-$size/home"
    printf '1250\r\n' >"$home/dorvenya.txt"
    TMPDIR="$work/$dpi-$size" XDG_RUNTIME_DIR="$work/$dpi-$size" HOME="$home" "$program" \
        >>"$program_log" 2>&1 &
    app_pid=$!

    wait_for 300 has_window '^4\.444 Dorvenya Duası$' || { fail "$label: no main window"; stop_started; continue; }
    main=$(window_named '^4\.444 Dorvenya Duası$')
    wait_framed "$main" || { fail "$label: the main window got no frame"; stop_started; continue; }

    # Yardım, reached from the count box with two Shift+Tabs: once the help
    # window is up, the program is done with the main window's frame.
    type_into "$main" shift+Tab shift+Tab space
    if ! wait_for 200 has_window '^Yardım$'; then
        fail "$label: no help window"
        stop_started
        continue
    fi
    help=$(window_named '^Yardım$')
    check_within "the main window" "$main"
    cw=$client_width
    if [ "$fit" = fits ] && [ "$cw" != "$laid_out" ]; then
        fail "$label: the main window is $cw pixels wide, $laid_out as laid out"
    fi
    if [ "$fit" = smaller ] && [ "$cw" -ge "$laid_out" ]; then
        fail "$label: the main window is not drawn smaller ($cw pixels wide)"
    fi

    # Sil, five Shift+Tabs back from Yardım: once the reset question is up,
    # the program is done with the help window's frame. The question is
    # answered Hayır with Escape.
    wait_framed "$help" || fail "$label: the help window got no frame"
    type_into "$main" shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
    if wait_for 200 has_window '^Dikkat!$'; then
        check_within "the help window" "$help"
        box=$(window_named '^Dikkat!$')
        check_within "the reset question" "$box"
        shot question
        type_into "$box" Escape
        nobox() { ! has_window '^Dikkat!$'; }
        wait_for 100 nobox || fail "$label: the reset question did not close"
    else
        fail "$label: no reset question"
    fi

    # The help window, raised, then closed with Enter on its Kapat.
    xdotool windowactivate --sync "$help" 2>/dev/null
    shot help
    type_into "$help" Return
    gone() { ! has_window '^Yardım$'; }
    wait_for 100 gone || fail "$label: the help window did not close"

    # The main window as it opened: the focus back on the count box.
    type_into "$main" shift+Tab shift+Tab
    shot main

    # Kapat: the program ends, the count kept.
    click_control "$main" MainWindow closeButton
    expect_clean_end "$app_pid" "$label: the program"
    [ "$(cat "$home/dorvenya.txt")" = "$(printf '1250\r\n')" ] || fail "$label: the count file changed"
    stop_started
done

finish "PASS"
