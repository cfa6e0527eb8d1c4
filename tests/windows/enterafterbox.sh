#!/usr/bin/env bash
# Enter after a message box counts at once: the real Windows program under
# Wine, with Windows' own fonts, typed into with xdotool. Wine without a
# window manager leaves the X focus where it was when a box opens, so each
# Enter goes to the window it is meant for, as a person sees it.
# Usage: enterafterbox.sh PROGRAM_EXE HOLDFILE_EXE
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

start_program() {
    (cd "$(dirname "$program")" && exec "$WINE" "$program") >>"$work/program.log" 2>&1 &
    app_pid=$!
    main_window=$(wait_window "$main_title") || { fail "the main window did not open"; return 1; }
    xdotool windowactivate --sync "$main_window" 2>/dev/null || xdotool windowfocus --sync "$main_window"
}
close_program() {
    xdotool windowactivate --sync "$main_window" 2>/dev/null
    xdotool key --clearmodifiers alt+F4
    wait_for 150 app_gone || { fail "closing the main window did not end the program"; kill "$app_pid"; }
    wait "$app_pid" 2>/dev/null
    app_pid=""
    "$WINESERVER" -w
}
# As a finger does: the key comes up a moment after it went down, once the
# window has acted on the press.
press_enter() { # WINDOW
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    xdotool keydown --clearmodifiers Return
    sleep 0.15
    xdotool keyup --clearmodifiers Return
    sleep 0.3
}
enter() { press_enter "$main_window"; }
# The box titled $1 shows, and Enter closes it.
answer_box() { # TITLE WHAT
    if ! box=$(wait_window "$1"); then
        fail "$2: no box titled ${1//[\^\$]/}"
        return 1
    fi
    press_enter "$box"
    wait_for 50 window_gone "$1" || { fail "$2: Enter left the box open"; return 1; }
    return 0
}

step "4443: Enter saves 4444; Enter shows the completion box; Enter closes it; the next Enter saves 1"
printf '4443\r\n' >"$count_file"
if start_program; then
    enter
    expect_count 4444 "Enter from 4443"
    enter
    if answer_box '^Dikkat!$' "Enter at 4444"; then
        expect_count 0 "after the completion box"
        enter
        expect_count 1 "the first Enter after the completion box"
        enter
        expect_count 2 "the second Enter after the completion box"
    fi
    close_program
fi

step "a read-only count file: Enter shows the error box; Enter closes it; made writable, the next Enter saves"
printf '101\r\n' >"$count_file"
chmod a-w "$count_file"
if start_program; then
    enter
    if answer_box '^Hata$' "Enter on a read-only count file"; then
        chmod u+w "$count_file"
        enter
        expect_count 102 "the first Enter after the error box"
    fi
    close_program
fi

# The save waits about 1.4 s for a holder; this one holds until the error box
# is up, then lets go, so the file is free by the time the box is closed. The
# next Enter comes at once, as a user's does, while the box may still be going.
step "a count file held past the save's wait: Enter shows the error box; Enter closes it; the next Enter saves at once"
printf '101\r\n' >"$count_file"
rm -f "$WINEPREFIX/drive_c/release-holder"
if start_program; then
    "$WINE" "$holdfile" 'C:\dorvenya.txt' r 'C:\release-holder' >"$work/holder.log" 2>&1 &
    holder_pid=$!
    held() { grep -q held "$work/holder.log"; }
    wait_for 100 held || fail "the holder did not open the count file: $(cat "$work/holder.log")"
    enter
    if box=$(wait_window '^Hata$'); then
        : >"$WINEPREFIX/drive_c/release-holder"
        released() { grep -q released "$work/holder.log"; }
        wait_for 100 released || fail "the holder did not let go"
        press_enter "$box"
        enter
        expect_count 103 "the first Enter after the error box"
    else
        fail "no error box while the count file was held"
    fi
    : >"$WINEPREFIX/drive_c/release-holder"
    wait "$holder_pid" 2>/dev/null
    close_program
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the program said:"
    cat "$work/program.log"
    exit 1
fi
echo "Enter after a message box counted at once"
