# The Linux program under an X server of the script's own, typed into and
# clicked with xdotool. The script sets program (and home, count_file).
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
controls_build=default
paint_pause=0.3
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# A window manager (openbox), where its close box, Alt+F4, minimising or
# the fit are what is tried.
start_wm() {
    openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    pids+=($!)
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for 100 wm_running || { echo "FAIL: openbox did not start"; cat "$work/openbox.log"; return 1; }
}

# The program on the count file in $home; extra VAR=VALUE words go first.
# Run in the background: it becomes the program, whose id $! then is.
launch_program() { # [VAR=VALUE...]
    exec env HOME="$home" "$@" "$program"
}
press_key() { xdotool key --clearmodifiers "$1"; }
after_end() { :; }
# Ends the program through its own "Kapat", which must end it cleanly.
close_program() { # [WHAT]
    kapat
    ended "${1:-Kapat}"
}
# A box's close: the button at the right end of the window manager's title
# bar.
close_box() { # BOX TITLE
    local x y w h right top
    read -r x y w h <<<"$(inside_of "$1")"
    IFS=, read -r _ right top _ <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')"
    xdotool mousemove "$((x + w + right - 10))" "$((y - top / 2))" click 1
}

# A private mount namespace, where a small file system can stand in for a
# full disk: sets namespace (empty, and says SKIP, where there is none).
find_namespace() {
    if unshare -Urm true 2>/dev/null; then
        namespace=(unshare -Urm)
    elif [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
        namespace=(unshare -m)
    else
        echo "SKIP: no private mount namespace (unshare -Urm and unshare -m fail)"
        namespace=()
    fi
}
# Starts the program in that namespace with a 16 KiB file system as its home
# ($work/full), holding COUNT; sets app_pid, main_window and full_home, the
# home as seen from outside. What the file holds once the program has ended
# goes to $work/after, its status to $work/status, before the namespace goes.
start_on_small_disk() { # COUNT
    full="$work/full"
    mkdir -p "$full"
    local inner='set -e; mount -t tmpfs -o size=16k tmpfs "$1"; printf "%s\r\n" "$4" >"$1/dorvenya.txt"
        set +e; HOME="$1" "$2"; echo "$?" >"$3/status"; cat "$1/dorvenya.txt" >"$3/after"'
    "${namespace[@]}" sh -c "$inner" sh "$full" "$program" "$work" "$1" >>"$program_log" 2>&1 &
    app_pid=$!
    main_window=$(wait_window "$main_title") || { fail "the main window did not open on the small disk"; return 1; }
    full_home="/proc/$(xdotool getwindowpid "$main_window")/root$full"
}
# Fills the small disk, once the program has made its lock beside the count file.
fill_disk() {
    cat /dev/zero >"$full_home/filler" 2>/dev/null
    [ -s "$full_home/filler" ] || fail "could not fill the disk"
}
make_room() { rm -f "$full_home/filler" || fail "could not make room on the full disk"; }
# The program in the namespace ended by WHAT with status 0, the count file then holding COUNT.
ended_on_small_disk() { # WHAT COUNT
    ended "$1"
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "the program exited with status $(cat "$work/status" 2>/dev/null)"
    expect_file "$2" "$1" "$work/after"
}

. "$lib_dir/program.sh"
