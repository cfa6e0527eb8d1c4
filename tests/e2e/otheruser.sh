#!/usr/bin/env bash
# Another local user cannot stop the program, and two users never count into
# one file at once. User B makes, before user A's first start, every name A's
# guard could be found under in the shared places: an empty lock and a FIFO
# at the request name, in the temporary folders and in a runtime folder open
# to all that A's session names. A's start still opens its window, counts,
# and still brings itself forward to a second start. Then both users count
# into one count file their group shares: a program killed leaves a lock the
# other user's start simply takes; a start on a file that the other user's
# program has open says so, naming the shared file, and ends at once; a
# program under a private umask, or in a folder made read-only, is never
# counted beside. Makes its own two users and their group and removes them,
# however it ends.
# Usage: otheruser.sh PROGRAM   (as root)
set -uo pipefail
. "$(dirname "$0")/../lib/x11.sh"

program=$1

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: only root can add the two users this test needs"
    exit 77
fi
need_tools Xvfb xdotool useradd userdel groupadd groupdel usermod runuser pgrep sha256sum mkfifo

start_session
# The users' homes are in it.
chmod 755 "$work"
user_a=dvya$$
user_b=dvyb$$
made_users=()
group=dvyg$$
made_group=""
planted=()
remove_users() {
    # Every process of these users was started here.
    for user in "${made_users[@]}"; do
        for pid in $(pgrep -u "$user"); do
            kill -KILL "$pid" 2>/dev/null
        done
        for _ in $(seq 50); do
            pgrep -u "$user" >/dev/null || break
            sleep 0.1
        done
        userdel -r "$user" >/dev/null 2>&1 || echo "could not remove user $user"
    done
    if [ -n "$made_group" ]; then
        groupdel "$made_group" || echo "could not remove group $made_group"
    fi
    rm -f "${planted[@]}"
}
on_end remove_users

for user in "$user_a" "$user_b"; do
    useradd --create-home --home-dir "$work/$user" --shell /bin/sh "$user" || { echo "FAIL: useradd $user"; exit 1; }
    made_users+=("$user")
done
home_a="$work/$user_a"
count_file="$home_a/dorvenya.txt"
printf '5\r\n' >"$count_file"
chown "$user_a:" "$count_file"
# Where both users can run it.
install -m 755 "$program" "$work/dorvenya"
# A runtime folder open to all, as a session without a private one may name.
shared_run="$work/shared-run"
mkdir -m 1777 "$shared_run"


step "user B makes the names first, in every shared place"
# The names any program of this kind could derive from A's count file: with
# and without A's home folder in the key.
keys=(
    "$(printf '%s' "$count_file" | sha256sum | cut -c1-32)"
    "$(printf '%s\n%s' "$home_a" "$count_file" | sha256sum | cut -c1-32)"
)
for place in /tmp /var/tmp /dev/shm "$shared_run"; do
    [ -d "$place" ] || continue
    for key in "${keys[@]}"; do
        lock="$place/dorvenya-$key.lock"
        ask="$place/dorvenya-$key.ask"
        planted+=("$lock" "$ask")
        runuser -u "$user_b" -- sh -c 'umask 0; : >"$1" && mkfifo "$2"' sh "$lock" "$ask" ||
            fail "user B could not make $lock and $ask"
    done
done
# And A's own folders, which B must not be able to make.
runuser -u "$user_b" -- mkdir -p "$home_a/.cache/dorvenya/run" 2>/dev/null &&
    fail "user B could make a folder in user A's home"

