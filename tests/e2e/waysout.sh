#!/usr/bin/env bash
# Ways out of the boxes, and Enter after a click, on the real program under
# Xvfb with a window manager (openbox), whose close button and Alt+F4 are
# the real ones:
# - a full disk: closing asks, as the count on the screen is not saved; the
#   question closed by Escape, by its close button and by Alt+F4 keeps the
#   window and the count; with room again, closing saves it.
# - "Sil" clicked, the question answered "Hayır" with the mouse, or closed
#   by each of those ways: two Enters count two.
# - "Yardım" clicked, the help window closed with its "Kapat": two Enters
#   count two.
# Usage: waysout.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")

for tool in Xvfb openbox xdotool xprop xwininfo unshare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done
. "$(dirname "$0")/../checks.sh"

work=$(mktemp -d)
chmod 755 "$work"
pids=()
app_pid=""
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || exit 1
pids+=("$xvfb_pid")
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 100 wm_running || { echo "FAIL: openbox did not start"; cat "$work/openbox.log"; exit 1; }
echo "Xvfb on $DISPLAY with openbox"

main_title='^4\.444 Dorvenya Duası$'
windows_named() { xdotool search --all --onlyvisible --name "$1" 2>/dev/null; }
window_shown() { [ -n "$(windows_named "$1")" ]; }
window_gone() { ! window_shown "$1"; }
wait_window() {
    wait_for 100 window_shown "$1" || return 1
    sleep 0.3 # let it paint and take the focus
    windows_named "$1" | head -n1
}
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
ended() { # WHAT
    wait_for 100 app_gone || { fail "$1 did not end the program"; return 1; }
    wait "$app_pid"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$1: the program exited with status $rc"
    app_pid=""
}
holds() { # FILE TEXT
    [ -f "$1" ] && [ "$(cat "$1")" = "$(printf '%s\r\n' "$2")" ]
}
expect_file() { # FILE TEXT WHAT
    wait_for 50 holds "$1" "$2" && return 0
    fail "$3: the count file holds '$(sed -z 's/\r/\\r/g; s/\n/\\n/g' "$1" 2>/dev/null)', expected '$2\\r\\n'"
    return 1
}

# The main window's buttons, at their places in the window (the same in
# every script).
click_main() { # X Y
    xdotool mousemove --window "$main_window" "$1" "$2" click 1
}
say() { click_main 488 156; }
sil() { click_main 488 196; }
yardim() { click_main 488 236; }
kapat() { click_main 488 276; }
enter() {
    xdotool windowactivate --sync "$main_window" 2>/dev/null
    xdotool key --clearmodifiers Return
}

# Window $1's inside on the screen: left top width height.
inside_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
# A box's rightmost button ("Hayır" beside "Evet", or the one "Tamam"),
# clicked with the mouse: the buttons stand in the bottom right corner,
# their edges 12 pixels in.
click_last_button() { # BOX
    local x y w h
    read -r x y w h <<<"$(inside_of "$1")"
    xdotool mousemove "$((x + w - 30))" "$((y + h - 20))" click 1
}
# The close button at the right end of the window manager's title bar.
click_close_button() { # WINDOW
    local x y w h right top
    read -r x y w h <<<"$(inside_of "$1")"
    IFS=, read -r _ right top _ <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')"
    xdotool mousemove "$((x + w + right - 10))" "$((y - top / 2))" click 1
}
# Closes the question titled Dikkat! by a way that is no button; it must go.
leave_question() { # WAY WHAT
    local box
    if ! box=$(wait_window '^Dikkat!$'); then
        fail "$2: no question"
        return 1
    fi
    case $1 in
    Escape | alt+F4)
        xdotool windowactivate --sync "$box" 2>/dev/null
        xdotool key --clearmodifiers "$1"
        ;;
    close-button) click_close_button "$box" ;;
    Hayır) click_last_button "$box" ;;
    esac
    wait_for 50 window_gone '^Dikkat!$' || { fail "$2: $1 left the question open"; return 1; }
}

home="$work/home"
mkdir -p "$home"
count_file="$home/dorvenya.txt"
start_program() {
    HOME="$home" "$program" >>"$work/program.log" 2>&1 &
    app_pid=$!
    main_window=$(wait_window "$main_title") || { fail "the main window did not open"; return 1; }
}

