#!/usr/bin/env bash
# Setup into another folder than the installed one: the program moves, the
# earlier copy is removed by its own uninstaller (nothing left there, nothing
# unlisted), and a later setup offers the folder where the program is. The
# uninstall listing's version, size and date. The count stays throughout.
# Usage: setup-folders.sh SETUP_EXE VERSION
set -uo pipefail
here=$(dirname "$0")
. "$here/common.sh"
. "$here/installing.sh"
setup=$1
version=$2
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
value() { # NAME: a value of the listing, as reg prints it
    "$WINE" reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
files_of() { (cd "$1" && find . -type f | LC_ALL=C sort); }

step "installed into the offered folder: the listing's version, size and date"
today=$(date +%Y%m%d)
run_setup || fail "the setup ended with $?"
[ -f "$install_dir/dorvenya.exe" ] || fail "nothing installed in $install_dir"
[ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(value DisplayVersion)', expected $version"
size=$(value EstimatedSize)
bytes=$(find "$install_dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
# reg prints a DWORD in hex; the files' sizes in KB, each rounded down.
if [ -z "$size" ] || [ $((size)) -lt $((bytes / 1024 - 64)) ] || [ $((size)) -gt $((bytes / 1024 + 64)) ]; then
    fail "EstimatedSize is '$size' KB; the files hold $bytes bytes"
fi
date_now=$(date +%Y%m%d)
case "$(value InstallDate)" in
"$today" | "$date_now") ;;
*) fail "InstallDate is '$(value InstallDate)', expected $today" ;;
esac
first_files=$(files_of "$install_dir")

step "a setup into another folder (/D=) moves the program there"
run_setup "/D=$other_dir_win" || fail "the setup into another folder ended with $?"
[ "$(files_of "$other_dir")" = "$first_files" ] || fail "the other folder does not hold the program's files"
if [ -e "$install_dir" ]; then
    fail "the earlier copy is left behind:"
    find "$install_dir" | head
fi
[ "$(value InstallLocation)" = "$other_dir_win" ] || fail "the listing points at '$(value InstallLocation)'"
[ "$(value UninstallString)" = "\"$other_dir_win\\kaldir.exe\"" ] || fail "UninstallString is '$(value UninstallString)'"
[ -e "$shortcut" ] || fail "the Start-menu shortcut is gone"
expect_file "$count_file" '1234\r\n' "after the move"

step "a later setup without /D= goes where the program is"
run_setup || fail "the setup over the moved program ended with $?"
[ -e "$install_dir" ] && fail "the setup went to the default folder instead of the installed one"
[ "$(files_of "$other_dir")" = "$first_files" ] || fail "the installed folder lost files"
[ "$(value InstallLocation)" = "$other_dir_win" ] || fail "the listing points at '$(value InstallLocation)'"

step "uninstalled from there: nothing left, the count kept"
install_dir=$other_dir
install_dir_win=$other_dir_win
uninstall_as_listed /S
[ -e "$other_dir" ] && { fail "the uninstall left files:"; find "$other_dir" | head; }
listed && fail "the program is still listed"
expect_file "$count_file" '1234\r\n' "after the uninstall"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "setup into another folder, and the listing: all checks passed"
