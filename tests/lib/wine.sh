# The Windows program under Wine, in a prefix of the script's own, on an X
# server of its own (session.sh), typed into and clicked with xdotool. The
# script sets program (the exe) and count_file.
WINE=/usr/lib/wine/wine64 # Debian's wine64 loader
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# No Mono or Gecko download dialogs in a new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
controls_build=windows/build
paint_pause=0.5

# A new Wine prefix at $1, ready when this returns. Every Windows has Tahoma,
# the face of its dialogs, and "MS Sans Serif" as the raster font
# sserife.fon; Debian's Wine keeps its own copies outside the prefix, where
# the font mapper does not look, so they go into the prefix's Fonts folder
# as on Windows.
new_prefix() {
    export WINEPREFIX=$1
    "$WINE" wineboot --init >"$WINEPREFIX.boot.log" 2>&1
    "$WINESERVER" -w
    cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf \
        /usr/share/wine/fonts/sserife.fon "$WINEPREFIX/drive_c/windows/Fonts/"
}

# The prefix's screen resolution in dots per inch (96 is 100 %, 144 is
# 150 %), where Wine reads it, for the programs started after this.
set_dpi() {
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    "$WINESERVER" -w
}

# The session of a script that runs the program: an X server of SIZE, a new
# prefix with Windows' own fonts, and the count file at C:\dorvenya.txt.
start_wine_session() { # SIZE
    start_session "$1"
    new_prefix "$work/prefix"
    count_file="$WINEPREFIX/drive_c/dorvenya.txt"
}

# The Wine user's profile folder in the prefix (named after the Unix user).
user_folder() {
    find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1
}

# The file at PATH holds EXPECTED, its CR and LF written \r and \n (or <none>).
expect_bytes() { # PATH EXPECTED WHAT
    local got
    got=$(bytes_of "$1")
    [ "$got" = "$2" ] || fail "$3: ${1#"$WINEPREFIX"/} holds '$got', expected '$2'"
}

# The program started from its own folder (no DLL search path of ours); run
# in the background, as start_program does.
launch_program() {
    cd "$(dirname "$program")" && exec "$WINE" "$program"
}
# As a finger does: the key comes up a moment after it went down, once the
# window has acted on the press.
press_key() {
    xdotool keydown --clearmodifiers "$1"
    sleep 0.15
    xdotool keyup --clearmodifiers "$1"
    sleep 0.3
}
after_end() { "$WINESERVER" -w; }
# Closes the program as a user does (Alt+F4 on its main window).
close_program() {
    activate "$main_window"
    xdotool key --clearmodifiers alt+F4
    ended "closing the main window"
}
# A box's close, as the title bar's button sends it: the system's close,
# through the window reader (the script sets wintexts).
close_box() { # BOX TITLE
    "$WINE" "$wintexts" /close "$2" >/dev/null 2>&1
}

# Another program (the script's holdfile) holds C:\dorvenya.txt, letting
# others only read it, until release_count_file.
hold_count_file() {
    rm -f "$WINEPREFIX/drive_c/release-holder"
    "$WINE" "$holdfile" 'C:\dorvenya.txt' r 'C:\release-holder' >"$work/holder.log" 2>&1 &
    holder_pid=$!
    wait_for 100 holder_says held || fail "the holder did not open the count file: $(cat "$work/holder.log")"
}
holder_says() { grep -q "$1" "$work/holder.log"; }
release_count_file() {
    : >"$WINEPREFIX/drive_c/release-holder"
    wait_for 100 holder_says released || fail "the holder did not let go"
    wait "$holder_pid" 2>/dev/null
}

. "$lib_dir/program.sh"
