#!/usr/bin/env bash
# Setup and uninstall over a running program, silently (/S), in a new Wine
# prefix with the real installed program running: both end with a non-zero
# exit code and change nothing; once the program is closed both work. An
# uninstall that cannot delete one of the program's files (another program
# holds it) keeps the uninstaller, its listing and the shortcut.
# Usage: setup-running.sh SETUP_EXE HOLDFILE_EXE
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
. "$lib/installed.sh"
setup=$1
holdfile=$2
# The helper finds the MinGW runtime on the test's path; the installed
# program must load its DLLs from its own folder only, as on Windows.
helper_path=${WINEPATH:-}
unset WINEPATH

start_session
new_prefix "$work/prefix"
install_places
cp "$setup" "$work/setup.exe"
setup_win='C:\setup.exe'
cp "$setup" "$WINEPREFIX/drive_c/setup.exe"

expect_rc() { # GOT EXPECTED WHAT
    [ "$1" -eq "$2" ] || fail "$3 ended with exit code $1, expected $2"
}
expect_unchanged() { # BEFORE WHAT
    local after
    after=$(installed_state)
    if [ "$after" != "$1" ]; then
        fail "$2 changed what is installed:"
        diff <(echo "$1") <(echo "$after") | head -n 20
    fi
}
expect_removed() { # WHAT
    [ -e "$install_dir" ] && fail "$1 left the program's folder: $(ls -A "$install_dir" | tr '\n' ' ')"
    [ -e "$shortcut" ] && fail "$1 left the shortcut"
    listed && fail "$1 left the program listed"
}

step "a silent setup installs the program"
"$WINE" "$setup_win" /S >>"$work/setup.log" 2>&1
expect_rc $? 0 "the setup"
[ -f "$install_dir/dorvenya.exe" ] || { fail "no dorvenya.exe in the program's folder"; exit 1; }

if start_program; then
    # The listing's Publisher goes, so that a setup that writes the listing
    # again shows even where it writes the same values.
    "$WINE" reg delete "$uninstall_key" /v Publisher /f >/dev/null 2>&1
    before=$(installed_state)

    step "a silent uninstall while the program runs ends with an error and removes nothing"
    uninstall_copy /S
    expect_rc $? 2 "the uninstaller"
    expect_unchanged "$before" "the uninstaller"
    uninstall_as_listed /S
    expect_unchanged "$before" "kaldir.exe /S"

    step "a silent setup over the running program ends with an error and writes nothing"
    "$WINE" "$setup_win" /S >>"$work/setup.log" 2>&1
    expect_rc $? 2 "the setup"
    expect_unchanged "$before" "the setup"
    window_shown "$main_title" || fail "the program's window is gone"

    step "once the program is closed, the setup works"
    close_program
    "$WINE" "$setup_win" /S >>"$work/setup.log" 2>&1
    expect_rc $? 0 "the setup"
    after=$(installed_state)
    [ "$after" = "$before" ] && fail "the setup after the program closed wrote nothing"
    "$WINE" reg query "$uninstall_key" /v Publisher >/dev/null 2>&1 || fail "the setup did not list the program again"

    step "and so does the uninstaller"
    uninstall_copy /S
    expect_rc $? 0 "the uninstaller"
    expect_removed "the uninstaller"
fi

step "an uninstall that cannot delete a file keeps the uninstaller, its listing and the shortcut"
"$WINE" "$setup_win" /S >>"$work/setup.log" 2>&1
expect_rc $? 0 "the setup"
# Held as a scanner holds a file: others may read it, not delete it.
WINEPATH=$helper_path "$WINE" "$holdfile" "$install_dir_win\\Qt6Widgets.dll" r 60000 >"$work/holder.out" 2>&1 &
holder_pid=$!
holding() { grep -q held "$work/holder.out"; }
if wait_for 300 holding; then
    uninstall_copy /S
    expect_rc $? 2 "the uninstaller"
    [ -f "$install_dir/Qt6Widgets.dll" ] || fail "the held file is gone"
    [ -f "$install_dir/kaldir.exe" ] || fail "the uninstaller removed itself while a file was left"
    [ -e "$shortcut" ] || fail "the uninstaller removed the shortcut while a file was left"
    listed || fail "the uninstaller removed its listing while a file was left"

    step "once the file is free, the uninstaller left behind removes the rest"
    kill "$holder_pid" 2>/dev/null
    wait "$holder_pid" 2>/dev/null
    holder_pid=""
    uninstall_as_listed /S
    expect_removed "the second uninstall"
else
    fail "the holder did not open the DLL: $(cat "$work/holder.out")"
fi

finish "setup and uninstall over a running program: all checks passed"
