# Sourced by the Windows tests: Wine, a prefix of their own, an X server.
WINE=/usr/lib/wine/wine64 # Debian's wine64 loader
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# No Mono or Gecko download dialogs in a new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

. "$(dirname "${BASH_SOURCE[0]}")/../lib/session.sh"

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

# The Wine user's profile folder in the prefix (named after the Unix user).
user_folder() {
    find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1
}

# A file's bytes with CR and LF made visible, or <none>.
bytes_of() {
    if [ -f "$1" ]; then
        sed -z 's/\r/\\r/g; s/\n/\\n/g' "$1"
    else
        printf '<none>'
    fi
}

expect_file() { # PATH EXPECTED WHAT
    local got
    got=$(bytes_of "$1")
    [ "$got" = "$2" ] || fail "$3: ${1#"$WINEPREFIX"/} holds '$got', expected '$2'"
}

# A folder and an X server of the script's own (screen size $1), both gone
# when the script ends, with what it started in the background and every
# Wine process of its prefix. Sets work and DISPLAY.
start_session() {
    work=$(mktemp -d)
    trap end_session EXIT
    start_x "${1:-1024x768}" || exit 1
}
end_session() {
    local running
    [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k 2>/dev/null
    running=$(jobs -p)
    [ -n "$running" ] && kill $running 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}

# The visible windows whose title matches $1.
windows_named() { xdotool search --all --onlyvisible --name "$1" 2>/dev/null; }
window_shown() { [ -n "$(windows_named "$1")" ]; }
