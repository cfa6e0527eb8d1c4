#!/usr/bin/env bash
# The real program under an X server of its own, typed into with xdotool: a
# count is never lost through the program's own advice.
# - English settings, the count file holding "1.250" written by hand: Enter
#   shows the error box and the file keeps 1.250; written as 1250 while the
#   program is closed, the next start's Enter saves 1251.
# - A full disk: Enter shows 301 and the error box, the file keeps 300.
#   Closing saves once more and, still failing, asks; Enter (Evet) keeps the
#   window. With room again, closing saves 301 and ends the program.
# - A home that takes no new file, the count file in it writable: the start's
#   box says so and names the folder (read through the accessibility bus, as
#   a screen reader reads it); Enter counts, the file follows.
# - A home that takes no new file and holds no count file: the start's box
#   says none could be made (not that the program counts), a press shows the
#   error; once the folder takes files, the next start counts.
# Usage: countsafety.sh PROGRAM
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/x11.sh"
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
need_tools Xvfb xdotool xwininfo unshare

start_session
chmod 755 "$work"
# Folders made closed are opened again, so that they can go.
open_closed_folders() {
    for d in "$work/closed" "$work/nofile"; do
        [ -d "$d" ] && { chattr -i "$d" 2>/dev/null; chmod 755 "$d"; }
    done
}
on_end open_closed_folders

# Without its last letter: a program whose settings name a locale the system
# lacks (en_US here) writes its WM_NAME in Latin-1, which xdotool cannot match
# against "ı".
main_title='^4\.444 Dorvenya Duas'

home="$work/home"
mkdir -p "$home"
count_file="$home/dorvenya.txt"
# The numbers' settings only: the title's letters stay as in every other test.
start_english() { start_program LC_NUMERIC=en_US.UTF-8; }

step "English settings, 1.250 written by hand: Enter refuses it and the file keeps it; written as 1250, Enter saves 1251"
printf '1.250\r\n' >"$count_file"
if start_english; then
    enter
    answer_box '^Hata$' "Enter on 1.250 under English settings"
    expect_file 1.250 "Enter on 1.250 under English settings"
    close_program "Kapat after the refused count"
fi
printf '1250\r\n' >"$count_file"
if start_english; then
    enter
    expect_file 1251 "Enter on 1250 under English settings"
    close_program "Kapat after 1251"
fi

step "a full disk: the save fails; closing asks, Evet keeps the window; with room again, closing saves 301"
find_namespace
if [ ${#namespace[@]} -gt 0 ] && start_on_small_disk 300; then
    fill_disk
    enter
    answer_box '^Hata$' "Enter on a full disk"
    kapat
    if box=$(wait_window '^Dikkat!$'); then
        press_enter "$box"
        wait_for 50 window_gone '^Dikkat!$' || fail "Enter left the close question open"
        sleep 0.5
        window_shown "$main_title" || fail "Evet to the close question closed the main window"
    else
        fail "closing with the count unsaved on a full disk asked nothing"
    fi
    make_room
    kapat
    ended_on_small_disk "Kapat with room again" 301
fi

step "a home that takes no new file, its count file writable: the start's box names the folder; Enter counts"
# A session bus and the accessibility bus on it, to read the box's words.
mkdir -m 700 "$work/run"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>>"$program_log" &
pids+=($!)
bus_ready() { [ -s "$work/bus" ]; }
wait_for 100 bus_ready || fail "the session bus did not start"
export XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >>"$program_log" 2>&1 &
launcher_pid=$!
pids+=("$launcher_pid")
a11y_bus_ready() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        grep -q 'string "unix:'
}
wait_for 100 a11y_bus_ready || fail "the accessibility bus did not start"
# The launcher's own bus daemon, ended by its id too.
pids+=($(ps -o pid= --ppid "$launcher_pid"))
closed="$work/closed"
mkdir -p "$closed"
printf '500\r\n' >"$closed/dorvenya.txt"
# Root passes permission bits: the folder is made immutable instead.
if [ "$(id -u)" -eq 0 ]; then chattr +i "$closed"; else chmod 555 "$closed"; fi
home=$closed
launch_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 >>"$program_log" 2>&1 &
app_pid=$!
box_says() {
    /usr/bin/python3 "$here/atspi.py" tree "$app_pid" >"$work/tree" 2>/dev/null && grep -qF "Klasör: $closed" "$work/tree"
}
if box=$(wait_window '^Dikkat!$'); then
    wait_for 100 box_says || fail "the start's box does not name the folder $closed: $(grep 'name=' "$work/tree")"
    # The registry the bus started for the reader, ended by its id too.
    pids+=($(dbus-send --bus="$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress | tr -d ' ')" --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}'))
    grep -q 'yeni dosya yazılamıyor' "$work/tree" || fail "the start's box does not say the folder takes no new file"
    press_enter "$box"
    wait_for 50 window_gone '^Dikkat!$' || fail "Enter left the start's box open"
    if main_window=$(wait_window "$main_title"); then
        enter
        expect_file 501 "Enter in a home that takes no new file" "$closed/dorvenya.txt"
        enter
        expect_file 502 "the second Enter there" "$closed/dorvenya.txt"
        window_shown '^Hata$' && fail "a press in a home that takes no new file showed an error"
        close_program "Kapat in a home that takes no new file"
    else
        fail "the main window did not open"
    fi
else
    fail "no box at the start in a home that takes no new file"
fi
[ "$(ls -A "$closed")" = dorvenya.txt ] || fail "the home holds more than the count file: $(ls -A "$closed")"

step "a home that takes no new file and holds no count file: the start's box says none could be made, not that it counts; once the folder takes files, the next start counts"
empty="$work/nofile"
mkdir -p "$empty"
if [ "$(id -u)" -eq 0 ]; then chattr +i "$empty"; else chmod 555 "$empty"; fi
home=$empty
launch_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 >>"$program_log" 2>&1 &
app_pid=$!
notice_says() {
    /usr/bin/python3 "$here/atspi.py" tree "$app_pid" >"$work/tree" 2>/dev/null && grep -qF "Klasör: $empty" "$work/tree"
}
if box=$(wait_window '^Dikkat!$'); then
    wait_for 100 notice_says || fail "the start's box does not name the folder $empty: $(grep 'name=' "$work/tree")"
    grep -q 'oluşturulamadı' "$work/tree" || fail "the start's box does not say the count file could not be made"
    grep -q 'sayıyor' "$work/tree" && fail "the start's box says the program counts where no count can be saved"
    press_enter "$box"
    wait_for 50 window_gone '^Dikkat!$' || fail "Enter left the start's box open"
    if main_window=$(wait_window "$main_title"); then
        enter
        wait_for 100 window_shown '^Hata$' || fail "a press without a count file showed no error"
        press_enter "$(wait_window '^Hata$')"
        wait_for 50 window_gone '^Hata$' || fail "Enter left the error open"
        close_program "Kapat without a count file"
    else
        fail "the main window did not open without a count file"
    fi
else
    fail "no box at the start in a home that takes no new file and holds none"
fi
[ -z "$(ls -A "$empty")" ] || fail "something was made in the folder that takes no new file: $(ls -A "$empty")"
# What the box advises: the folder takes files again, and the program is started again.
if [ "$(id -u)" -eq 0 ]; then chattr -i "$empty"; else chmod 755 "$empty"; fi
if start_program; then
    window_shown '^Dikkat!$' && fail "a box showed at a start that made its count file"
    enter
    expect_file 1 "Enter once the folder takes files" "$empty/dorvenya.txt"
    close_program "Kapat once the folder takes files"
fi

finish "no count was lost"
