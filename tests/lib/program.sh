# The program's windows and count file, the same on X11 and under Wine. The
# platform's library (x11.sh or wine.sh) sources this and gives
# launch_program, press_key, close_box and close_program; the script sets
# count_file.
main_title='^4\.444 Dorvenya Duası$'
help_title='^Yardım$'

# File $1 holds the count $2 and CR LF, nothing else.
holds() { # FILE TEXT
    [ -f "$1" ] && [ "$(cat "$1")" = "$(printf '%s\r\n' "$2")" ]
}
file_is() { holds "$count_file" "$1"; }
# A file's bytes with CR and LF made visible, or <none>.
bytes_of() {
    if [ -f "$1" ]; then
        sed -z 's/\r/\\r/g; s/\n/\\n/g' "$1"
    else
        printf '<none>'
    fi
}
# Waits for the count file (or FILE) to hold TEXT CR LF.
expect_file() { # TEXT WHAT [FILE]
    local file=${3:-$count_file}
    wait_for 150 holds "$file" "$1" && return 0
    fail "$2: $(basename "$file") holds '$(bytes_of "$file")', expected '$1\\r\\n'"
    return 1
}
# The count file holds TEXT now; after what should have left it alone.
expect_kept() { # TEXT WHAT
    file_is "$1" || fail "$2: $(basename "$count_file") holds '$(bytes_of "$count_file")', expected '$1\\r\\n'"
}

# The visible windows whose title matches $1.
windows_named() { xdotool search --all --onlyvisible --name "$1" 2>/dev/null; }
window_shown() { [ -n "$(windows_named "$1")" ]; }
window_gone() { ! window_shown "$1"; }
# Prints the window titled $1 once it shows and has had time to paint and
# take the focus.
wait_window() { # TITLE
    wait_for 300 window_shown "$1" || return 1
    sleep "$paint_pause"
    windows_named "$1" | head -n1
}
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
press_in() { # WINDOW KEY
    activate "$1"
    press_key "$2"
}
press_enter() { press_in "$1" Return; }
enter() { press_enter "$main_window"; }
# The box titled $1 shows, and Enter closes it.
answer_box() { # TITLE WHAT
    if ! box=$(wait_window "$1"); then
        fail "$2: no box titled ${1//[\^\$]/}"
        return 1
    fi
    press_enter "$box"
    wait_for 50 window_gone "$1" || { fail "$2: Enter left the box open"; return 1; }
    return 0
}
# Held for SECONDS: the X server repeats it after 660 ms, 25 times a second.
hold_key() { # KEY SECONDS
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# Starts the program (launch_program, the platform's); sets app_pid and
# main_window.
start_program() {
    launch_program "$@" >>"$program_log" 2>&1 &
    app_pid=$!
    main_window=$(wait_window "$main_title") || { fail "the main window did not open"; return 1; }
    activate "$main_window"
}
app_alive() { kill -0 "$app_pid" 2>/dev/null; }
app_gone() { ! app_alive; }
# The program ends by what WHAT names, with status 0.
ended() { # WHAT
    local rc
    if ! wait_for 150 app_gone; then
        fail "$1 did not end the program"
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
        app_pid=""
        return 1
    fi
    wait "$app_pid"
    rc=$?
    app_pid=""
    after_end
    [ "$rc" -eq 0 ] || { fail "$1: the program exited with status $rc"; return 1; }
}

kill_program() {
    kill -KILL "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=""
    after_end
}
# A second start on the same count file (by COMMAND, launch_program unless
# given) brings the running program forward and ends with status 0, one main
# window left; WHAT names it.
second_start_ends() { # WHAT [COMMAND...]
    local what=$1 second rc shown
    shift
    [ $# -gt 0 ] || set -- launch_program
    "$@" >>"$program_log" 2>&1 &
    second=$!
    second_gone() { ! kill -0 "$second" 2>/dev/null; }
    if wait_for 300 second_gone; then
        wait "$second"
        rc=$?
        [ "$rc" -eq 0 ] || fail "$what exited with status $rc"
    else
        fail "$what did not end; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
        kill "$second" 2>/dev/null
    fi
    shown=$(windows_named "$main_title" | wc -l)
    [ "$shown" -eq 1 ] || fail "$shown main windows after $what, not 1"
}

# The main window's buttons, clicked with the mouse.
say() { click_control "$main_window" MainWindow sayButton; }
sil() { click_control "$main_window" MainWindow resetButton; }
yardim() { click_control "$main_window" MainWindow helpButton; }
kapat() { click_control "$main_window" MainWindow closeButton; }

# Window $1's inside on the screen: left top width height.
inside_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
# A box's rightmost button ("Hayır" beside "Evet", or the one "Tamam"),
# clicked with the mouse: the buttons stand in the bottom right corner of
# the box's inside, their edges 12 pixels in.
click_last_button() { # BOX
    local x y w h
    read -r x y w h <<<"$(inside_of "$1")"
    xdotool mousemove "$((x + w - 30))" "$((y + h - 20))" click 1
}

# Leaves the question titled Dikkat! by WAY: Escape, alt+F4, close (the
# box's own close, as the platform gives it) or Hayır (the mouse on the
# button); it must go.
leave_question() { # WAY WHAT
    local box
    if ! box=$(wait_window '^Dikkat!$'); then
        fail "$2: no question"
        return 1
    fi
    case $1 in
    Escape) press_in "$box" Escape ;;
    alt+F4)
        activate "$box"
        xdotool key --clearmodifiers alt+F4
        ;;
    close) close_box "$box" 'Dikkat!' || fail "$2: no box titled Dikkat! to close" ;;
    Hayır) click_last_button "$box" ;;
    esac
    wait_for 50 window_gone '^Dikkat!$' || { fail "$2: $1 left the question open"; return 1; }
}

. "$lib_dir/controls.sh"
