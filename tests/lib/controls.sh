# Controls clicked by name. The build writes where each control's centre is
# from the windows' layout tables (ui/controls.sh in the build folder):
# layout_W=(width height), the window's client size as laid out, and
# layout_W_control=(x y), client pixels at scale 1; layout_W_control_box=(x y
# width height), its rectangle. CTest names the file in
# DORVENYA_CONTROLS; run by hand, a script takes the build folder's
# ($controls_build, set by the platform's library).

load_controls() {
    [ -n "${controls_loaded:-}" ] && return 0
    local file=${DORVENYA_CONTROLS:-$lib_dir/../../build/$controls_build/ui/controls.sh}
    if [ ! -f "$file" ]; then
        echo "FAIL: no click-point file at $file: build first, or set DORVENYA_CONTROLS" >&2
        exit 1
    fi
    . "$file"
    controls_loaded=1
}

# The point of control $3 of window $2 (MainWindow, HelpWindow) in the window
# $1 as it is drawn now: the laid-out point scaled by the window's client
# size over its laid-out size (a window drawn smaller to fit its screen, or
# at 150 %).
control_point() { # WINDOW_ID WINDOW_NAME CONTROL
    load_controls
    local size="layout_$2" point="layout_$2_$3" w h
    if ! declare -p "$size" "$point" >/dev/null 2>&1; then
        echo "FAIL: no control $3 of $2 in the click-point file" >&2
        return 1
    fi
    local -n laid_out=$size at=$point
    read -r w h <<<"$(xwininfo -id "$1" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w, h}')"
    [ -n "$w" ] && [ -n "$h" ] || return 1
    echo "$((at[0] * w / laid_out[0])) $((at[1] * h / laid_out[1]))"
}
click_control() { # WINDOW_ID WINDOW_NAME CONTROL
    local point x y
    point=$(control_point "$@") || { fail "cannot click $3 of $2"; return 1; }
    read -r x y <<<"$point"
    xdotool mousemove --window "$1" "$x" "$y" click 1
}

# The rectangle of control $3 of window $2 in the window $1 as it is drawn
# now, as ImageMagick's -crop takes it: WIDTHxHEIGHT+X+Y.
control_box() { # WINDOW_ID WINDOW_NAME CONTROL
    load_controls
    local size="layout_$2" box="layout_$2_$3_box" w h
    if ! declare -p "$size" "$box" >/dev/null 2>&1; then
        echo "FAIL: no control $3 of $2 in the click-point file" >&2
        return 1
    fi
    local -n laid_out=$size at=$box
    read -r w h <<<"$(xwininfo -id "$1" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w, h}')"
    [ -n "$w" ] && [ -n "$h" ] || return 1
    echo "$((at[2] * w / laid_out[0]))x$((at[3] * h / laid_out[1]))+$((at[0] * w / laid_out[0]))+$((at[1] * h / laid_out[1]))"
}