# Starts the program as user $1 (A unless given) with HOME=$2, in a clean
# environment, under umask $3 (022 unless given); sets started_pid (that of
# runuser, which ends with the program's status).
start_a() {
    runuser -u "${1:-$user_a}" -- sh -c 'umask "$0" && exec "$@"' "${3:-022}" \
        env -i PATH=/usr/bin:/bin HOME="${2:-$home_a}" LANG=C.UTF-8 \
        DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$shared_run" \
        "$work/dorvenya" >>"$work/program.log" 2>&1 &
    started_pid=$!
}
main_windows() { xdotool search --all --onlyvisible --name "$main_title" 2>/dev/null; }
main_window_shown() { [ -n "$(main_windows)" ]; }
boxes() { xdotool search --all --onlyvisible --name '^Dikkat!$' 2>/dev/null; }
box_shown() { [ -n "$(boxes)" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

step "user A's first start opens its window and counts"
start_a
first=$started_pid
if wait_for 150 main_window_shown; then
    sleep 0.3
    window=$(main_windows | head -n1)
    press_enter "$window"
    expect_file 6 "Enter in user A's window"

    lock="$home_a/.dorvenya.txt.~dorvenya-lock"
    [ "$(stat -c '%U' "$lock" 2>/dev/null)" = "$user_a" ] ||
        fail "user A's lock is not beside the count file: $(ls -la "$home_a" 2>&1)"

    step "user A's second start brings the first forward and ends"
    start_a
    second=$started_pid
    expect_clean_end "$second" "the second start"
    [ "$(main_windows | wc -l)" -eq 1 ] || fail "$(main_windows | wc -l) main windows are shown, not 1"
    gone "$first" && fail "the first start ended"
    press_enter "$window"
    expect_file 7 "Enter after the second start"
else
    fail "user A's first start opened no window"
fi

step "nothing of user B's was written, nothing of user A's is in a shared place"
for name in "${planted[@]}"; do
    case "$name" in
    *.lock) [ -f "$name" ] && [ ! -s "$name" ] && [ "$(stat -c %U "$name")" = "$user_b" ] ||
        fail "user B's $name changed: $(ls -l "$name" 2>&1)" ;;
    *.ask) [ -p "$name" ] && [ "$(stat -c %U "$name")" = "$user_b" ] ||
        fail "user B's $name changed: $(ls -l "$name" 2>&1)" ;;
    esac
done
left=$(find /tmp /var/tmp /dev/shm "$shared_run" -maxdepth 1 -user "$user_a" -name 'dorvenya*' 2>/dev/null)
[ -z "$left" ] || fail "user A's program made files in shared places: $left"

# A group both users are in, and a folder and a count file the group may
# write, each user reaching the file by a link in a home of its own, as a
# family or a team shares one count.
step "a count file the group shares: user A counts, and is killed"
for pid in $(pgrep -u "$user_a"); do kill -KILL "$pid" 2>/dev/null; done
wait_for 50 eval '[ -z "$(main_windows)" ]' || fail "user A's first programs did not end"
groupadd "$group" || { fail "groupadd $group"; exit 1; }
made_group=$group
usermod -a -G "$group" "$user_a" && usermod -a -G "$group" "$user_b" || fail "usermod"
shared="$work/shared"
mkdir -m 2770 "$shared"
chgrp "$group" "$shared"
count_file="$shared/dorvenya.txt"
printf '50\r\n' >"$count_file"
chgrp "$group" "$count_file"
chmod 660 "$count_file"
lock="$shared/.dorvenya.txt.~dorvenya-lock"
home_a2="$work/a-shared"
home_b="$work/$user_b"
mkdir -m 700 "$home_a2"
chown "$user_a:" "$home_a2"
for home in "$home_a2" "$home_b"; do ln -s "$count_file" "$home/dorvenya.txt"; done

# The start that shows the box now told of user $1's program, naming the
# shared file, not its own user's link; what it said since byte $2 of the
# log.
expect_other_user_box() {
    local said
    said=$(tail -c +"$(($2 + 1))" "$work/program.log")
    [[ "$said" == *"$count_file is open in the program of user $1"* ]] ||
        fail "the start did not tell of user $1's program on $count_file: $said"
    [[ "$said" == *"/dorvenya.txt is open"* && "$said" != *"$count_file is open"* ]] &&
        fail "the start named its user's link: $said"
}
log_size() { stat -c %s "$work/program.log" 2>/dev/null || echo 0; }

start_a "$user_a" "$home_a2"
if wait_for 150 main_window_shown; then
    sleep 0.3
    window=$(main_windows | head -n1)
    press_enter "$window"
    expect_file 51 "Enter in user A's window on the shared file"
    [ "$(stat -c '%a %G' "$lock" 2>/dev/null)" = "660 $group" ] ||
        fail "user A's lock is not shared as the count file is: $(ls -la "$shared")"
