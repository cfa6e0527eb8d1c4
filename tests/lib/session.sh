# A session of the script's own: a work folder, an X server, and whatever the
# script starts, all gone when the script ends, however it ends.
lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$lib_dir/checks.sh"

pids=()      # started in the background, ended last first
end_hooks=() # functions run first at the end (undoing marks, users, ...)
app_pid=""

# Sets work (and program_log in it). With a screen size (or nothing:
# 1024x768) an X server of that size; "-" for none yet (start_x later).
start_session() { # [SIZE|-]
    work=$(mktemp -d)
    program_log="$work/program.log"
    trap end_session EXIT
    [ "${1:-}" = - ] || start_x "${1:-1024x768}" || exit 1
}
on_end() { end_hooks+=("$1"); }

# Ends what the script started: the program, then the rest in the reverse
# order of their start, each by its id; those that are not our children
# (started by a bus) are waited for until gone.
stop_started() {
    local i pid
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    app_pid=""
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
    pids=()
}
end_session() {
    local hook running
    for hook in "${end_hooks[@]}"; do "$hook"; done
    [ -n "${WINEPREFIX:-}" ] && [ -n "${WINESERVER:-}" ] && "$WINESERVER" -k 2>/dev/null
    stop_started
    running=$(jobs -p)
    [ -n "$running" ] && kill $running 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}

# Xvfb on a free display, its files in a folder of its own in work, screen
# size $1; sets DISPLAY and xvfb_pid. -noreset: the server must not restart
# when the last client leaves, or a program started just then cannot
# connect.
start_x() { # SIZE
    local size=$1 folder
    folder=$(mktemp -d "$work/x.XXXX")
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/xvfb.log" &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    display_ready() { [ -s "$folder/display" ]; }
    if ! wait_for 100 display_ready; then
        echo "FAIL: Xvfb did not start"
        cat "$folder/xvfb.log"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$folder/display")"
    echo "Xvfb on $DISPLAY"
}