step "a full disk: the close question closed by Escape, its close button and Alt+F4 keeps the window and the count; with room again, Kapat saves 301"
# A private mount namespace with a 16 KiB file system as the home, filled
# once the program has started (and made its lock beside the count file).
# What the file holds once the program has ended is copied out before the
# namespace goes.
if unshare -Urm true 2>/dev/null; then
    namespace=(unshare -Urm)
elif [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    namespace=(unshare -m)
else
    echo "SKIP: no private mount namespace (unshare -Urm and unshare -m fail)"
    namespace=()
fi
if [ ${#namespace[@]} -gt 0 ]; then
    full="$work/full"
    mkdir -p "$full"
    inner='set -e; mount -t tmpfs -o size=16k tmpfs "$1"; printf "300\r\n" >"$1/dorvenya.txt"
        set +e; HOME="$1" "$2"; echo "$?" >"$3/status"; cat "$1/dorvenya.txt" >"$3/after"'
    "${namespace[@]}" sh -c "$inner" sh "$full" "$program" "$work" >>"$work/program.log" 2>&1 &
    app_pid=$!
    if main_window=$(wait_window "$main_title"); then
        program_pid=$(xdotool getwindowpid "$main_window")
        cat /dev/zero >"/proc/$program_pid/root$full/filler" 2>/dev/null
        [ -s "/proc/$program_pid/root$full/filler" ] || fail "could not fill the disk"
        enter
        if box=$(wait_window '^Hata$'); then
            xdotool windowactivate --sync "$box" 2>/dev/null
            xdotool key --clearmodifiers Return
            wait_for 50 window_gone '^Hata$' || fail "Enter left the error box open"
        else
            fail "no error box for the full disk"
        fi
        for way in Escape close-button alt+F4; do
            kapat
            leave_question "$way" "Kapat on the full disk, then $way"
            # A main window that closes goes within a second.
            if wait_for 10 window_gone "$main_title"; then
                fail "$way on the close question closed the main window"
                break
            fi
        done
        holds "/proc/$program_pid/root$full/dorvenya.txt" 300 ||
            fail "the count file changed while the disk was full"
        rm -f "/proc/$program_pid/root$full/filler" || fail "could not make room on the full disk"
        kapat
        ended "Kapat with room again"
        [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "the program exited with status $(cat "$work/status" 2>/dev/null)"
        expect_file "$work/after" 301 "closing with room again"
    else
        fail "the main window did not open on the full disk"
    fi
fi

step "Sil clicked, the question answered Hayır with the mouse or closed by Escape, its close button or Alt+F4: each time two Enters count two"
printf '500\r\n' >"$count_file"
if start_program; then
    n=500
    for way in Hayır Escape close-button alt+F4; do
        sil
        leave_question "$way" "Sil clicked, then $way" || break
        expect_file "$count_file" "$n" "Sil clicked, then $way" || break
        enter
        if ! expect_file "$count_file" "$((n + 1))" "the first Enter after Sil clicked and $way"; then
            window_shown '^Dikkat!$' && fail "Enter after Sil clicked and $way asked again"
            break
        fi
        enter
        expect_file "$count_file" "$((n + 2))" "the second Enter after Sil clicked and $way" || break
        n=$((n + 2))
    done

    step "Yardım clicked, the help window closed with its Kapat: two Enters count two"
    yardim
    if help_window=$(wait_window '^Yardım$'); then
        xdotool mousemove --window "$help_window" 304 460 click 1 # Kapat
        wait_for 50 window_gone '^Yardım$' || fail "Kapat left the help window open"
        enter
        if expect_file "$count_file" "$((n + 1))" "the first Enter after the help window"; then
            enter
            expect_file "$count_file" "$((n + 2))" "the second Enter after the help window"
        fi
        window_shown '^Yardım$' && fail "Enter after the help window opened it again"
    else
        fail "Yardım did not open the help window"
    fi
    kapat
    ended "Kapat"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the program said:"
    cat "$work/program.log"
    exit 1
fi
echo "no way out of a box lost a count, and Enter counted after every click"
