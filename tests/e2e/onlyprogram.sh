#!/usr/bin/env bash
# One program per count file, on the real program under Xvfb with a window
# manager (openbox), so that minimising, restoring and activating are real.
# Usage: onlyprogram.sh PROGRAM
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/x11.sh"

program=$1
need_tools Xvfb openbox xdotool xprop xwininfo

start_session
start_wm || exit 1


# Starts the program with HOME=$1 as from a desktop session; sets
# started_pid. Its lock and request file go beside the count file, never to
# the session's folders ($work/tmp stands for them).
start_on() {
    TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/tmp" HOME="$1" "$program" >>"$program_log" 2>&1 &
    started_pid=$!
    pids+=("$started_pid")
}
# The same from a shell without a session: no XDG_RUNTIME_DIR, a cache folder
# whose parents do not exist yet, another temporary folder.
start_from_shell() {
    env -u XDG_RUNTIME_DIR TMPDIR="$work/tmp2" XDG_CACHE_HOME="$work/not/made/cache" HOME="$1" \
        "$program" >>"$program_log" 2>&1 &
    started_pid=$!
    pids+=("$started_pid")
}
# Whether $1, a box's title, shows for process $2.
box_shown() { [ -n "$(xdotool search --all --onlyvisible --pid "$2" --name "^$1\$" 2>/dev/null)" ]; }
# The visible main window of process $1.
main_window_of() { xdotool search --all --onlyvisible --pid "$1" --name "$main_title" 2>/dev/null | head -n1; }
has_main_window() { [ -n "$(main_window_of "$1")" ]; }
main_windows_shown() { xdotool search --all --onlyvisible --name "$main_title" 2>/dev/null | wc -l; }
# Prints the main window of process $1 once it shows (run in a subshell:
# the caller reports a failure).
open_main_window() {
    wait_for 100 has_main_window "$1" || return 1
    sleep 0.3
    main_window_of "$1"
}


