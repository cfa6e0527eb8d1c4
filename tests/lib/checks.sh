# Counted failures, steps, polling, and the end of a script: sourced through
# session.sh by every end-to-end and Wine script.

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
step() { echo "-- $*"; }

# A command that is not there (a helper a library did not load, a name
# mistyped) fails the script instead of passing a check in silence. The
# handler runs in a child of the script: it leaves a mark that finish sees.
command_not_found_handle() {
    echo "FAIL: no command $1" >&2
    [ -n "${work:-}" ] && [ -d "$work" ] && : >>"$work/missing-command"
    return 127
}

# Polls a command for up to $1 tenths of a second.
wait_for() {
    local tenths=$1 i
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# Every tool named is installed, or the script ends saying which is not.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
    done
}

# The process $1, started by this script, ends within 10 s with status 0;
# $2 names it in the failures. Returns 1 when it did not end.
expect_clean_end() {
    local pid=$1 what=$2 rc
    ended_by_itself() { ! kill -0 "$pid" 2>/dev/null; }
    if ! wait_for 100 ended_by_itself; then
        fail "$what did not end"
        return 1
    fi
    wait "$pid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "$what exited with status $rc"
    return 0
}

# The script's end: with failures, how many and what the program said (the
# log at $program_log, when there is one), and status 1; else the message.
finish() { # MESSAGE
    [ -e "${work:-}/missing-command" ] && fail "the script ran a command that is not there"
    if [ "$failures" -ne 0 ]; then
        if [ -s "${program_log:-}" ]; then
            echo "$failures check(s) failed; the program said:"
            cat "$program_log"
        else
            echo "$failures check(s) failed"
        fi
        exit 1
    fi
    echo "$1"
    exit 0
}
