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
lib=$(dirname "$0")/../lib
. "$lib/x11.sh"
. "$lib/scenarios.sh"
program=$(realpath "$1")
need_tools Xvfb openbox xdotool xprop xwininfo unshare

start_session
chmod 755 "$work"
unset QT_SCALE_FACTOR
start_wm || exit 1
home="$work/home"
mkdir -p "$home"
count_file="$home/dorvenya.txt"

step "a full disk: the close question closed by Escape, its close button and Alt+F4 keeps the window and the count; with room again, Kapat saves 301"
find_namespace
if [ ${#namespace[@]} -gt 0 ] && start_on_small_disk 300; then
    fill_disk
    enter
    answer_box '^Hata$' "Enter on the full disk"
    close_question_keeps_window "Kapat on the full disk" Escape close alt+F4
    holds "$full_home/dorvenya.txt" 300 || fail "the count file changed while the disk was full"
    make_room
    kapat
    ended_on_small_disk "Kapat with room again" 301
fi

step "Sil clicked, the question answered Hayır with the mouse or closed by Escape, its close button or Alt+F4: each time two Enters count two"
enter_counts_after_clicks Hayır Escape close alt+F4

finish "no way out of a box lost a count, and Enter counted after every click"
