#!/usr/bin/env bash
# Builds and runs the four benchmarks and prints each figure as a ratio
# against its floor, measured side by side in the same run.
#   STARTUP_RUNS  start-ups of each executable (default 60)
#   PRESSES       Enter presses for one count (default 3000; at most 4443)
#   SLOW_PRESSES  presses of each kind for the slow disk figure (default 40)
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh test
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target bench

bin=build/default/bench
# On the real disk, under the build folder: the count files are fsync'ed.
work=$(mktemp -d "$PWD/$bin/run.XXXXXX")
# The user's runtime folder in memory, as a desktop session has it
# (/run/user/UID), and the temporary folder: the program uses neither (its
# lock sits beside the count file); they keep Qt's own files off the disk.
runtime=$(mktemp -d /dev/shm/dorvenya-bench.XXXXXX)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work" "$runtime"
}
trap cleanup EXIT

# An X server of our own; -displayfd picks a free display number.
Xvfb -displayfd 6 -screen 0 1280x1024x24 -nolisten tcp -noreset 6>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

mkdir -p "$work/home"
printf '0\r\n' >"$work/home/dorvenya.txt"

echo "== 1 and 3: start-up to first paint, peak memory (Xvfb $display) =="
# The program's lock and request file (one program per count file) sit beside the count file
# in $work/home; each start that ends at its first paint leaves them behind.
startup=$(DISPLAY="$display" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" TMPDIR="$runtime" \
    "$bin/bench_startup" "${STARTUP_RUNS:-60}" "$bin/bench_program_window" "$bin/bench_floor_window" \
    "$bin/bench_text_window")
echo "$startup"

echo "== 2: one count, Enter to count shown and saved (offscreen, $work) =="
count=$(XDG_RUNTIME_DIR="$runtime" "$bin/bench_count" "$work/count" "${PRESSES:-3000}")
echo "$count"

echo "== 4: Enter to the new count on the screen, every sync slowed to 200 ms against none (Xvfb $display) =="
mkdir -p "$work/slow"
paintfirst=$(DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_RUNTIME_DIR="$runtime" \
    LD_PRELOAD="$PWD/build/default/tests/counter/libfaultinject.so" DORVENYA_FAULT_DIR="$(realpath "$work/slow")" \
    "$bin/bench_paintfirst" "$work/slow" "${SLOW_PRESSES:-40}" 200)
echo "$paintfirst"

ratio() { sed -n "s/^$1 .*; ratio \([0-9.]*\).*/\1/p" <<<"$2"; }
against_reference() { sed -n "s/^reference .*program against it: start-up \([0-9.]*\).*/\1/p" <<<"$1"; }
echo "== Ratios (goal) =="
echo "start-up  $(ratio startup "$startup")  (1.25; against the one-button reference $(against_reference "$startup"), goal 1.05)"
echo "one count $(ratio count "$count")  (1.3)"
echo "memory    $(ratio memory "$startup")  (1.2)"
echo "slow disk $(ratio paintfirst "$paintfirst")  (1.1)"
