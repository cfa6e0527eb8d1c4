#!/usr/bin/env bash
# Ways out of the boxes, and Enter after a click: the real Windows program
# under Wine, with Windows' own fonts, typed into and clicked with xdotool.
# - C:\dorvenya.txt held by another program: a press shows the count and the
#   error box, and closing asks, as the count on the screen is not saved;
#   the question closed by Escape, by its close (the system's close, as the
#   title bar's button sends it) and by Alt+F4 keeps the window and the
#   count; once the holder lets go, closing saves it.
# - "Sil" clicked, the question answered "Hayır" with the mouse, or closed
#   by each of those ways: two Enters count two.
# - "Yardım" clicked, the help window closed with its "Kapat": two Enters
#   count two.
# Usage: waysout.sh PROGRAM_EXE HOLDFILE_EXE WINTEXTS_EXE
set -uo pipefail
here=$(dirname "$0")
. "$here/common.sh"
program=$(realpath "$1")
holdfile=$(realpath "$2")
wintexts=$(realpath "$3")

for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done

start_session 1280x1024
echo "Xvfb on $DISPLAY"
new_prefix "$work/prefix"
count_file="$WINEPREFIX/drive_c/dorvenya.txt"
main_title='^4\.444 Dorvenya Duası$'

file_is() { [ -f "$count_file" ] && [ "$(cat "$count_file")" = "$(printf '%s\r\n' "$1")" ]; }
expect_count() { # COUNT WHAT
    wait_for 50 file_is "$1" && return 0
    fail "$2: C:\\dorvenya.txt holds '$(bytes_of "$count_file")', expected '$1\\r\\n'"
    return 1
}
window_gone() { ! window_shown "$1"; }
wait_window() {
    wait_for 300 window_shown "$1" || return 1
    sleep 0.5 # let it paint and take the focus
    windows_named "$1" | head -n1
}
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }

start_program() {
    (cd "$(dirname "$program")" && exec "$WINE" "$program") >>"$work/program.log" 2>&1 &
    app_pid=$!
    main_window=$(wait_window "$main_title") || { fail "the main window did not open"; return 1; }
    activate "$main_window"
}
ended() { # WHAT
    wait_for 150 app_gone || { fail "$1 did not end the program"; kill "$app_pid"; }
    wait "$app_pid" 2>/dev/null
    app_pid=""
    "$WINESERVER" -w
}
# As a finger does: the key comes up a moment after it went down.
key_in() { # WINDOW KEY
    activate "$1"
    xdotool keydown --clearmodifiers "$2"
    sleep 0.15
    xdotool keyup --clearmodifiers "$2"
    sleep 0.3
}
enter() { key_in "$main_window" Return; }

# The main window's buttons, at their places in the window (the same in
# every script).
click_main() { xdotool mousemove --window "$main_window" "$1" "$2" click 1; }
sil() { click_main 488 196; }
yardim() { click_main 488 236; }
kapat() { click_main 488 276; }

# A box's rightmost button ("Hayır" beside "Evet"), clicked with the mouse:
# the buttons stand in the bottom right corner of the box's inside.
click_last_button() { # BOX
    local x y w h
    read -r x y w h <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF}
        /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')"
    xdotool mousemove "$((x + w - 30))" "$((y + h - 20))" click 1
}
# Closes the question titled Dikkat! by a way that is no button, or with
# the mouse on "Hayır"; it must go.
leave_question() { # WAY WHAT
    local box
    if ! box=$(wait_window '^Dikkat!$'); then
        fail "$2: no question"
        return 1
    fi
    case $1 in
    Escape) key_in "$box" Escape ;;
    alt+F4)
        activate "$box"
        xdotool key --clearmodifiers alt+F4
        ;;
    close) "$WINE" "$wintexts" /close 'Dikkat!' >/dev/null 2>&1 || fail "$2: no window titled Dikkat! to close" ;;
    Hayır) click_last_button "$box" ;;
    esac
    wait_for 50 window_gone '^Dikkat!$' || { fail "$2: $1 left the question open"; return 1; }
}

# The save waits about 1.4 s for a holder; this one holds until the press and
# the three closes that ask are done.
step "C:\\dorvenya.txt held: the close question closed by Escape, its close and Alt+F4 keeps the window and the count; once the holder lets go, closing saves 301"
printf '300\r\n' >"$count_file"
rm -f "$WINEPREFIX/drive_c/release-holder"
if start_program; then
    "$WINE" "$holdfile" 'C:\dorvenya.txt' r 'C:\release-holder' >"$work/holder.log" 2>&1 &
    holder_pid=$!
    held() { grep -q held "$work/holder.log"; }
    wait_for 100 held || fail "the holder did not open the count file: $(cat "$work/holder.log")"
    enter
    if box=$(wait_window '^Hata$'); then
        key_in "$box" Return
        wait_for 50 window_gone '^Hata$' || fail "Enter left the error box open"
    else
        fail "no error box while the count file was held"
    fi
    for way in Escape close alt+F4; do
        kapat
        leave_question "$way" "Kapat while the count file was held, then $way" || break
        # A main window that closes goes within a second.
        if wait_for 10 window_gone "$main_title"; then
            fail "$way on the close question closed the main window"
            break
        fi
    done
    : >"$WINEPREFIX/drive_c/release-holder"
    released() { grep -q released "$work/holder.log"; }
    wait_for 100 released || fail "the holder did not let go"
    wait "$holder_pid" 2>/dev/null
    file_is 300 || fail "the count file changed while it was held: '$(bytes_of "$count_file")'"
    if window_shown "$main_title"; then
        kapat
        ended "Kapat once the holder let go"
    fi
    expect_count 301 "closing once the holder let go"
fi

step "Sil clicked, the question answered Hayır with the mouse or closed by Escape, its close or Alt+F4: each time two Enters count two"
printf '500\r\n' >"$count_file"
if start_program; then
    n=500
    for way in Hayır Escape close alt+F4; do
        sil
        leave_question "$way" "Sil clicked, then $way" || break
        expect_count "$n" "Sil clicked, then $way" || break
        enter
        if ! expect_count "$((n + 1))" "the first Enter after Sil clicked and $way"; then
            window_shown '^Dikkat!$' && fail "Enter after Sil clicked and $way asked again"
            break
        fi
        enter
        expect_count "$((n + 2))" "the second Enter after Sil clicked and $way" || break
        n=$((n + 2))
    done

    step "Yardım clicked, the help window closed with its Kapat: two Enters count two"
    yardim
    if help_window=$(wait_window '^Yardım$'); then
        xdotool mousemove --window "$help_window" 304 460 click 1 # Kapat
        wait_for 50 window_gone '^Yardım$' || fail "Kapat left the help window open"
        enter
        if expect_count "$((n + 1))" "the first Enter after the help window"; then
            enter
            expect_count "$((n + 2))" "the second Enter after the help window"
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
