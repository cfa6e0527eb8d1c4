#!/usr/bin/env bash
# The installed folder given to the setup again, spelled another way: a short
# name, a doubled separator, a "." or ".." part, another case, a trailing
# separator, forward slashes, a link to it. Each is an upgrade in place: the
# program's files stay, it starts, the listing names the folder as before and
# the count is untouched. A listing that an earlier setup wrote in another
# spelling is the same folder too. A setup into a new folder spelled oddly
# moves the program there, listed in one spelling.
# Usage: setup-spellings.sh SETUP_EXE
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
. "$lib/installed.sh"
setup=$1
unset WINEPATH

start_session
new_prefix "$work/prefix"
install_places
count_file="$WINEPREFIX/drive_c/dorvenya.txt"
printf '1234\r\n' >"$count_file"
cp "$setup" "$work/setup.exe"
parent="$WINEPREFIX/drive_c/Baska Klasor"
install_dir="$parent/Dorvenya"
install_dir_win='C:\Baska Klasor\Dorvenya'
# A link to the folder's parent, as a junction is on Windows: Wine sees a
# Unix symbolic link as a folder of its own.
ln -s "$parent" "$WINEPREFIX/drive_c/Baglanti"

# NSIS takes /D= last and unquoted, while Wine quotes an argument with a
# space: the folder goes as words that Wine joins with one space.
run_setup() { # [FOLDER]
    local words=()
    [ $# -eq 0 ] || read -r -a words <<<"/D=$1"
    "$WINE" "$work/setup.exe" /S "${words[@]}" >>"$work/setup.log" 2>&1
    local rc=$?
    "$WINESERVER" -w
    return "$rc"
}

# The program in place and whole, listed under its folder's one spelling,
# starting; the count untouched. Reinstalls it plainly where it is not whole,
# so that the next spelling starts from an installed program.
expect_installed() { # WHAT
    local files
    files=$(files_of "$install_dir")
    if [ "$files" != "$first_files" ]; then
        fail "$1: the program's folder does not hold its files:"
        diff <(echo "$first_files") <(echo "$files") | head -n 10
    fi
    [ "$(listed_value InstallLocation)" = "$install_dir_win" ] ||
        fail "$1: the listing names '$(listed_value InstallLocation)', expected '$install_dir_win'"
    [ "$(listed_value UninstallString)" = "\"$install_dir_win\\kaldir.exe\"" ] ||
        fail "$1: UninstallString is '$(listed_value UninstallString)'"
    [ "$(listed_value DisplayIcon)" = "$install_dir_win\\dorvenya.exe,0" ] ||
        fail "$1: DisplayIcon is '$(listed_value DisplayIcon)'"
    [ -e "$shortcut" ] || fail "$1: the Start-menu shortcut is gone"
    expect_bytes "$count_file" '1234\r\n' "$1"
    if [ ! -f "$install_dir/dorvenya.exe" ]; then
        fail "$1: the program is not there to start"
    elif start_program; then
        close_program
    else
        fail "$1: the program does not start"
    fi
    if [ "$files" != "$first_files" ]; then
        run_setup "$install_dir_win" || fail "the plain setup after '$1' ended with $?"
    fi
}

step "installed into a folder with a space in its name"
run_setup "$install_dir_win" || fail "the setup ended with $?"
first_files=$(files_of "$install_dir")
grep -q '^dorvenya\.exe ' <<<"$first_files" || { fail "nothing installed in $install_dir_win"; exit 1; }
expect_installed "the first setup"

short=$("$WINE" winepath -s "$install_dir_win" 2>/dev/null | tr -d '\r')
case "$short" in
*'~'*) ;;
*) fail "Wine gives no short name for $install_dir_win: '$short'" ;;
esac
short_parent=${short%\\*}
short_parent=${short_parent##*\\}

# What: the folder as the second setup is given it.
spellings="\
its short name: $short
a doubled separator: C:\\Baska Klasor\\\\Dorvenya
a . part: C:\\Baska Klasor\\.\\Dorvenya
another case: c:\\baska klasor\\DORVENYA
a trailing separator: C:\\Baska Klasor\\Dorvenya\\
forward slashes: C:/Baska Klasor/Dorvenya
a .. part through a folder that is not there: C:\\Baska Klasor\\Yok\\..\\Dorvenya
a link to its parent: C:\\Baglanti\\Dorvenya
all at once: c:\\$short_parent\\\\.\\Yok\\..\\DORVENYA\\"

# Read from a descriptor of its own: Wine's programs inherit standard input.
while IFS= read -r row <&3; do
    what=${row%%: *}
    folder=${row#*: }
    step "the setup again into the installed folder, by $what: $folder"
    run_setup "$folder" || fail "$what: the setup ended with $?"
    [ -e "$parent/Yok" ] && { fail "$what: the setup made a folder for the .. part"; rm -rf "$parent/Yok"; }
    expect_installed "$what"
done 3<<<"$spellings"

step "a listing that an earlier setup wrote in another spelling names the same folder"
"$WINE" reg add "$uninstall_key" /v InstallLocation /t REG_SZ /d "$short\\" /f >/dev/null 2>&1
run_setup || fail "the setup over the listed short name ended with $?"
expect_installed "the listing in a short name"
"$WINE" reg add "$uninstall_key" /v InstallLocation /t REG_SZ /d 'c:\baska klasor\\DORVENYA' /f >/dev/null 2>&1
run_setup "$install_dir_win" || fail "the setup beside a listing in another spelling ended with $?"
expect_installed "the listing in another spelling"

step "a setup into a new folder, spelled oddly, moves the program there"
# Forward slashes too, which NSIS alone would take for no folder at all.
run_setup "c:/$short_parent/./Yeni//Dorvenya/" || fail "the setup into a new folder ended with $?"
old_dir=$install_dir
install_dir="$parent/Yeni/Dorvenya"
install_dir_win='C:\Baska Klasor\Yeni\Dorvenya'
expect_installed "the move"
if [ -e "$old_dir" ]; then
    fail "the earlier copy is left behind:"
    find "$old_dir" | head
fi

step "uninstalled from there: nothing left, the count kept"
uninstall_as_listed /S
[ -e "$install_dir" ] && { fail "the uninstall left files:"; find "$install_dir" | head; }
[ -e "$shortcut" ] && fail "the uninstall left the shortcut"
listed && fail "the program is still listed"
expect_bytes "$count_file" '1234\r\n' "after the uninstall"

finish "the installed folder in every spelling: all checks passed"
