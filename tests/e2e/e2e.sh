#!/usr/bin/env bash
# The real program under an X server of its own, typed into with xdotool.
# Usage: e2e.sh PROGRAM ARTIFACT_DIR
# Screenshots of both windows (and of the message boxes) go to ARTIFACT_DIR.
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/x11.sh"
. "$lib/scenarios.sh"

program=$1
artifacts=$2
shot_suffix=""
mkdir -p "$artifacts"
need_tools Xvfb xdotool xwininfo import

start_session
home="$work/home"
count_file="$home/dorvenya.txt"
mkdir -p "$home"

step "first start creates the count file holding 0; three Enters save 3"
if start_program; then
    expect_file 0 "first start"
    import -window "$main_window" "$artifacts/screenshot-main-start.png"
    for n in 1 2 3; do
        enter
        expect_file "$n" "Enter number $n"
    done
    sleep 0.3
    import -window "$main_window" "$artifacts/screenshot-main.png"

    step "Kapat on the main window leaves the help window and the program running"
    yardim
    if help_window=$(wait_window "$help_title"); then
        import -window "$help_window" "$artifacts/screenshot-help.png"
        kapat
        sleep 1
        app_alive || fail "the program ended while the help window was open"
        window_shown "$main_title" && fail "the main window is still shown after Kapat"
        window_shown "$help_title" || fail "the help window closed with the main window"
        click_control "$help_window" HelpWindow closeButton
        ended "closing the help window after the main window"
    else
        fail "Yardım did not open the help window"
    fi
    expect_file 3 "after closing"
fi

step "4443: Enter saves 4444, the next Enter shows the completion message, then saves 0"
completion_at_4444

step "abc: Enter shows the error report, the program goes on, the file keeps abc"
error_report_on_abc

# Held keys with the X server's own repeat (Xvfb: after 660 ms, 25 a
# second), which sends each repeat as a release and a press.
step "Say clicked with the mouse, then Space held 2 s on it: each hold counts once, three times"
space_held_on_say

step "the focus on Sil, Space held 2 s: the question opens when the key comes up and stays up; three times"
space_held_on_sil

step "a home folder named in Latin-1 (not UTF-8) holding 1250: Enter saves 1251 in that very file"
home="$work/caf"$'\xe9'
count_file="$home/dorvenya.txt"
mkdir -p "$home"
printf '1250\r\n' >"$count_file"
if start_program; then
    enter
    expect_file 1251 "Enter in the Latin-1 home"
    sleep 0.3
    [ -n "$(windows_named '.' | grep -vx "$main_window")" ] && fail "a message box opened in the Latin-1 home"
    close_program
fi
[ "$(find "$work" -maxdepth 2 -name dorvenya.txt | wc -l)" -eq 2 ] || fail "a count file was made outside the Latin-1 home"

finish "all end-to-end checks passed; screenshots in $artifacts"
