#!/usr/bin/env bash
# The Windows program as a user gets it: the installer run silently in a new
# Wine prefix, the installed program started from its folder (no DLL search
# path of ours, so a DLL missing from the package shows), typed into with
# xdotool; then the uninstaller.
# Usage: e2e.sh SETUP_EXE ARTIFACT_DIR
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
. "$lib/installed.sh"
. "$lib/scenarios.sh"
setup=$1
artifacts=$2
shot_suffix=-windows
mkdir -p "$artifacts"
unset WINEPATH
need_tools Xvfb xdotool import

start_session 1280x1024
new_prefix "$work/prefix"
install_places
count_file="$WINEPREFIX/drive_c/dorvenya.txt"

step "the installer runs silently, for the current user"
cp "$setup" "$work/"
"$WINE" "$work/$(basename "$setup")" /S >"$work/setup.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "the installer exited with status $rc"
"$WINESERVER" -w
[ -f "$install_dir/dorvenya.exe" ] || { fail "no dorvenya.exe in $install_dir"; ls -R "$user_dir/AppData/Local" | head -n 40; exit 1; }
[ -f "$shortcut" ] || fail "no Start-menu shortcut named \"4.444 Dorvenya Duası\""
# The registry as Wine keeps it on disk; the console would show ı as i.
listed_by_name() { "$WINESERVER" -w; grep -qF '"DisplayName"="4.444 Dorvenya Duas\x131"' "$WINEPREFIX/user.reg"; }
listed_by_name || fail "no uninstaller among the user's programs"

# The installed program started by cmd with other TEMP and TMP values.
start_with_other_temp() {
    cd "$install_dir" &&
        exec "$WINE" cmd /c "set TEMP=C:\\elsewhere&& set TMP=C:\\elsewhere&& $install_dir_win\\dorvenya.exe"
}

step "the installed program opens; three Enters save 3"
if start_program; then
    expect_file 0 "first start"
    for n in 1 2 3; do
        enter
        expect_file "$n" "Enter number $n"
    done
    sleep 0.5
    import -window "$main_window" "$artifacts/screenshot-main-windows.png"

    step "a second start brings the running program forward and ends; counting goes on in the one window"
    second_start_ends "the second start"
    enter
    expect_file 4 "Enter after the second start"

    step "a start with other TEMP and TMP values finds the lock beside the count file and hands over too"
    [ -f "$WINEPREFIX/drive_c/.dorvenya.txt.~dorvenya-lock" ] || fail "no lock beside C:\\dorvenya.txt"
    mkdir -p "$WINEPREFIX/drive_c/elsewhere"
    second_start_ends "the start with another TEMP" start_with_other_temp
    ls -A "$WINEPREFIX/drive_c/elsewhere" "$user_dir/Temp" 2>/dev/null | grep -i dorvenya &&
        fail "the guard's files went to a temporary folder"

    step "a program killed outright does not block the next start"
    kill_program
    if start_program; then
        enter
        expect_file 5 "Enter after a start that followed a kill"
    fi
    close_program
fi

step "after a restart the count is there; from 4443, Enter saves 4444, the next shows the completion message, then 0"
completion_at_4444

step "abc: Enter shows the error report, the program goes on, the file keeps abc"
error_report_on_abc

step "the uninstaller removes the program and leaves the count file"
printf '1250\r\n' >"$count_file"
"$WINE" "$install_dir/kaldir.exe" /S >>"$work/setup.log" 2>&1
# The uninstaller runs on from a copy of itself.
uninstalled() { [ ! -e "$install_dir/dorvenya.exe" ] && [ ! -e "$shortcut" ]; }
wait_for 300 uninstalled || fail "the program or its shortcut is still there after uninstalling"
"$WINESERVER" -w
[ -d "$install_dir" ] && fail "the program's folder is still there: $(ls -A "$install_dir")"
listed_by_name && fail "the uninstaller is still listed"
expect_kept 1250 "uninstalling touched the count file"

finish "all Windows end-to-end checks passed; screenshots in $artifacts"
