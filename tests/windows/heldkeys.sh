#!/usr/bin/env bash
# Held keys and keys typed while the program is busy: the real Windows
# program under Wine, typed into with xdotool (the X server repeats a held
# key after 660 ms, 25 times a second; Windows gives a held key as repeated
# key-downs).
# Usage: heldkeys.sh PROGRAM_EXE HOLDFILE_EXE
set -uo pipefail
here=$(dirname "$0")
. "$here/common.sh"
program=$(realpath "$1")
holdfile=$(realpath "$2")

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done

start_session 1280x1024
echo "Xvfb on $DISPLAY"
new_prefix "$work/prefix"
count_file="$WINEPREFIX/drive_c/dorvenya.txt"
main_title='^4\.444 Dorvenya Duası$'

file_is() { [ -f "$count_file" ] && [ "$(cat "$count_file")" = "$(printf '%s\r\n' "$1")" ]; }
expect_count() { # COUNT WHAT
    wait_for 50 file_is "$1" || fail "$2: C:\\dorvenya.txt holds '$(bytes_of "$count_file")', expected '$1\\r\\n'"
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
close_program() {
    activate "$main_window"
    xdotool key --clearmodifiers alt+F4
    wait_for 150 app_gone || { fail "closing the main window did not end the program"; kill "$app_pid"; }
    wait "$app_pid" 2>/dev/null
    app_pid=""
    "$WINESERVER" -w
}
hold_key() { # KEY SECONDS
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

step "Say clicked with the mouse, then Space held 2 s on it: each hold counts once, three times"
printf '100\r\n' >"$count_file"
if start_program; then
    xdotool mousemove --window "$main_window" 488 156 click 1 # Say, which takes the focus
    expect_count 101 "the click on Say"
    for n in 102 103 104; do
        activate "$main_window"
        hold_key space 2
        sleep 0.5
        file_is "$n" || fail "Space held 2 s on Say: C:\\dorvenya.txt holds '$(bytes_of "$count_file")', expected '$n\\r\\n'"
    done
    close_program
fi

step "the focus on Sil, Space held 2 s: the question opens when the key comes up and stays up; three times"
printf '500\r\n' >"$count_file"
if start_program; then
    xdotool key Tab Tab # Text1, Say, Sil
    for answer in Escape h Escape; do
        activate "$main_window"
        xdotool keydown space
        sleep 1.5
        window_shown '^Dikkat!$' && fail "the question opened while Space was still down"
        sleep 0.5
        xdotool keyup space
        if box=$(wait_window '^Dikkat!$'); then
            sleep 1
            window_shown '^Dikkat!$' || fail "the question closed by itself after Space on Sil"
            activate "$box"
            xdotool key "$answer"
            wait_for 50 window_gone '^Dikkat!$' || fail "$answer did not answer the question"
        else
            fail "Space on Sil did not open the question"
        fi
    done
    xdotool mousemove --window "$main_window" 488 156 click 1
    expect_count 501 "Say after the questions answered Hayır"
    close_program
fi

# The save waits about 1.4 s for a holder; this one holds until the box has
# been checked. Enter, and
# Alt+F4 0.4 s later, are typed while the program waits: neither answers the
# error box that the save then shows.
step "a count file held: Enter, then Alt+F4 typed during the save's wait, leave the error box up"
printf '101\r\n' >"$count_file"
rm -f "$WINEPREFIX/drive_c/release-holder"
if start_program; then
    "$WINE" "$holdfile" 'C:\dorvenya.txt' r 'C:\release-holder' >"$work/holder.log" 2>&1 &
    holder_pid=$!
    held() { grep -q held "$work/holder.log"; }
    wait_for 100 held || fail "the holder did not open the count file: $(cat "$work/holder.log")"
    xdotool key --clearmodifiers Return
    sleep 0.4
    xdotool key --clearmodifiers Return
    xdotool key --clearmodifiers alt+F4
    if box=$(wait_window '^Hata$'); then
        sleep 1.5
        window_shown '^Hata$' || fail "a key typed during the save's wait closed the error box"
        window_shown "$main_title" || fail "a key typed during the save's wait closed the main window"
        activate "$box"
        xdotool keydown Return
        sleep 0.15
        xdotool keyup Return
        wait_for 50 window_gone '^Hata$' || fail "Enter typed at the error box did not close it"
    else
        fail "no error box while the count file was held"
    fi
    : >"$WINEPREFIX/drive_c/release-holder"
    wait "$holder_pid" 2>/dev/null
    expect_count 101 "after the error box: no count saved while the file was held"
    close_program
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the program said:"
    cat "$work/program.log"
    exit 1
fi
echo "held keys pressed once, and keys typed while busy left the box up"
