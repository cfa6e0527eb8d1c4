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
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
. "$lib/scenarios.sh"
program=$(realpath "$1")
holdfile=$(realpath "$2")
wintexts=$(realpath "$3")
need_tools Xvfb xdotool xwininfo

start_wine_session 1280x1024

# The save waits about 1.4 s for a holder; this one holds until the press and
# the three closes that ask are done.
step "C:\\dorvenya.txt held: the close question closed by Escape, its close and Alt+F4 keeps the window and the count; once the holder lets go, closing saves 301"
printf '300\r\n' >"$count_file"
if start_program; then
    hold_count_file
    enter
    answer_box '^Hata$' "a press while the count file was held"
    close_question_keeps_window "Kapat while the count file was held" Escape close alt+F4
    release_count_file
    expect_kept 300 "the count file changed while it was held"
    if window_shown "$main_title"; then
        kapat
        ended "Kapat once the holder let go"
    fi
    expect_file 301 "closing once the holder let go"
fi

step "Sil clicked, the question answered Hayır with the mouse or closed by Escape, its close or Alt+F4: each time two Enters count two"
enter_counts_after_clicks Hayır Escape close alt+F4

finish "no way out of a box lost a count, and Enter counted after every click"
