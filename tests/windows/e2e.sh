#!/usr/bin/env bash
# The Windows program as a user gets it: the installer run silently in a new
# Wine prefix, the installed program started from its folder (no DLL search
# path of ours, so a DLL missing from the package shows), typed into with
# xdotool; then the uninstaller.
# Usage: e2e.sh SETUP_EXE ARTIFACT_DIR
set -uo pipefail
here=$(dirname "$0")
. "$here/common.sh"
setup=$1
artifacts=$2
mkdir -p "$artifacts"
unset WINEPATH

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done

start_session 1280x1024
echo "Xvfb on $DISPLAY"
new_prefix "$work/prefix"

user_dir=$(user_folder)
install_dir="$user_dir/AppData/Local/Programs/Dorvenya"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/4.444 Dorvenya Duası.lnk"
count_file="$WINEPREFIX/drive_c/dorvenya.txt"
main_title='^4\.444 Dorvenya Duası$'

step "the installer runs silently, for the current user"
cp "$setup" "$work/"
"$WINE" "$work/$(basename "$setup")" /S >"$work/setup.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "the installer exited with status $rc"
"$WINESERVER" -w
[ -f "$install_dir/dorvenya.exe" ] || { fail "no dorvenya.exe in $install_dir"; ls -R "$user_dir/AppData/Local" | head -n 40; exit 1; }
[ -f "$shortcut" ] || fail "no Start-menu shortcut named \"4.444 Dorvenya Duası\""
# The registry as Wine keeps it on disk; the console would show ı as i.
listed() { "$WINESERVER" -w; grep -qF '"DisplayName"="4.444 Dorvenya Duas\x131"' "$WINEPREFIX/user.reg"; }
listed || fail "no uninstaller among the user's programs"

file_is() { [ -f "$count_file" ] && [ "$(cat "$count_file")" = "$(printf '%s\r\n' "$1")" ]; }
file_shows() { if [ -f "$count_file" ]; then od -c "$count_file" | head -n2; else echo "(no file)"; fi; }
expect_count() {
    if ! wait_for 150 file_is "$1"; then
        fail "$2: C:\\dorvenya.txt should hold \"$1\" CR LF, holds:"; file_shows
    fi
}
wait_window() {
    wait_for 300 window_shown "$1" || return 1
    sleep 0.5 # let it paint
    windows_named "$1" | head -n1
}
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }

program='C:\users\'"$(basename "$user_dir")"'\AppData\Local\Programs\Dorvenya\dorvenya.exe'
start_program() {
    (cd "$install_dir" && exec "$WINE" "$program") >>"$work/program.log" 2>&1 &
    app_pid=$!
    main_window=$(wait_window "$main_title") || { fail "the main window did not open"; return 1; }
}

close_program() {
    xdotool windowfocus --sync "$main_window" 2>/dev/null
    xdotool key --clearmodifiers alt+F4
    if ! wait_for 150 app_gone; then
        fail "closing the main window did not end the program"
        kill "$app_pid" 2>/dev/null
    fi
    wait "$app_pid" 2>/dev/null
    app_pid=""
    "$WINESERVER" -w
}

press_enter() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers Return
}

