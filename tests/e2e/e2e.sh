#!/usr/bin/env bash
# The real program under an X server of its own, typed into with xdotool.
# Usage: e2e.sh PROGRAM ARTIFACT_DIR
# Screenshots of both windows (and of the message boxes) go to ARTIFACT_DIR.
set -uo pipefail

program=$1
artifacts=$2
mkdir -p "$artifacts"

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""

cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../checks.sh"

start_xvfb "$work" || exit 1
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
echo "Xvfb on $DISPLAY"

home="$work/home"
count_file="$home/dorvenya.txt"
main_title='^4\.444 Dorvenya Duası$'

file_is() { [ -f "$count_file" ] && [ "$(cat "$count_file")" = "$(printf '%s\r\n' "$1")" ]; }
file_shows() { if [ -f "$count_file" ]; then od -c "$count_file" | head -n2; else echo "(no file)"; fi; }
expect_file() {
    if ! wait_for 100 file_is "$1"; then
        fail "$2: the count file should hold \"$1\" CR LF, holds:"; file_shows
    fi
}
app_alive() { kill -0 "$app_pid" 2>/dev/null; }
app_gone() { ! app_alive; }
window_gone() { ! window_shown "$1"; }

# Visible windows of the program whose title matches $1.
windows_named() { xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null; }
window_shown() { [ -n "$(windows_named "$1")" ]; }
wait_window() {
    if ! wait_for 100 window_shown "$1"; then
        return 1
    fi
    sleep 0.3 # let it paint
    windows_named "$1" | head -n1
}

start_program() {
    HOME="$home" "$program" >>"$work/program.log" 2>&1 &
    app_pid=$!
    main_window=$(wait_window "$main_title") || { fail "the main window did not open"; return 1; }
}

# Ends the program through its own "Kapat" and checks that it exits cleanly.
close_program() {
    xdotool mousemove --window "$main_window" 488 276 click 1
    if ! wait_for 100 app_gone; then
        fail "Kapat did not end the program"; return 1
    fi
    wait "$app_pid"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "the program exited with status $rc"
    app_pid=""
}

press_enter() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers Return
}

mkdir -p "$home"

step "first start creates the count file holding 0; three Enters save 3"
if start_program; then
    expect_file 0 "first start"
    import -window "$main_window" "$artifacts/screenshot-main-start.png"
    for n in 1 2 3; do
        press_enter "$main_window"
        expect_file "$n" "Enter number $n"
    done
    sleep 0.3
    import -window "$main_window" "$artifacts/screenshot-main.png"

    step "Kapat on the main window leaves the help window and the program running"
    xdotool mousemove --window "$main_window" 488 236 click 1 # Yardım
    if help_window=$(wait_window '^Yardım$'); then
        import -window "$help_window" "$artifacts/screenshot-help.png"
        xdotool mousemove --window "$main_window" 488 276 click 1 # Kapat
        sleep 1
        app_alive || fail "the program ended while the help window was open"
        window_shown "$main_title" && fail "the main window is still shown after Kapat"
        window_shown '^Yardım$' || fail "the help window closed with the main window"
        xdotool mousemove --window "$help_window" 304 460 click 1 # Kapat2
        if wait_for 100 app_gone; then
            wait "$app_pid"
            rc=$?
            [ "$rc" -eq 0 ] || fail "the program exited with status $rc"
            app_pid=""
        else
            fail "closing the help window after the main window did not end the program"
        fi
    else
        fail "Yardım did not open the help window"
    fi
    expect_file 3 "after closing"
fi

step "4443: Enter saves 4444, the next Enter shows the completion message, then saves 0"
printf '4443\r\n' >"$count_file"
if start_program; then
    press_enter "$main_window"
    expect_file 4444 "Enter from 4443"
    press_enter "$main_window"
    if box=$(wait_window '^Dikkat!$'); then
        import -window "$box" "$artifacts/screenshot-completion.png"
        file_is 4444 || { fail "the count file changed before the message was answered"; file_shows; }
        press_enter "$box"
        expect_file 0 "after the completion message"
        wait_for 30 window_shown '^Dikkat!$' && fail "the completion message stayed open"
    else
        fail "no completion message titled Dikkat! after 4444"
    fi
    close_program
