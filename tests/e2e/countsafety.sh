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
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool unshare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done
. "$(dirname "$0")/../checks.sh"

work=$(mktemp -d)
chmod 755 "$work"
app_pid=""
bus_pids=()
cleanup() {
    for d in "$work/closed" "$work/nofile"; do
        [ -d "$d" ] && { chattr -i "$d" 2>/dev/null; chmod 755 "$d"; }
    done
    for pid in "${bus_pids[@]}"; do kill "$pid" 2>/dev/null; done
    [ ${#bus_pids[@]} -gt 0 ] && wait "${bus_pids[@]}" 2>/dev/null
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || exit 1
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
echo "Xvfb on $DISPLAY"

# Without its last letter: a program whose settings name a locale the system
# lacks (en_US here) writes its WM_NAME in Latin-1, which xdotool cannot match
# against "ı".
main_title='^4\.444 Dorvenya Duas'
windows_named() { xdotool search --all --onlyvisible --name "$1" 2>/dev/null; }
window_shown() { [ -n "$(windows_named "$1")" ]; }
window_gone() { ! window_shown "$1"; }
wait_window() {
    wait_for 100 window_shown "$1" || return 1
    sleep 0.3 # let it paint
    windows_named "$1" | head -n1
}
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
press_enter() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers Return
}
# The box titled $1 shows, and Enter closes it.
answer_box() { # TITLE WHAT
    if ! box=$(wait_window "$1"); then
        fail "$2: no box titled ${1//[\^\$]/}"
        return 1
    fi
    press_enter "$box"
    wait_for 50 window_gone "$1" || { fail "$2: Enter left the box open"; return 1; }
}
kapat() { xdotool mousemove --window "$main_window" 488 276 click 1; }
ended() { # WHAT
    wait_for 100 app_gone || { fail "$1 did not end the program"; return 1; }
    wait "$app_pid"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$1: the program exited with status $rc"
    app_pid=""
}
holds() { # FILE TEXT
    [ -f "$1" ] && [ "$(cat "$1")" = "$(printf '%s\r\n' "$2")" ]
}
expect_file() { # FILE TEXT WHAT
    wait_for 50 holds "$1" "$2" || fail "$3: the count file holds '$(sed -z 's/\r/\\r/g; s/\n/\\n/g' "$1" 2>/dev/null)', expected '$2\\r\\n'"
}

home="$work/home"
mkdir -p "$home"
count_file="$home/dorvenya.txt"
start_english() {
    # The numbers' settings only: the title's letters stay as in every other test.
    HOME="$home" LC_NUMERIC=en_US.UTF-8 "$program" >>"$work/program.log" 2>&1 &
    app_pid=$!
    main_window=$(wait_window "$main_title") || { fail "the main window did not open"; return 1; }
}

step "English settings, 1.250 written by hand: Enter refuses it and the file keeps it; written as 1250, Enter saves 1251"
printf '1.250\r\n' >"$count_file"
if start_english; then
    press_enter "$main_window"
    answer_box '^Hata$' "Enter on 1.250 under English settings"
    expect_file "$count_file" 1.250 "Enter on 1.250 under English settings"
    kapat
    ended "Kapat after the refused count"
fi
printf '1250\r\n' >"$count_file"
if start_english; then
    press_enter "$main_window"
    expect_file "$count_file" 1251 "Enter on 1250 under English settings"
    kapat
    ended "Kapat after 1251"
fi

step "a full disk: the save fails; closing asks, Evet keeps the window; with room again, closing saves 301"
# A private mount namespace with a 16 KiB file system as the home, filled
# once the program has started (and made its lock beside the count file).
# What the file holds once the program has ended is copied out before the
# namespace goes.
if unshare -Urm true 2>/dev/null; then
    namespace=(unshare -Urm)
elif [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    namespace=(unshare -m)
else
    echo "SKIP: no private mount namespace (unshare -Urm and unshare -m fail)"
    namespace=()
fi
if [ ${#namespace[@]} -gt 0 ]; then
    full="$work/full"
    mkdir -p "$full"
    inner='set -e; mount -t tmpfs -o size=16k tmpfs "$1"; printf "300\r\n" >"$1/dorvenya.txt"
        set +e; HOME="$1" "$2"; echo "$?" >"$3/status"; cat "$1/dorvenya.txt" >"$3/after"'
    "${namespace[@]}" sh -c "$inner" sh "$full" "$program" "$work" >>"$work/program.log" 2>&1 &
    app_pid=$!
    if main_window=$(wait_window "$main_title"); then
        program_pid=$(xdotool getwindowpid "$main_window")
        cat /dev/zero >"/proc/$program_pid/root$full/filler" 2>/dev/null
        [ -s "/proc/$program_pid/root$full/filler" ] || fail "could not fill the disk"
        press_enter "$main_window"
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
        rm -f "/proc/$program_pid/root$full/filler" || fail "could not make room on the full disk"
        kapat
        ended "Kapat with room again"
        [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "the program exited with status $(cat "$work/status" 2>/dev/null)"
        expect_file "$work/after" 301 "closing with room again"
    else
        fail "the main window did not open on the full disk"
    fi
fi

step "a home that takes no new file, its count file writable: the start's box names the folder; Enter counts"
# A session bus and the accessibility bus on it, to read the box's words.
mkdir -m 700 "$work/run"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>>"$work/program.log" &
bus_pids+=($!)
bus_ready() { [ -s "$work/bus" ]; }
wait_for 100 bus_ready || fail "the session bus did not start"
export XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >>"$work/program.log" 2>&1 &
launcher_pid=$!
bus_pids+=("$launcher_pid")
a11y_bus_ready() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        grep -q 'string "unix:'
}
wait_for 100 a11y_bus_ready || fail "the accessibility bus did not start"
# The launcher's own bus daemon, ended by its id too.
bus_pids+=($(ps -o pid= --ppid "$launcher_pid"))
closed="$work/closed"
mkdir -p "$closed"
printf '500\r\n' >"$closed/dorvenya.txt"
# Root passes permission bits: the folder is made immutable instead.
if [ "$(id -u)" -eq 0 ]; then chattr +i "$closed"; else chmod 555 "$closed"; fi
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$closed" "$program" >>"$work/program.log" 2>&1 &
app_pid=$!
box_says() {
    /usr/bin/python3 "$here/atspi.py" tree "$app_pid" >"$work/tree" 2>/dev/null && grep -qF "Klasör: $closed" "$work/tree"
}
if box=$(wait_window '^Dikkat!$'); then
    wait_for 100 box_says || fail "the start's box does not name the folder $closed: $(grep 'name=' "$work/tree")"
    # The registry the bus started for the reader, ended by its id too.
    bus_pids+=($(dbus-send --bus="$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress | tr -d ' ')" --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}'))
    grep -q 'yeni dosya yazılamıyor' "$work/tree" || fail "the start's box does not say the folder takes no new file"
    press_enter "$box"
    wait_for 50 window_gone '^Dikkat!$' || fail "Enter left the start's box open"
    if main_window=$(wait_window "$main_title"); then
        press_enter "$main_window"
        expect_file "$closed/dorvenya.txt" 501 "Enter in a home that takes no new file"
        press_enter "$main_window"
        expect_file "$closed/dorvenya.txt" 502 "the second Enter there"
        window_shown '^Hata$' && fail "a press in a home that takes no new file showed an error"
        kapat
        ended "Kapat in a home that takes no new file"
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
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$empty" "$program" >>"$work/program.log" 2>&1 &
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
        press_enter "$main_window"
        wait_for 100 window_shown '^Hata$' || fail "a press without a count file showed no error"
        press_enter "$(wait_window '^Hata$')"
        wait_for 50 window_gone '^Hata$' || fail "Enter left the error open"
        kapat
        ended "Kapat without a count file"
    else
        fail "the main window did not open without a count file"
    fi
else
    fail "no box at the start in a home that takes no new file and holds none"
fi
[ -z "$(ls -A "$empty")" ] || fail "something was made in the folder that takes no new file: $(ls -A "$empty")"
# What the box advises: the folder takes files again, and the program is started again.
if [ "$(id -u)" -eq 0 ]; then chattr -i "$empty"; else chmod 755 "$empty"; fi
HOME="$empty" "$program" >>"$work/program.log" 2>&1 &
app_pid=$!
if main_window=$(wait_window "$main_title"); then
    window_shown '^Dikkat!$' && fail "a box showed at a start that made its count file"
    press_enter "$main_window"
    expect_file "$empty/dorvenya.txt" 1 "Enter once the folder takes files"
    kapat
    ended "Kapat once the folder takes files"
else
    fail "the main window did not open once the folder takes files"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the program said:"
    cat "$work/program.log"
    exit 1
fi
echo "no count was lost"
