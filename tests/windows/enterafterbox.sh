#!/usr/bin/env bash
# Enter after a message box counts at once: the real Windows program under
# Wine, with Windows' own fonts, typed into with xdotool. Wine without a
# window manager leaves the X focus where it was when a box opens, so each
# Enter goes to the window it is meant for, as a person sees it.
# Usage: enterafterbox.sh PROGRAM_EXE HOLDFILE_EXE
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
program=$(realpath "$1")
holdfile=$(realpath "$2")
need_tools Xvfb xdotool xwininfo

start_wine_session 1280x1024

step "4443: Enter saves 4444; Enter shows the completion box; Enter closes it; the next Enter saves 1"
printf '4443\r\n' >"$count_file"
if start_program; then
    enter
    expect_file 4444 "Enter from 4443"
    enter
    if answer_box '^Dikkat!$' "Enter at 4444"; then
        expect_file 0 "after the completion box"
        enter
        expect_file 1 "the first Enter after the completion box"
        enter
        expect_file 2 "the second Enter after the completion box"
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
        expect_file 102 "the first Enter after the error box"
    fi
    close_program
fi

# The save waits about 1.4 s for a holder; this one holds until the error box
# is up, then lets go, so the file is free by the time the box is closed. The
# next Enter comes at once, as a user's does, while the box may still be going.
step "a count file held past the save's wait: Enter shows the error box; Enter closes it; the next Enter saves at once"
printf '101\r\n' >"$count_file"
if start_program; then
    hold_count_file
    enter
    if box=$(wait_window '^Hata$'); then
        release_count_file
        press_enter "$box"
        enter
        expect_file 103 "the first Enter after the error box"
    else
        fail "no error box while the count file was held"
    fi
    release_count_file
    close_program
fi

finish "Enter after a message box counted at once"
