# Sourced after wine.sh by the tests of the setup and of the installed
# program: the installed program's places, starting it from its folder, the
# uninstaller run as its launcher runs it, and what setup and uninstall
# leave behind.

# Sets the places of a per-user installation in the prefix.
install_places() {
    user_dir=$(user_folder)
    user_name=$(basename "$user_dir")
    install_dir="$user_dir/AppData/Local/Programs/Dorvenya"
    install_dir_win='C:\users\'"$user_name"'\AppData\Local\Programs\Dorvenya'
    shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/4.444 Dorvenya Duası.lnk"
    uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dorvenya'
}

# The installed program, started from its folder: no DLL search path of
# ours, so that a DLL missing from the package shows.
launch_program() {
    cd "$install_dir" && exec "$WINE" "$install_dir_win\\dorvenya.exe"
}

# The uninstaller's own work runs in a copy of it in the temporary folder,
# started with _?= and the program's folder; kaldir.exe itself ends with 0
# as soon as that copy runs. This runs the copy as the launcher does and
# gives its exit code.
uninstall_copy() { # ARGS...
    mkdir -p "$WINEPREFIX/drive_c/kaldir-copy"
    cp "$install_dir/kaldir.exe" "$WINEPREFIX/drive_c/kaldir-copy/Au_.exe"
    "$WINE" 'C:\kaldir-copy\Au_.exe' "$@" "_?=$install_dir_win" >>"$work/setup.log" 2>&1
}

# True while a copy of the uninstaller runs in this prefix (found by its _?=).
uninstaller_copy_runs() {
    local p
    for p in /proc/[0-9]*; do
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -qF '_?=' && return 0
    done
    return 1
}

# Runs kaldir.exe as Windows' list of programs does and waits for the copy
# it starts to end. kaldir.exe ends once the copy is created, so the copy
# is there to be seen from then on, however loaded the machine.
uninstall_as_listed() { # ARGS...
    "$WINE" "$install_dir_win\\kaldir.exe" "$@" >>"$work/setup.log" 2>&1
    wait_for 600 uninstaller_copy_ended || fail "the uninstaller's copy did not end"
}
uninstaller_copy_ended() { ! uninstaller_copy_runs; }

# What setup or uninstall would change: every file under the program's
# folder with its size and inode change time (a rewrite with the same bytes
# and time stamp still changes it), the shortcut, and the listing.
installed_state() {
    if [ -d "$install_dir" ]; then
        find "$install_dir" -printf '%P %s %C@\n' | LC_ALL=C sort
    fi
    [ -e "$shortcut" ] && echo "shortcut"
    "$WINE" reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep -E '^ +[A-Za-z]' | LC_ALL=C sort
}

# A value of the program's listing, as reg prints it.
listed_value() { # NAME
    "$WINE" reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
# The files under a folder with their sizes, or nothing where it is not there.
files_of() { [ -d "$1" ] && (cd "$1" && find . -type f -printf '%P %s\n' | LC_ALL=C sort); }

listed() { "$WINE" reg query "$uninstall_key" /v DisplayName >/dev/null 2>&1; }
