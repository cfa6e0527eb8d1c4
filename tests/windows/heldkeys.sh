#!/usr/bin/env bash
# Held keys and keys typed while the program is busy: the real Windows
# program under Wine, typed into with xdotool (the X server repeats a held
# key after 660 ms, 25 times a second; Windows gives a held key as repeated
# key-downs).
# Usage: heldkeys.sh PROGRAM_EXE HOLDFILE_EXE
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
. "$lib/scenarios.sh"
program=$(realpath "$1")
holdfile=$(realpath "$2")
need_tools Xvfb xdotool xwininfo

start_wine_session 1280x1024

step "Say clicked with the mouse, then Space held 2 s on it: each hold counts once, three times"
space_held_on_say

step "the focus on Sil, Space held 2 s: the question opens when the key comes up and stays up; three times"
space_held_on_sil

# The save waits about 1.4 s for a holder; this one holds until the box has
# been checked. Enter, and
# Alt+F4 0.4 s later, are typed while the program waits: neither answers the
# error box that the save then shows.
step "a count file held: Enter, then Alt+F4 typed during the save's wait, leave the error box up"
printf '101\r\n' >"$count_file"
if start_program; then
    hold_count_file
    xdotool key --clearmodifiers Return
    sleep 0.4
    xdotool key --clearmodifiers Return
    xdotool key --clearmodifiers alt+F4
    if box=$(wait_window '^Hata$'); then
        sleep 1.5
        window_shown '^Hata$' || fail "a key typed during the save's wait closed the error box"
        window_shown "$main_title" || fail "a key typed during the save's wait closed the main window"
        press_enter "$box"
        wait_for 50 window_gone '^Hata$' || fail "Enter typed at the error box did not close it"
    else
        fail "no error box while the count file was held"
    fi
    release_count_file
    expect_file 101 "after the error box: no count saved while the file was held"
    close_program
fi

finish "held keys pressed once, and keys typed while busy left the box up"