else
    fail "user A's start on the shared file opened no window"
fi
for pid in $(pgrep -u "$user_a"); do kill -KILL "$pid" 2>/dev/null; done
wait_for 50 eval '[ -z "$(main_windows)" ]' || fail "user A's program did not end"
[ -f "$lock" ] || fail "user A's killed program left no lock: $(ls -la "$shared")"

step "user B starts on the lock user A's killed program left: it holds it and counts, with no box"
start_a "$user_b" "$home_b"
b_program=$started_pid
if wait_for 150 main_window_shown; then
    sleep 0.3
    window_b=$(main_windows | head -n1)
    # A box would take these presses.
    for n in 52 53 54; do
        press_enter "$window_b"
        expect_file "$n" "Enter in user B's window"
    done
    box_shown && fail "user B's start showed a box"

    step "user A starts again: told the file is open in user B's session; one window, every press kept"
    mark=$(log_size)
    start_a "$user_a" "$home_a2"
    a_start=$started_pid
    if wait_for 200 box_shown; then
        expect_other_user_box "$user_b" "$mark"
        [ "$(main_windows | wc -l)" -eq 1 ] || fail "user A's start opened a window beside user B's"
        press_enter "$(boxes | head -n1)"
        wait_for 100 gone "$a_start" || fail "user A's start did not end after its box"
    else
        fail "user A's start said nothing: $(main_windows | wc -l) main windows"
    fi
    [ "$(main_windows | wc -l)" -eq 1 ] || fail "$(main_windows | wc -l) main windows, not 1"
    press_enter "$window_b"
    expect_file 55 "Enter in user B's window after user A's start"
else
    fail "user A's left lock stopped user B's start"
fi
for pid in $(pgrep -u "$user_b"); do kill -KILL "$pid" 2>/dev/null; done
wait_for 50 eval '[ -z "$(main_windows)" ]' || fail "user B's program did not end"

step "user A's program runs with a private umask, its lock older than any age: user B's start is told so"
printf '60\r\n' >"$count_file"
start_a "$user_a" "$home_a2" 077
if wait_for 150 main_window_shown; then
    sleep 0.3
    window=$(main_windows | head -n1)
    press_enter "$window"
    expect_file 61 "Enter in user A's window under umask 077"
    touch -d '1 hour ago' "$lock"
    mark=$(log_size)
    start_a "$user_b" "$home_b"
    b_start=$started_pid
    if wait_for 200 box_shown; then
        expect_other_user_box "$user_a" "$mark"
        [ "$(main_windows | wc -l)" -eq 1 ] || fail "user B's start opened a window beside user A's"
        press_enter "$(boxes | head -n1)"
        wait_for 100 gone "$b_start" || fail "user B's start did not end after its box"
    else
        fail "user B's start said nothing: $(main_windows | wc -l) main windows"
    fi
    press_enter "$window"
    expect_file 62 "Enter in user A's window after user B's start"

    step "the folder made read-only while user A's program runs: a second start comes forward"
    chmod 2550 "$shared"
    start_a "$user_a" "$home_a2"
    expect_clean_end "$started_pid" "user A's second start in the read-only folder"
    [ "$(main_windows | wc -l)" -eq 1 ] || fail "$(main_windows | wc -l) main windows, not 1"
    mark=$(log_size)
    start_a "$user_b" "$home_b"
    b_start=$started_pid
    if wait_for 200 box_shown; then
        expect_other_user_box "$user_a" "$mark"
        press_enter "$(boxes | head -n1)"
        wait_for 100 gone "$b_start" || fail "user B's start did not end after its box"
    else
        fail "user B's start in the read-only folder said nothing: $(main_windows | wc -l) main windows"
    fi
    [ "$(main_windows | wc -l)" -eq 1 ] || fail "$(main_windows | wc -l) main windows, not 1"
    # The one window counts on, once its folder takes its saves again.
    chmod 2770 "$shared"
    press_enter "$window"
    expect_file 63 "Enter in user A's window after the folder was read-only"
else
    fail "user A's start under umask 077 opened no window"
fi

finish "another user's names: all checks passed"
