#!/usr/bin/env bash
# A count the start could not read is never written over: the real Windows
# program under Wine, typed into with xdotool. C:\dorvenya.txt holds 2000
# and is held by another program past the start's wait, or marked hidden;
# each press while that lasts shows the error box and leaves 2000 (a reset
# answered Yes on the empty box too); once the holder lets go or the mark is
# taken off, the next Enter saves 2001. Marked system only, the mark is taken
# off as the message says (attrib -s; the Properties box has no system mark).
# Usage: unreadcount.sh PROGRAM_EXE HOLDFILE_EXE
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
program=$(realpath "$1")
holdfile=$(realpath "$2")
need_tools Xvfb xdotool xwininfo

start_wine_session 1280x1024

# The start waits about 1.4 s for a holder; this one shares nothing for 20 s,
# as a backup or sync tool may.
step "held past the start's wait: Enter shows the error box and keeps 2000; once let go, Enter saves 2001"
printf '2000\r\n' >"$count_file"
"$WINE" "$holdfile" 'C:\dorvenya.txt' - 20000 >"$work/holder.log" 2>&1 &
holder_pid=$!
wait_for 100 holder_says held || fail "the holder did not open the count file: $(cat "$work/holder.log")"
if start_program; then
    holder_says released && fail "the holder let go before the program had started; the case did not happen"
    enter
    answer_box '^Hata$' "Enter while the count file is held"
    expect_file 2000 "Enter while the count file is held"
    wait_for 300 holder_says released || fail "the holder did not let go"
    enter
    expect_file 2001 "the first Enter once the holder let go"
    close_program
fi
wait "$holder_pid" 2>/dev/null

step "marked hidden: Enter shows the error box; Sil, Evet and Enter keep 2000; the mark taken off, Enter saves 2001"
printf '2000\r\n' >"$count_file"
"$WINE" attrib +h 'C:\dorvenya.txt' >>"$work/attrib.log" 2>&1
"$WINESERVER" -w
hidden() { "$WINE" attrib 'C:\dorvenya.txt' 2>/dev/null | sed 's/[Cc]:.*//' | grep -q H; }
hidden || fail "attrib +h did not mark the count file hidden: $("$WINE" attrib 'C:\dorvenya.txt' 2>&1)"
if start_program; then
    enter
    answer_box '^Hata$' "Enter on a hidden count file"
    expect_file 2000 "Enter on a hidden count file"
    sil
    if answer_box '^Dikkat!$' "Sil clicked on the empty box"; then
        enter
        answer_box '^Hata$' "Enter after Sil and Evet on a hidden count file"
        expect_file 2000 "Enter after Sil and Evet on a hidden count file"
    fi
    "$WINE" attrib -h 'C:\dorvenya.txt' >>"$work/attrib.log" 2>&1
    enter
    expect_file 2001 "the first Enter once the mark is off"
    close_program
fi

step "marked system: Enter shows the error box and keeps 2000; after attrib -s, Enter saves 2001"
printf '2000\r\n' >"$count_file"
"$WINE" attrib +s 'C:\dorvenya.txt' >>"$work/attrib.log" 2>&1
"$WINESERVER" -w
if start_program; then
    enter
    answer_box '^Hata$' "Enter on a system count file"
    expect_file 2000 "Enter on a system count file"
    "$WINE" attrib -s 'C:\dorvenya.txt' >>"$work/attrib.log" 2>&1
    enter
    expect_file 2001 "the first Enter once the system mark is off"
    close_program
fi

finish "A count the start could not read was never written over"
