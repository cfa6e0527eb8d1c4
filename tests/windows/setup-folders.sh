#!/usr/bin/env bash
# Setup into another folder than the installed one: the program moves, the
# earlier copy is removed by its own uninstaller (nothing left there, nothing
# unlisted), and a later setup offers the folder where the program is. An
# earlier copy that cannot be removed stays with its uninstaller, which later
# removes it and leaves the program listed now alone. The uninstall
# listing's version, size and date. The count stays throughout.
# Usage: setup-folders.sh SETUP_EXE VERSION HOLDFILE_EXE
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
. "$lib/installed.sh"
setup=$1
version=$2
holdfile=$3
# The holder finds the MinGW runtime on the test's path; the installed
# program must load its DLLs from its own folder only, as on Windows.
helper_path=${WINEPATH:-}
unset WINEPATH

start_session
new_prefix "$work/prefix"
install_places
count_file="$WINEPREFIX/drive_c/dorvenya.txt"
printf '1234\r\n' >"$count_file"
# NSIS takes /D= unquoted, and Wine quotes an argument with a space.
other_dir="$WINEPREFIX/drive_c/Baska/Dorvenya"
other_dir_win='C:\Baska\Dorvenya'
cp "$setup" "$work/setup.exe"

run_setup() { # ARGS...
    "$WINE" "$work/setup.exe" /S "$@" >>"$work/setup.log" 2>&1
    local rc=$?
    "$WINESERVER" -w
    return "$rc"
}

step "installed into the offered folder: the listing's version, size and date"
today=$(date +%Y%m%d)
run_setup || fail "the setup ended with $?"
[ -f "$install_dir/dorvenya.exe" ] || fail "nothing installed in $install_dir"
[ "$(listed_value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(listed_value DisplayVersion)', expected $version"
size=$(listed_value EstimatedSize)
bytes=$(find "$install_dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
# reg prints a DWORD in hex; the files' sizes in KB, each rounded down.
if [ -z "$size" ] || [ $((size)) -lt $((bytes / 1024 - 64)) ] || [ $((size)) -gt $((bytes / 1024 + 64)) ]; then
    fail "EstimatedSize is '$size' KB; the files hold $bytes bytes"
fi
date_now=$(date +%Y%m%d)
case "$(listed_value InstallDate)" in
"$today" | "$date_now") ;;
*) fail "InstallDate is '$(listed_value InstallDate)', expected $today" ;;
esac
first_files=$(files_of "$install_dir")

step "a setup into another folder (/D=) moves the program there"
run_setup "/D=$other_dir_win" || fail "the setup into another folder ended with $?"
[ "$(files_of "$other_dir")" = "$first_files" ] || fail "the other folder does not hold the program's files"
if [ -e "$install_dir" ]; then
    fail "the earlier copy is left behind:"
    find "$install_dir" | head
fi
[ "$(listed_value InstallLocation)" = "$other_dir_win" ] || fail "the listing points at '$(listed_value InstallLocation)'"
[ "$(listed_value UninstallString)" = "\"$other_dir_win\\kaldir.exe\"" ] || fail "UninstallString is '$(listed_value UninstallString)'"
[ -e "$shortcut" ] || fail "the Start-menu shortcut is gone"
expect_bytes "$count_file" '1234\r\n' "after the move"

step "a later setup without /D= goes where the program is"
run_setup || fail "the setup over the moved program ended with $?"
[ -e "$install_dir" ] && fail "the setup went to the default folder instead of the installed one"
[ "$(files_of "$other_dir")" = "$first_files" ] || fail "the installed folder lost files"
[ "$(listed_value InstallLocation)" = "$other_dir_win" ] || fail "the listing points at '$(listed_value InstallLocation)'"

step "a setup into a third folder that cannot remove the copy here leaves it, with its uninstaller"
# Held as a scanner holds a file: others may read it, not delete it. A silent
# setup gives up the removal, as a user who cancels its question does.
WINEPATH=$helper_path "$WINE" "$holdfile" "$other_dir_win\\Qt6Widgets.dll" r 600000 >"$work/holder.out" 2>&1 &
holder_pid=$!
holding() { grep -q held "$work/holder.out"; }
wait_for 300 holding || fail "the holder did not open the DLL: $(cat "$work/holder.out")"
third_dir="$WINEPREFIX/drive_c/Ucuncu/Dorvenya"
third_dir_win='C:\Ucuncu\Dorvenya'
# Not run_setup: waiting for every process of the prefix would wait for the
# holder too.
"$WINE" "$work/setup.exe" /S "/D=$third_dir_win" >>"$work/setup.log" 2>&1 ||
    fail "the setup into a third folder ended with $?"
[ "$(files_of "$third_dir")" = "$first_files" ] || fail "the third folder does not hold the program's files"
[ "$(listed_value InstallLocation)" = "$third_dir_win" ] || fail "the listing points at '$(listed_value InstallLocation)'"
[ -f "$other_dir/kaldir.exe" ] || fail "the copy left behind lost its uninstaller"
expect_bytes "$count_file" '1234\r\n' "after the setup into a third folder"

step "that uninstaller, run once the file is free, removes its copy and leaves the listing alone"
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null
holder_pid=""
install_dir=$other_dir
install_dir_win=$other_dir_win
uninstall_as_listed /S
[ -e "$other_dir" ] && { fail "the uninstall left files:"; find "$other_dir" | head; }
[ "$(listed_value InstallLocation)" = "$third_dir_win" ] || fail "the listing points at '$(listed_value InstallLocation)'"
[ "$(listed_value UninstallString)" = "\"$third_dir_win\\kaldir.exe\"" ] || fail "UninstallString is '$(listed_value UninstallString)'"
[ -e "$shortcut" ] || fail "the Start-menu shortcut of the program in the third folder is gone"
[ "$(files_of "$third_dir")" = "$first_files" ] || fail "the third folder lost files"

step "uninstalled from the third folder: nothing left, the count kept"
install_dir=$third_dir
install_dir_win=$third_dir_win
uninstall_as_listed /S
[ -e "$third_dir" ] && { fail "the uninstall left files:"; find "$third_dir" | head; }
[ -e "$shortcut" ] && fail "the uninstall left the Start-menu shortcut"
listed && fail "the program is still listed"
expect_bytes "$count_file" '1234\r\n' "after the uninstall"

finish "setup into another folder, and the listing: all checks passed"
