#!/usr/bin/env bash
# Where the Windows program keeps the count, on a Wine prefix whose drive C
# may or may not take new files in its root (chattr +i on drive_c stands for
# a user without administrator rights). Each row: which file is read, which
# is written, and that no count is lost.
# Usage: countfileplace.sh COUNTCLI_EXE
set -uo pipefail
. "$(dirname "$0")/../lib/wine.sh"
countcli=$1

start_session -
# What was made immutable can go again.
unlock_folder() { [ -n "${WINEPREFIX:-}" ] && chattr -i "$WINEPREFIX/drive_c" 2>/dev/null; }
on_end unlock_folder

new_prefix "$work/prefix"
root="$WINEPREFIX/drive_c/dorvenya.txt"
store="$(user_folder)/AppData/Local/VirtualStore/dorvenya.txt"

if ! chattr +i "$WINEPREFIX/drive_c" 2>/dev/null; then
    echo "FAIL: chattr +i does not work on $WINEPREFIX (needs root and a file system with the attribute)"
    exit 1
fi
chattr -i "$WINEPREFIX/drive_c"

# ROW: name | root takes files | C:\dorvenya.txt before | VirtualStore before |
#      chosen | count shown after one press | C:\ after | VirtualStore after
rows=(
    "first start, root takes files|yes|<none>|<none>|C:\\dorvenya.txt|1|1\\r\\n|<none>"
    "a count in the root|yes|1250\\r\\n|<none>|C:\\dorvenya.txt|1251|1251\\r\\n|<none>"
    "the redirected copy is what the user has seen|yes|1250\\r\\n|300\\r\\n|VirtualStore|301|1250\\r\\n|301\\r\\n"
    "first start, root refuses|no|<none>|<none>|VirtualStore|1|<none>|1\\r\\n"
    "root refuses, its count carried over|no|1250\\r\\n|<none>|VirtualStore|1251|1250\\r\\n|1251\\r\\n"
    "root refuses, redirected copy already there|no|1250\\r\\n|300\\r\\n|VirtualStore|301|1250\\r\\n|301\\r\\n"
)

put() { # PATH CONTENT (with \r \n escapes, or <none>)
    rm -f "$1"
    if [ "$2" != "<none>" ]; then
        mkdir -p "$(dirname "$1")"
        printf '%b' "$2" >"$1"
    fi
}

for row in "${rows[@]}"; do
    IFS='|' read -r name takes root_before store_before chosen shown root_after store_after <<<"$row"
    step "$name"
    chattr -i "$WINEPREFIX/drive_c"
    put "$root" "$root_before"
    put "$store" "$store_before"
    [ "$store_before" = "<none>" ] && rm -rf "$(dirname "$store")"
    [ "$takes" = "no" ] && chattr +i "$WINEPREFIX/drive_c"

    out=$("$WINE" "$countcli" - tr_TR load count 2>&1 | tr -d '\r')
    path=$(sed -n 's/^path://p' <<<"$out")
    case "$chosen" in
    VirtualStore) [[ "$path" == *'\AppData\Local\VirtualStore\dorvenya.txt' ]] || fail "$name: chose '$path'" ;;
    *) [ "$path" = "$chosen" ] || fail "$name: chose '$path', expected '$chosen'" ;;
    esac
    last=$(grep '^text:' <<<"$out" | tail -n1)
    [ "$last" = "text:$shown" ] || fail "$name: shows '${last#text:}', expected '$shown' ($out)"
    grep -q '^report:' <<<"$out" && fail "$name: an error was reported: $out"
    expect_bytes "$root" "$root_after" "$name"
    expect_bytes "$store" "$store_after" "$name"
    # The probe of the root leaves nothing behind.
    leftovers=$(find "$WINEPREFIX/drive_c" -maxdepth 1 -name '.dorvenya*' | wc -l)
    [ "$leftovers" -eq 0 ] || fail "$name: $leftovers probe or temporary files left in C:\\"
done
chattr -i "$WINEPREFIX/drive_c"

# Two first starts at the same moment on a root that refuses new files: one
# copies the root's count into VirtualStore while the other looks there. Both
# must take the same file (the one in the root would fail every save).
for round in 1 2 3; do
    name="two first starts at once, root refuses (round $round)"
    step "$name"
    chattr -i "$WINEPREFIX/drive_c"
    put "$root" '1250\r\n'
    rm -rf "$(dirname "$store")"
    chattr +i "$WINEPREFIX/drive_c"
    "$WINE" "$countcli" - tr_TR load >"$work/first.out" 2>&1 &
    first=$!
    "$WINE" "$countcli" - tr_TR load >"$work/second.out" 2>&1
    wait "$first"
    for out in "$work/first.out" "$work/second.out"; do
        path=$(tr -d '\r' <"$out" | sed -n 's/^path://p')
        [[ "$path" == *'\AppData\Local\VirtualStore\dorvenya.txt' ]] || fail "$name: a start chose '$path'"
        grep -q '^text:1250' <(tr -d '\r' <"$out") || fail "$name: a start did not show 1250: $(cat "$out")"
    done
    chattr -i "$WINEPREFIX/drive_c"
    expect_bytes "$root" '1250\r\n' "$name"
    expect_bytes "$store" '1250\r\n' "$name"
    leftovers=$(find "$(dirname "$store")" "$WINEPREFIX/drive_c" -maxdepth 1 -name '.dorvenya*' | wc -l)
    [ "$leftovers" -eq 0 ] || fail "$name: $leftovers temporary files left"
done
chattr -i "$WINEPREFIX/drive_c"

finish "All ${#rows[@]} rows and the starts at once as expected"