hidden() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
restored() { viewable "$1" && ! hidden "$1"; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
alive() { kill -0 "$1" 2>/dev/null; }

home1="$work/home1"
home2="$work/home2"
mkdir -p "$home1" "$home2" "$work/tmp"
chmod 700 "$work/tmp"
printf '40\r\n' >"$home1/dorvenya.txt"
# What a save killed before its rename leaves, older than any save takes:
# the first start removes it.
printf '39\r\n' >"$home1/.dorvenya.txt.~dorvenya-save-k1ll3dk1ll3d"
touch -d '10 minutes ago' "$home1/.dorvenya.txt.~dorvenya-save-k1ll3dk1ll3d"

step "a second start while the first is minimised brings the first back and ends"
start_on "$home1"
first=$started_pid
if win1=$(open_main_window "$first"); then
    [ -e "$home1/.dorvenya.txt.~dorvenya-save-k1ll3dk1ll3d" ] && fail "the first start left a killed save's temporary file"
    xdotool windowminimize --sync "$win1"
    wait_for 50 hidden "$win1" || fail "the window manager did not minimise the main window"
    viewable "$win1" && fail "the minimised main window is still viewable"
    before=$(stat -c '%i %y' "$home1/dorvenya.txt")
    # As if the first were saving right now: the second start must not touch it.
    printf '41\r\n' >"$home1/.dorvenya.txt.~dorvenya-save-5av1ng5av1ng"

    start_on "$home1"
    second=$started_pid
    expect_clean_end "$second" "the second start"
    wait_for 50 restored "$win1" || fail "the first main window was not restored"
    wait_for 50 active_is "$win1" || fail "the first main window was not activated (active: $(xdotool getactivewindow 2>/dev/null))"
    [ "$(main_windows_shown)" -eq 1 ] || fail "$(main_windows_shown) main windows are shown, not 1"
    [ "$(stat -c '%i %y' "$home1/dorvenya.txt")" = "$before" ] || fail "the second start touched the count file"
    expect_file 40 "after the second start" "$home1/dorvenya.txt"
    [ -e "$home1/.dorvenya.txt.~dorvenya-save-5av1ng5av1ng" ] || fail "the second start removed the running program's temporary file"

    for n in 41 42; do
        press_enter "$win1"
        expect_file "$n" "Enter in the restored window" "$home1/dorvenya.txt"
    done

    step "a start from a shell without the session's folders brings the first forward too"
    xdotool windowminimize --sync "$win1"
    start_from_shell "$home1"
    expect_clean_end "$started_pid" "the start from a shell"
    wait_for 50 restored "$win1" || fail "the first main window was not restored for the start from a shell"
    [ "$(main_windows_shown)" -eq 1 ] || fail "$(main_windows_shown) main windows are shown, not 1"
    [ -e "$work/not" ] && fail "the start from a shell made its cache folder"
    press_enter "$win1"
    expect_file 43 "Enter after the start from a shell" "$home1/dorvenya.txt"
else
    fail "first start: the main window did not open"
fi

step "with its lock removed, a start through a link to the home folder still brings the first forward"
if [ -n "${win1:-}" ] && alive "$first"; then
    ln -s "$home1" "$work/home1-link"
    xdotool windowminimize --sync "$win1"
    # As a cleaner, or a person, might.
    rm -f "$home1/.dorvenya.txt.~dorvenya-lock" "$home1/.dorvenya.txt.~dorvenya-ask"
    start_on "$work/home1-link"
    linked=$started_pid
    if ! expect_clean_end "$linked" "the start through the link"; then
        has_main_window "$linked" && fail "the start through the link opened a second window on the count file"
    fi
    wait_for 50 restored "$win1" || fail "the first main window was not restored for the start through the link"
    [ "$(main_windows_shown)" -eq 1 ] || fail "$(main_windows_shown) main windows are shown, not 1"
    [ -f "$home1/.dorvenya.txt.~dorvenya-lock" ] || fail "the first program did not take its lock again"
    expect_file 43 "after the start through the link" "$home1/dorvenya.txt"
fi

step "a start after the first was killed with SIGKILL opens and counts on"
kill -KILL "$first"
wait "$first" 2>/dev/null
# Left by the killed program some time ago.
touch -d '10 minutes ago' "$home1/.dorvenya.txt.~dorvenya-save-5av1ng5av1ng"
start_on "$home1"
third=$started_pid
if win3=$(open_main_window "$third"); then
    [ -e "$home1/.dorvenya.txt.~dorvenya-save-5av1ng5av1ng" ] && fail "the start after SIGKILL left the killed program's temporary file"
    press_enter "$win3"
    expect_file 44 "Enter after the restart" "$home1/dorvenya.txt"
else
    fail "start after SIGKILL: the main window did not open"
fi

step "a program on another count file opens beside it"
start_on "$home2"
other=$started_pid
if win4=$(open_main_window "$other"); then
    expect_file 0 "the other count file's first start" "$home2/dorvenya.txt"
    alive "$third" || fail "the program on the first count file ended"
    [ "$(main_windows_shown)" -eq 2 ] || fail "$(main_windows_shown) main windows are shown, not 2"
    press_enter "$win4"
    expect_file 1 "Enter on the other count file" "$home2/dorvenya.txt"
    if [ -n "${win3:-}" ]; then
        press_enter "$win3"
        expect_file 45 "Enter on the first count file" "$home1/dorvenya.txt"
    fi
else
    fail "start on another count file: the main window did not open"
fi

step "with only its help window left, the program lets a new start count"
if [ -n "${win3:-}" ] && alive "$third"; then
    click_control "$win3" MainWindow helpButton
    help_shown() { [ -n "$(xdotool search --all --onlyvisible --pid "$third" --name '^Yardım$' 2>/dev/null)" ]; }
    wait_for 100 help_shown || fail "Yardım did not open the help window"
    click_control "$win3" MainWindow closeButton
    wait_for 100 eval '! has_main_window "$third"' || fail "Kapat did not close the main window"
    alive "$third" || fail "the program ended while its help window was open"
    start_on "$home1"
    fifth=$started_pid
    if win5=$(open_main_window "$fifth"); then
        press_enter "$win5"
        expect_file 46 "Enter in the new start's window" "$home1/dorvenya.txt"
    else
        fail "start beside a help window: the main window did not open"
    fi
fi

step "where no lock can be had beside the count file, the window says so once and counts"
home3="$work/home3"
mkdir -p "$home3"
# Nothing the program may open or remove stands at the lock's name.
mkfifo "$home3/.dorvenya.txt.~dorvenya-lock"
start_on "$home3"
unguarded=$started_pid
if win6=$(open_main_window "$unguarded"); then
    if wait_for 100 box_shown 'Dikkat!' "$unguarded"; then
        box=$(xdotool search --all --onlyvisible --pid "$unguarded" --name '^Dikkat!$' | head -n1)
        press_enter "$box"
        wait_for 50 eval '! box_shown "Dikkat!" "$unguarded"' || fail "Enter did not close the box"
    else
        fail "no box titled Dikkat! says that the program runs unguarded"
    fi
    press_enter "$win6"
    expect_file 1 "Enter in the unguarded window" "$home3/dorvenya.txt"
    grep -qF "$home3/.dorvenya.txt.~dorvenya-lock cannot be taken" "$work/program.log" ||
        fail "the unguarded start did not name the lock that stands in its way"

    step "a second start on that file comes to the window that counts unguarded, not beside it"
    start_on "$home3"
    beside=$started_pid
    if ! expect_clean_end "$beside" "the second start beside the unguarded window"; then
        has_main_window "$beside" && fail "the second start opened a window beside the unguarded one"
    fi
    press_enter "$win6"
    expect_file 2 "Enter in the unguarded window after a second start" "$home3/dorvenya.txt"
    sleep 1
    box_shown 'Dikkat!' "$unguarded" && fail "the box showed a second time"
    [ -p "$home3/.dorvenya.txt.~dorvenya-lock" ] || fail "what stood at the lock's name was touched"
else
    fail "unguarded start: the main window did not open"
fi

# The session's folders stay empty.
[ -z "$(ls -A "$work/tmp")" ] || fail "files in the session's folder: $(ls -A "$work/tmp")"
[ ! -e "$work/tmp2" ] || [ -z "$(ls -A "$work/tmp2")" ] || fail "files in the shell's temporary folder"

finish "one program per count file: all checks passed"
