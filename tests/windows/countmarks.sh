#!/usr/bin/env bash
# The count file's marks under Wine, with Windows' own view of dot files
# (ShowDotFiles=Y: a name's dot hides nothing, only the hidden mark does).
# - Each row marks C:\dorvenya.txt (2000) with none, R, H, S, H+S or R+H: the
#   start shows the count or nothing, the first press counts or says which
#   marks the file has and the attrib command that takes them off; running
#   that very command, the next press counts on from 2000.
# - A save's new file is hidden while it is written, and the count file it
#   becomes is not (the count-file test for it, in this prefix).
# - A folder that takes no new file (chattr +i stands for a folder a user may
#   not write): a writable count file in it is counted in place.
# Usage: countmarks.sh COUNTCLI_EXE TST_COUNTFILE_EXE
set -uo pipefail
. "$(dirname "$0")/../lib/wine.sh"
countcli=$(realpath "$1")
tst_countfile=$(realpath "$2")

start_session -
# What was made immutable can go again.
unlock_folder() { [ -n "${WINEPREFIX:-}" ] && chattr -i "$WINEPREFIX/drive_c/kapali" 2>/dev/null; }
on_end unlock_folder

new_prefix "$work/prefix"
"$WINE" reg add 'HKCU\Software\Wine' /v ShowDotFiles /t REG_SZ /d Y /f >/dev/null 2>&1
"$WINESERVER" -w
count_file="$WINEPREFIX/drive_c/dorvenya.txt"
# The DLLs countcli and the test need, from the build's own folders.
export WINEPATH="$(dirname "$countcli");$(dirname "$tst_countfile");${WINEPATH:-}"

marks_of() { "$WINE" attrib 'C:\dorvenya.txt' 2>/dev/null | tr -d '\r' | sed 's/[Cc]:.*//' | tr -cd 'RHS'; }

# ROW: name | attrib to set | count shown at start | error of the first press (0: none) |
#      marks the message names | attrib letters it gives
rows=(
    "no mark||2000|0||"
    "read-only|+r|2000|15|salt okunur|-r"
    "hidden|+h||23|gizli|-h"
    "system|+s||23|sistem dosyası|-s"
    "hidden and system|+h +s||23|gizli ve sistem dosyası|-h -s"
    "read-only and hidden|+r +h||23|salt okunur ve gizli|-r -h"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name set shown error marks letters <<<"$row"
    step "$name"
    chmod u+w "$count_file" 2>/dev/null
    rm -f "$count_file"
    printf '2000\r\n' >"$count_file"
    # Wine's attrib applies only the last mark it is given: one call each.
    for mark in $set; do "$WINE" attrib "$mark" 'C:\dorvenya.txt' >/dev/null 2>&1; done
    "$WINESERVER" -w
    [ -n "$set" ] && [ -z "$(marks_of)" ] && fail "$name: attrib $set left the count file unmarked"

    # The start and the first press; then, paused, the advice is followed.
    rm -f "$work/to" "$work/from"
    mkfifo "$work/to" "$work/from"
    "$WINE" "$countcli" 'C:\dorvenya.txt' tr_TR load count pause count dump <"$work/to" >"$work/from" 2>&1 &
    cli_pid=$!
    exec {to}>"$work/to" {from}<"$work/from"
    out=""
    while IFS= read -r -t 60 line <&"$from"; do
        line=${line%$'\r'}
        out+="$line"$'\n'
        [ "$line" = paused ] && break
    done
    first=$(sed -n 1p <<<"$out")
    [ "$first" = "text:$shown" ] || fail "$name: the start shows '${first#text:}', expected '$shown'"
    report=$(grep '^report:' <<<"$out" | head -n1)
    if [ "$error" = 0 ]; then
        [ -z "$report" ] || fail "$name: the first press said: $report"
    else
        [[ "$report" == "report:$error:"* ]] || fail "$name: the first press said '$report', expected error $error"
        [[ "$report" == *"Sayaç dosyası $marks olarak işaretli"* ]] ||
            fail "$name: the message does not name the marks '$marks': $report"
        command=$(grep -o 'attrib [-rhs ]*"[^"]*"' <<<"$report" | head -n1)
        [ "$command" = "attrib $letters \"C:\\dorvenya.txt\"" ] ||
            fail "$name: the message advises '$command', expected 'attrib $letters \"C:\\dorvenya.txt\"'"
        if [ -n "$command" ]; then
            # shellcheck disable=SC2086 # the command's own words
            eval "set -- ${command#attrib }"
            "$WINE" attrib "$@" >/dev/null 2>&1
            # Windows' attrib takes several marks off at once (and must, for
            # hidden and system together); Wine's takes off only the last
            # one named, so the others follow, each on its own.
            while [ $# -gt 1 ]; do
                "$WINE" attrib "$1" "${!#}" >/dev/null 2>&1
                shift
            done
            [ -z "$(marks_of)" ] || fail "$name: after $command the file is still marked $(marks_of)"
        fi
        # The Properties box has no system mark: it is never named there.
        if [[ "$marks" == *sistem* ]]; then
            [[ "$report" != *'"Gizli" kutusu'* && "$report" != *'"Salt okunur" kutusu'* ]] ||
                fail "$name: the message sends the user to Properties for a system mark: $report"
        fi
    fi
    printf '\n' >&"$to"
    rest=""
    while IFS= read -r -t 60 line <&"$from"; do
        rest+="${line%$'\r'}"$'\n'
    done
    exec {to}>&- {from}<&-
    wait "$cli_pid" 2>/dev/null
    # Counted on from the file's 2000: once by the press after the advice,
    # or twice where the first press counted already.
    after=$((error == 0 ? 2002 : 2001))
    last=$(grep '^text:' <<<"$rest" | tail -n1)
    [ "$last" = "text:$after" ] || fail "$name: the press after the advice shows '${last#text:}', expected $after ($rest)"
    grep -q '^report:' <<<"$rest" && fail "$name: the press after the advice said: $(grep '^report:' <<<"$rest")"
    expect_bytes "$count_file" "$after\\r\\n" "$name"
done

step "a save's new file is hidden by its mark until it is the count file"
(cd "$work" && "$WINE" "$tst_countfile" rewrite_temporaryFile_hiddenUntilInPlace >"$work/hidden.log" 2>&1) ||
    { fail "the count-file test of the hidden new file failed"; tr -d '\r' <"$work/hidden.log"; }

step "a folder that takes no new file: the count file in it is counted in place"
closed="$WINEPREFIX/drive_c/kapali"
mkdir -p "$closed"
printf '300\r\n' >"$closed/dorvenya.txt"
if chattr +i "$closed" 2>/dev/null; then
    out=$("$WINE" "$countcli" 'C:\kapali\dorvenya.txt' tr_TR load count count 2>&1 | tr -d '\r')
    grep -q '^report:' <<<"$out" && fail "counting in a folder that takes no new file said: $out"
    expect_bytes "$closed/dorvenya.txt" '302\r\n' "counting in a folder that takes no new file"
    [ "$(ls -A "$closed")" = dorvenya.txt ] || fail "the folder holds more than the count file: $(ls -A "$closed")"
    chattr -i "$closed"
else
    echo "SKIP: chattr +i does not work here (needs root and a file system with the attribute)"
fi

finish "Every mark was named as the file has it, and its advice let the count go on"