step "the installed program opens; three Enters save 3"
if start_program; then
    expect_count 0 "first start"
    for n in 1 2 3; do
        press_enter "$main_window"
        expect_count "$n" "Enter number $n"
    done
    sleep 0.5
    import -window "$main_window" "$artifacts/screenshot-main-windows.png"

    step "a second start brings the running program forward and ends; counting goes on in the one window"
    (cd "$install_dir" && exec "$WINE" "$program") >>"$work/program.log" 2>&1 &
    second=$!
    second_gone() { ! kill -0 "$second" 2>/dev/null; }
    if wait_for 300 second_gone; then
        wait "$second"
        rc=$?
        [ "$rc" -eq 0 ] || fail "the second start exited with status $rc"
    else
        fail "the second start did not end; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
        ls -la "$user_dir/Temp" 2>/dev/null | grep -i dorvenya
        kill "$second" 2>/dev/null
    fi
    shown=$(windows_named "$main_title" | wc -l)
    [ "$shown" -eq 1 ] || fail "$shown main windows after a second start"
    press_enter "$main_window"
    expect_count 4 "Enter after the second start"

    step "a start with other TEMP and TMP values finds the lock beside the count file and hands over too"
    [ -f "$WINEPREFIX/drive_c/.dorvenya.txt.~dorvenya-lock" ] || fail "no lock beside C:\\dorvenya.txt"
    mkdir -p "$WINEPREFIX/drive_c/elsewhere"
    (cd "$install_dir" && exec "$WINE" cmd /c "set TEMP=C:\\elsewhere&& set TMP=C:\\elsewhere&& $program") \
        >>"$work/program.log" 2>&1 &
    other_temp=$!
    other_gone() { ! kill -0 "$other_temp" 2>/dev/null; }
    if wait_for 300 other_gone; then
        wait "$other_temp"
        rc=$?
        [ "$rc" -eq 0 ] || fail "the start with another TEMP exited with status $rc"
    else
        fail "the start with another TEMP did not end"
        kill "$other_temp" 2>/dev/null
    fi
    shown=$(windows_named "$main_title" | wc -l)
    [ "$shown" -eq 1 ] || fail "$shown main windows after a start with another TEMP"
    ls -A "$WINEPREFIX/drive_c/elsewhere" "$user_dir/Temp" 2>/dev/null | grep -i dorvenya &&
        fail "the guard's files went to a temporary folder"

    step "a program killed outright does not block the next start"
    kill -KILL "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=""
    "$WINESERVER" -w
    if start_program; then
        press_enter "$main_window"
        expect_count 5 "Enter after a start that followed a kill"
    fi
    close_program
fi

step "after a restart the count is there; from 4443, Enter saves 4444, the next shows the completion message, then 0"
printf '4443\r\n' >"$count_file"
if start_program; then
    press_enter "$main_window"
    expect_count 4444 "Enter from 4443"
    press_enter "$main_window"
    if box=$(wait_window '^Dikkat!$'); then
        import -window "$box" "$artifacts/screenshot-completion-windows.png"
        press_enter "$box"
        expect_count 0 "after the completion message"
    else
        fail "no completion message titled Dikkat! after 4444"
    fi
    close_program
fi

step "abc: Enter shows the error report, the program goes on, the file keeps abc"
printf 'abc\r\n' >"$count_file"
if start_program; then
    press_enter "$main_window"
    if report=$(wait_window '^Hata$'); then
        import -window "$report" "$artifacts/screenshot-error-windows.png"
        press_enter "$report"
        sleep 1
        app_gone && fail "the program ended after the error report"
        window_shown "$main_title" || fail "the main window is gone after the error report"
    else
        fail "no error report titled Hata for a count file holding abc"
    fi
    file_is abc || { fail "the count file should still hold abc"; file_shows; }
    close_program
fi

step "the uninstaller removes the program and leaves the count file"
printf '1250\r\n' >"$count_file"
"$WINE" "$install_dir/kaldir.exe" /S >>"$work/setup.log" 2>&1
# The uninstaller runs on from a copy of itself.
uninstalled() { [ ! -e "$install_dir/dorvenya.exe" ] && [ ! -e "$shortcut" ]; }
wait_for 300 uninstalled || fail "the program or its shortcut is still there after uninstalling"
"$WINESERVER" -w
[ -d "$install_dir" ] && fail "the program's folder is still there: $(ls -A "$install_dir")"
listed && fail "the uninstaller is still listed"
file_is 1250 || { fail "uninstalling touched the count file"; file_shows; }

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the program said:"
    cat "$work/program.log"
    exit 1
fi
echo "all Windows end-to-end checks passed; screenshots in $artifacts"
