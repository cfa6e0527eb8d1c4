#!/usr/bin/env bash
# The count on the screen before the disk, on the real program under Xvfb with
# every sync of its count folder slowed by the fault-injecting preload. The
# preload runs a hook before each sync that grabs the window from the X
# server: what the user sees while the save waits for the disk.
# Usage: paintfirst.sh PROGRAM FAULTINJECT
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/x11.sh"

program=$1
faultinject=$2
need_tools Xvfb xdotool import convert compare

start_session
home="$work/home"
shots="$work/shots"
mkdir -p "$home" "$shots" "$work/tmp"
chmod 700 "$work/tmp"
count_file="$home/dorvenya.txt"
printf '5\r\n' >"$count_file"

# Grabs the main window while its id is in the file "window", numbering the
# grabs; then waits as long as the file "delay" says (seconds), the slow disk.
cat >"$work/hook.sh" <<HOOK
#!/bin/sh
if [ -s "$work/window" ]; then
    n=\$(cat "$work/syncs" 2>/dev/null || echo 0)
    echo \$((n + 1)) >"$work/syncs"
    import -window "\$(cat "$work/window")" "$shots/sync-\$n.png"
fi
[ -s "$work/delay" ] && sleep "\$(cat "$work/delay")"
exit 0
HOOK
echo 0.3 >"$work/delay"
chmod +x "$work/hook.sh"

# AddressSanitizer wants to be first in the list; the preload does not mind.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
# XDG_RUNTIME_DIR and TMPDIR: whatever Qt keeps there goes with $work (the
# lock and request file sit beside the count file).
LD_PRELOAD="$faultinject" DORVENYA_FAULT_DIR="$(realpath "$home")" DORVENYA_SYNC_HOOK="$work/hook.sh" \
    TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/tmp" HOME="$home" "$program" >"$program_log" 2>&1 &
app_pid=$!
window=$(wait_window "$main_title") || { fail "the main window did not open"; finish; }

# The count box cut out of a grab of the main window.
count_box() {
    local box
    box=$(control_box "$window" MainWindow countBox) || return 1
    convert "$1" -crop "$box" +repage "$2"
}
# Number of pixels that differ between two pictures.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

step "after Enter the new count is on the screen before the first sync returns"
# The window as first painted: its count box shows 5, in more than one colour.
painted() {
    import -window "$window" "$work/before.png" &&
        count_box "$work/before.png" "$work/before-box.png" &&
        [ "$(convert "$work/before-box.png" -format %k info:)" -gt 1 ]
}
wait_for 100 painted || fail "the count box was never painted"
echo "$window" >"$work/window"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Return
expect_file 6 "Enter from 5"
# The count box once it shows something else than 5, at the latest when the
# save is over.
box_changed() {
    import -window "$window" "$work/after.png" &&
        count_box "$work/after.png" "$work/after-box.png" &&
        [ "$(differing "$work/before-box.png" "$work/after-box.png")" != 0 ]
}
wait_for 100 box_changed || fail "the count box still shows 5 after the save"
if [ -f "$shots/sync-0.png" ]; then
    count_box "$shots/sync-0.png" "$work/sync-box.png"
    during=$(differing "$work/sync-box.png" "$work/after-box.png")
    [ "$during" = 0 ] || fail "while the save waited for the disk the count box was not showing 6 ($during pixels differ)"
else
    fail "the slowed sync's hook made no grab"
fi

step "presses while a save waits for the disk are counted after it, each once"
rm -f "$work/window"
xdotool key --clearmodifiers --delay 80 Return Return Return
expect_file 9 "three quick presses from 6"
# A fixed wait, as a fourth count is to be shown NOT to come: a second is
# many times what a press takes here, even with the slow saves.
sleep 1
expect_kept 9 "three quick presses from 6"

# The X server repeats a held key as a release and a press at one time.
step "a held Enter counts once, while saves are slow and while they are fast"
held_enter() {
    hold_key Return 2
    expect_file "$2" "$1"
    # A fixed wait, as a second count is to be shown NOT to come.
    sleep 1
    expect_kept "$2" "$1"
}
held_enter "held Enter from 9, slow saves" 10
rm -f "$work/delay"
held_enter "held Enter from 10, fast saves" 11

finish "count on the screen before the disk: all checks passed"
