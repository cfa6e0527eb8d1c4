#!/usr/bin/env bash
# A count the start could not read is never written over: the real Windows
# program under Wine, typed into with xdotool. C:\dorvenya.txt holds 2000
# and is held by another program past the start's wait, or marked hidden;
# each press while that lasts shows the error box and leaves 2000 (a reset
# answered Yes on the empty box too); once the holder lets go or the mark is
# taken off, the next Enter saves 2001. Marked system only, the mark is taken
# off as the message says (attrib -s; the Properties box has no system mark).
# Usage: unreadcount.sh PROGRAM_EXE HOLDFILE_EXE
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
key_in() { # WINDOW KEY
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    xdotool keydown --clearmodifiers "$2"
    sleep 0.15
    xdotool keyup --clearmodifiers "$2"
    sleep 0.3
}
# The box titled $1 shows, and Enter closes it.
answer_box() { # TITLE WHAT
    if ! box=$(wait_window "$1"); then
        fail "$2: no box titled ${1//[\^\$]/}"
        return 1
    fi
    key_in "$box" Return
    wait_for 50 window_gone "$1" || { fail "$2: Enter left the box open"; return 1; }
    return 0
}
# "Sil" with the keyboard, "Evet" to its question, and the focus back on "Say".
reset_with_keys() {
    key_in "$main_window" Tab
    key_in "$main_window" Tab
    key_in "$main_window" Return
    answer_box '^Dikkat!$' "Sil on the empty box" || return 1
    key_in "$main_window" shift+Tab
}

# The start waits about 1.4 s for a holder; this one shares nothing for 20 s,
# as a backup or sync tool may.
step "held past the start's wait: Enter shows the error box and keeps 2000; once let go, Enter saves 2001"
printf '2000\r\n' >"$count_file"
"$WINE" "$holdfile" 'C:\dorvenya.txt' - 20000 >"$work/holder.log" 2>&1 &
holder_pid=$!
held() { grep -q held "$work/holder.log"; }
released() { grep -q released "$work/holder.log"; }
wait_for 100 held || fail "the holder did not open the count file: $(cat "$work/holder.log")"
if start_program; then
    released && fail "the holder let go before the program had started; the case did not happen"
    key_in "$main_window" Return
    answer_box '^Hata$' "Enter while the count file is held"
    expect_count 2000 "Enter while the count file is held"
    wait_for 300 released || fail "the holder did not let go"
    key_in "$main_window" Return
    expect_count 2001 "the first Enter once the holder let go"
    close_program
fi
wait "$holder_pid" 2>/dev/null

step "marked hidden: Enter shows the error box; Sil, Evet and Enter keep 2000; the mark taken off, Enter saves 2001"
printf '2000\r\n' >"$count_file"
"$WINE" attrib +h 'C:\dorvenya.txt' >>"$work/attrib.log" 2>&1
"$WINESERVER" -w
hidden() { "$WINE" attrib 'C:\dorvenya.txt' 2>/dev/null | sed 's/[Cc]:.*//' | grep -q H; }
hidden || fail "attrib +h did not mark the count file hidden: $("$WINE" attrib 'C:\dorvenya.txt' 2>&1)"
if start_program; then
    key_in "$main_window" Return
    answer_box '^Hata$' "Enter on a hidden count file"
    expect_count 2000 "Enter on a hidden count file"
    if reset_with_keys; then
        key_in "$main_window" Return
        answer_box '^Hata$' "Enter after Sil and Evet on a hidden count file"
        expect_count 2000 "Enter after Sil and Evet on a hidden count file"
    fi
    "$WINE" attrib -h 'C:\dorvenya.txt' >>"$work/attrib.log" 2>&1
    key_in "$main_window" Return
    expect_count 2001 "the first Enter once the mark is off"
    close_program
fi

step "marked system: Enter shows the error box and keeps 2000; after attrib -s, Enter saves 2001"
printf '2000\r\n' >"$count_file"
"$WINE" attrib +s 'C:\dorvenya.txt' >>"$work/attrib.log" 2>&1
"$WINESERVER" -w
if start_program; then
    key_in "$main_window" Return
    answer_box '^Hata$' "Enter on a system count file"
    expect_count 2000 "Enter on a system count file"
    "$WINE" attrib -s 'C:\dorvenya.txt' >>"$work/attrib.log" 2>&1
    key_in "$main_window" Return
    expect_count 2001 "the first Enter once the system mark is off"
    close_program
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the program said:"
    cat "$work/program.log"
    exit 1
fi
echo "A count the start could not read was never written over"