fi

step "abc: Enter shows the error report, the program goes on, the file keeps abc"
printf 'abc\r\n' >"$count_file"
if start_program; then
    press_enter "$main_window"
    other_window() { windows_named '.' | grep -vx "$main_window" | head -n1 | grep -q .; }
    if wait_for 100 other_window; then
        sleep 0.3
        report=$(windows_named '.' | grep -vx "$main_window" | head -n1)
        import -window "$report" "$artifacts/screenshot-error.png"
        press_enter "$report"
        sleep 0.5
        app_alive || fail "the program ended after the error report"
        window_shown "$main_title" || fail "the main window is gone after the error report"
    else
        fail "no error report for a count file holding abc"
    fi
    file_is abc || { fail "the count file should still hold abc"; file_shows; }
    close_program
fi

# Held keys with the X server's own repeat (Xvfb: after 660 ms, 25 a
# second), which sends each repeat as a release and a press.
hold_key() { # KEY SECONDS
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

step "Say clicked with the mouse, then Space held 2 s on it: each hold counts once, three times"
printf '100\r\n' >"$count_file"
if start_program; then
    xdotool mousemove --window "$main_window" 488 156 click 1 # Say, which takes the focus
    expect_file 101 "the click on Say"
    for n in 102 103 104; do
        xdotool windowfocus --sync "$main_window"
        hold_key space 2
        expect_file "$n" "Space held 2 s on Say"
    done
    # A fixed wait, as a count more is to be shown NOT to come.
    sleep 0.5
    file_is 104 || { fail "Space held 2 s on Say three times should end at 104"; file_shows; }
    close_program
fi

step "the focus on Sil, Space held 2 s: the question opens when the key comes up and stays up; three times"
printf '500\r\n' >"$count_file"
if start_program; then
    xdotool windowfocus --sync "$main_window"
    xdotool key Tab Tab # Text1, Say, Sil
    for answer in Escape h Escape; do
        xdotool windowfocus --sync "$main_window"
        xdotool keydown space
        sleep 1.5
        window_shown '^Dikkat!$' && fail "the question opened while Space was still down"
        sleep 0.5
        xdotool keyup space
        if box=$(wait_window '^Dikkat!$'); then
            sleep 1
            window_shown '^Dikkat!$' || fail "the question closed by itself after Space on Sil"
            xdotool windowfocus --sync "$box"
            xdotool key "$answer"
            wait_for 50 window_gone '^Dikkat!$' || fail "$answer did not answer the question"
        else
            fail "Space on Sil did not open the question"
        fi
        file_is 500 || { fail "the count file changed after the question answered $answer"; file_shows; }
    done
    # Still 500: the next count saves 501.
    xdotool mousemove --window "$main_window" 488 156 click 1
    expect_file 501 "Say after the questions"
    close_program
fi

step "a home folder named in Latin-1 (not UTF-8) holding 1250: Enter saves 1251 in that very file"
home="$work/caf"$'\xe9'
count_file="$home/dorvenya.txt"
mkdir -p "$home"
printf '1250\r\n' >"$count_file"
if start_program; then
    press_enter "$main_window"
    expect_file 1251 "Enter in the Latin-1 home"
    sleep 0.3
    [ -n "$(windows_named '.' | grep -vx "$main_window")" ] && fail "a message box opened in the Latin-1 home"
    close_program
fi
[ "$(find "$work" -maxdepth 2 -name dorvenya.txt | wc -l)" -eq 2 ] || fail "a count file was made outside the Latin-1 home"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the program said:"
    cat "$work/program.log"
    exit 1
fi
echo "all end-to-end checks passed; screenshots in $artifacts"
