# Sourced by the end-to-end scripts: counted failures, steps, polling, and an
# X server of their own.

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
step() { echo "-- $*"; }

# Polls a command for up to $1 tenths of a second.
wait_for() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# Xvfb on a free display, its files in folder $1, screen size $2 (1024x768
# unless given); sets DISPLAY and xvfb_pid. -noreset: the server must not
# restart when the last client leaves, or a program started just then cannot
# connect.
start_xvfb() {
    local folder=$1 size=${2:-1024x768}
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/xvfb.log" &
    xvfb_pid=$!
    display_ready() { [ -s "$folder/display" ]; }
    if ! wait_for 100 display_ready; then
        echo "FAIL: Xvfb did not start"
        cat "$folder/xvfb.log"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$folder/display")"
}

# The process $1, started by this script, ends within 10 s with status 0;
# $2 names it in the failures. Returns 1 when it did not end.
expect_clean_end() {
    local pid=$1 what=$2 rc
    ended() { ! kill -0 "$pid" 2>/dev/null; }
    if ! wait_for 100 ended; then
        fail "$what did not end"
        return 1
    fi
    wait "$pid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "$what exited with status $rc"
    return 0
}
