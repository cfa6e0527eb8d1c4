#!/usr/bin/env bash
# What a screen reader gets from the real program: under an X server of its
# own, with a session bus and the accessibility bus (AT-SPI), read through
# atspi.py as Orca would read it.
# Usage: accessibility.sh PROGRAM
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/x11.sh"

program=$1
data="$here/../../tools/picgen/data"
python=/usr/bin/python3 # the system's, which has pyatspi
launcher=/usr/libexec/at-spi-bus-launcher

need_tools Xvfb xdotool dbus-daemon dbus-send "$launcher" "$python"
"$python" -c 'import pyatspi' 2>/dev/null ||
    { echo "FAIL: pyatspi is missing (python3-pyatspi; tools/install-deps.sh installs it)"; exit 1; }

start_session
unset AT_SPI_BUS_ADDRESS
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

# A session bus of our own, and on it the accessibility bus.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>"$work/dbus.log" &
pids+=($!)
bus_ready() { [ -s "$work/bus" ]; }
wait_for 100 bus_ready || { echo "FAIL: the session bus did not start"; cat "$work/dbus.log"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately --a11y=1 >"$work/launcher.log" 2>&1 &
launcher_pid=$!
pids+=("$launcher_pid")
a11y_bus_ready() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        grep -q 'string "unix:'
}
wait_for 100 a11y_bus_ready || { echo "FAIL: the accessibility bus did not start"; cat "$work/launcher.log"; exit 1; }
# The launcher's own bus daemon outlives it for a moment: ended by its id too.
pids+=($(ps -o pid= --ppid "$launcher_pid"))
echo "Xvfb on $DISPLAY, session bus $DBUS_SESSION_BUS_ADDRESS"

home="$work/home"
mkdir -p "$home"
count_file="$home/dorvenya.txt"
printf '41\r\n' >"$count_file"

atspi() { "$python" "$here/atspi.py" "$@"; }

# What a screen reader hears, from before the program starts to the end: a
# program asks the registry at its start which events anyone listens to,
# and is told of listeners that come later only some time after.
atspi events 0 3600 >"$work/events" 2>&1 &
pids+=($!)
listening() { grep -q '^ready$' "$work/events"; }
wait_for 100 listening || { echo "FAIL: the event listener did not start"; cat "$work/events"; exit 1; }

# The registry, started by the accessibility bus for the listener, is ours too.
a11y_address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
registry_pid=$(dbus-send --bus="$a11y_address" --print-reply=literal --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}')
[ -n "$registry_pid" ] && pids+=("$registry_pid")

start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 || finish

on_bus() { atspi tree "$app_pid" >"$work/tree" 2>/dev/null && grep -qx '  name=Say' "$work/tree"; }
wait_for 100 on_bus || { echo "FAIL: the program is not on the accessibility bus:"; atspi tree "$app_pid"; exit 1; }

# A field of the node with this role and name, from the tree in $work/tree.
field() {
    awk -v role="role=$1" -v name="  name=$2" -v key="  $3=" '
        /^role=/ { in_node = ($0 == role); named = 0; next }
        in_node && $0 == name { named = 1; next }
        in_node && named && index($0, key) == 1 { print substr($0, length(key) + 1); exit }
    ' "$work/tree"
}
# A data file as one line, its line breaks as \n, its reading marks "[x]" as
# the plain letters.
as_read() { tr -d '[]' <"$data/$1" | sed -e 's/\\/\\\\/g' | awk 'NR > 1 { printf "\\n" } { printf "%s", $0 }'; }

step "the three pictures are images, named, their descriptions the texts they show"
echo "What AT-SPI shows of the main window:"
sed 's/^/    /' "$work/tree"
[ "$(grep -c '^role=image$' "$work/tree")" -eq 3 ] || fail "there should be three images"
for picture in "Besmele:basmala.txt" "Duanın Arapçası:arabic.txt" "Duanın Latin harfleriyle okunuşu:transliteration.txt"; do
    name=${picture%%:*}
    file=${picture#*:}
    description=$(field image "$name" description)
    if [ -z "$description" ]; then
        fail "no image named \"$name\" with a description"
        continue
    elif [ "$description" != "$(as_read "$file")" ]; then
        fail "the description of \"$name\" is not the text of $file:"
        echo "    read:     $description"
        echo "    expected: $(as_read "$file")"
    fi
    case "$description" in *'['* | *']'*) fail "the description of \"$name\" carries mark-up" ;; esac
    [ "$(field image "$name" states)" = focusable ] || fail "\"$name\": states $(field image "$name" states), expected focusable only"
done

step "the count box reads the count; Enter adds one and the change is heard"
[ "$(atspi text "$app_pid" Sayı)" = 41 ] || fail "Sayı reads \"$(atspi text "$app_pid" Sayı)\", expected 41"
# Marks where the events heard from now on begin; heard LINE: such an event
# came after the mark; since_mark prints them.
listen() { mark=$(wc -l <"$work/events"); }
since_mark() { tail -n +$((mark + 1)) "$work/events"; }
heard() { since_mark | grep -qxF "$1"; }
xdotool windowfocus --sync "$main_window"
focus_on_count() { [ "$(atspi focused "$app_pid")" = "text: Sayı" ]; }
wait_for 50 focus_on_count || fail "the focus at start: \"$(atspi focused "$app_pid")\", expected text: Sayı"
listen
xdotool key --clearmodifiers Return
expect_file 42 "Enter"
wait_for 100 heard 'insert Sayı: 42' || fail "no text change inserting 42 was heard"
echo "Heard after Enter:"
since_mark | sed 's/^/    /'
count=$(atspi text "$app_pid" Sayı)
echo "Sayı now reads: $count"
[ "$count" = 42 ] || fail "Sayı reads \"$count\" after Enter, expected 42"

step "Tab brings the focus to the Arabic picture, heard as an image; Enter there counts"
listen
for _ in 1 2 3 4; do xdotool key --clearmodifiers Tab; done
focus_moved() { [ "$(atspi focused "$app_pid")" = "image: Duanın Arapçası" ]; }
wait_for 50 focus_moved || fail "after four Tabs the focus is on \"$(atspi focused "$app_pid")\", expected image: Duanın Arapçası"
xdotool key --clearmodifiers Return
expect_file 43 "Enter on the picture"
wait_for 100 heard 'focus image: Duanın Arapçası' || fail "no focus on the image was heard"
echo "Heard after four Tabs and Enter:"
since_mark | sed 's/^/    /'
[ "$(atspi text "$app_pid" Sayı)" = 43 ] || fail "Sayı reads \"$(atspi text "$app_pid" Sayı)\" after Enter on the picture, expected 43"

finish "all accessibility checks passed"
