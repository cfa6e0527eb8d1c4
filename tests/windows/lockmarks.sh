#!/usr/bin/env bash
# One program per count file on Windows, whatever marks the lock beside the
# count file carries: the real Windows program under Wine. For each set of
# marks (none, read-only, hidden, system, and two together), set on the lock
# while the program runs, as a backup or sync tool may, the program is
# killed; the next start holds the lock it left, a second start brings it
# forward and ends, one window counts every press. With Windows' own view of
# dot files (Wine shows them unless marked hidden), a listing of C:\ shows
# of the program's files only the count file, while it runs and after it
# closes.
# Usage: lockmarks.sh PROGRAM_EXE
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
program=$(realpath "$1")
need_tools Xvfb xdotool xwininfo

start_wine_session 1280x1024
# As on Windows: a name with a leading dot hides nothing by itself.
"$WINE" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
"$WINESERVER" -w
lock='C:\.dorvenya.txt.~dorvenya-lock'
lock_file="$WINEPREFIX/drive_c/.dorvenya.txt.~dorvenya-lock"

# The marks Windows' attrib shows for the lock, as letters (R, H, S, A).
marks_of_lock() { "$WINE" attrib "$lock" 2>/dev/null | cut -c1-12 | tr -cd 'RHSA'; }
# What a plain listing of C:\ shows of the program's files.
listed_files() { "$WINE" cmd /c 'dir /b C:\' 2>/dev/null | tr -d '\r' | grep -i dorvenya | sort | tr '\n' ' '; }
expect_listing() { # WHAT
    local shown
    shown=$(listed_files)
    [ "$shown" = "dorvenya.txt " ] || fail "$1: dir C:\\ lists '$shown', not only dorvenya.txt"
}

step "a plain listing of C:\\ shows only the count file, while the program runs and after it closes"
printf '0\r\n' >"$count_file"
if start_program; then
    [ -f "$lock_file" ] || fail "no lock beside C:\\dorvenya.txt"
    expect_listing "while the program runs"
    close_program
    expect_listing "after the program closed"
    [ -e "$lock_file" ] && fail "the program left its lock at close"
fi

for marks in none R H S HS RH; do
    step "a lock marked '$marks', left by a killed program: the next start holds it, a second start comes forward, every press counts"
    printf '500\r\n' >"$count_file"
    start_program || continue
    # R last: Wine's attrib changes no other mark of a read-only file.
    if [[ "$marks" == *H* ]]; then
        "$WINE" attrib +h "$lock" >/dev/null 2>&1
    else
        "$WINE" attrib -h "$lock" >/dev/null 2>&1
    fi
    [[ "$marks" == *S* ]] && "$WINE" attrib +s "$lock" >/dev/null 2>&1
    [[ "$marks" == *R* ]] && "$WINE" attrib +r "$lock" >/dev/null 2>&1
    shown=$(marks_of_lock)
    for mark in R H S; do
        if [[ "$marks" == *"$mark"* && "$shown" != *"$mark"* ]] ||
            [[ "$marks" != *"$mark"* && "$shown" == *"$mark"* ]]; then
            fail "the lock should carry the marks '$marks', carries '$shown'"
        fi
    done
    kill_program
    [ -f "$lock_file" ] || { fail "the killed program left no lock"; continue; }

    if start_program; then
        # A box would take the first press.
        press_enter "$main_window"
        expect_file 501 "Enter after a start on a lock marked '$marks'"
        expect_listing "a lock marked '$marks', taken"

        second_start_ends "the second start on a lock marked '$marks'"
        for n in 502 503; do
            press_enter "$main_window"
            expect_file "$n" "Enter number $((n - 500)) on a lock marked '$marks'"
        done
        close_program
        expect_listing "a lock marked '$marks', after the program closed"
        # A read-only lock stays behind: the next start takes it again.
        if [[ "$marks" == *R* ]]; then
            if start_program; then
                press_enter "$main_window"
                expect_file 504 "Enter after a start on the read-only lock left at close"
                close_program
            fi
        fi
    fi
    # The next row starts with no lock.
    rm -f "$lock_file" "$WINEPREFIX/drive_c/.dorvenya.txt.~dorvenya-ask"
done

finish "marks on the lock: all checks passed"
