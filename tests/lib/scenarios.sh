# Scenarios that the X11 and the Wine scripts both run, written once: each
# starts the program (the platform's launch), does what a person does, and
# checks that no count is lost. The script sets count_file (and artifacts,
# shot_suffix for the screenshots).

# From 4443, Enter saves 4444; the next Enter shows the completion message
# and nothing is saved before it is answered; Enter answers it, and 0 is
# saved.
completion_at_4444() {
    printf '4443\r\n' >"$count_file"
    start_program || return
    enter
    expect_file 4444 "Enter from 4443"
    enter
    if box=$(wait_window '^Dikkat!$'); then
        import -window "$box" "$artifacts/screenshot-completion$shot_suffix.png"
        expect_kept 4444 "the count file changed before the message was answered"
        press_enter "$box"
        expect_file 0 "after the completion message"
        wait_for 30 window_shown '^Dikkat!$' && fail "the completion message stayed open"
    else
        fail "no completion message titled Dikkat! after 4444"
    fi
    close_program
}

# abc in the count file: Enter shows the error report, the program goes on
# and the file keeps abc.
error_report_on_abc() {
    printf 'abc\r\n' >"$count_file"
    start_program || return
    enter
    if report=$(wait_window '^Hata$'); then
        import -window "$report" "$artifacts/screenshot-error$shot_suffix.png"
        press_enter "$report"
        sleep 1
        app_alive || fail "the program ended after the error report"
        window_shown "$main_title" || fail "the main window is gone after the error report"
    else
        fail "no error report titled Hata for a count file holding abc"
    fi
    expect_kept abc "the count file should still hold abc"
    close_program
}

# Say clicked, then Space held 2 s on it: each hold counts once, three times.
space_held_on_say() {
    printf '100\r\n' >"$count_file"
    start_program || return
    say # which takes the focus
    expect_file 101 "the click on Say"
    for n in 102 103 104; do
        activate "$main_window"
        hold_key space 2
        expect_file "$n" "Space held 2 s on Say"
        # A fixed wait, as a count more is to be shown NOT to come.
        sleep 0.5
        expect_kept "$n" "Space held 2 s on Say, a moment later"
    done
    close_program
}

# The focus on Sil, Space held 2 s: the question opens when the key comes up
# and stays up; answered Escape, h (Hayır) and Escape, the count stays.
space_held_on_sil() {
    printf '500\r\n' >"$count_file"
    start_program || return
    # Sil reached with the keyboard (the count box, Say, Sil): Space on the
    # button that has the focus is what is tried, and a click would press it.
    activate "$main_window"
    xdotool key Tab Tab
    for answer in Escape h Escape; do
        activate "$main_window"
        xdotool keydown space
        sleep 1.5
        window_shown '^Dikkat!$' && fail "the question opened while Space was still down"
        sleep 0.5
        xdotool keyup space
        if box=$(wait_window '^Dikkat!$'); then
            sleep 1
            window_shown '^Dikkat!$' || fail "the question closed by itself after Space on Sil"
            activate "$box"
            xdotool key "$answer"
            wait_for 50 window_gone '^Dikkat!$' || fail "$answer did not answer the question"
        else
            fail "Space on Sil did not open the question"
        fi
        expect_kept 500 "the question answered $answer"
    done
    # Still 500: the next count saves 501.
    say
    expect_file 501 "Say after the questions"
    close_program
}

# Closing while the count on the screen is not saved asks; the question left
# by each WAY keeps the main window (and the count).
close_question_keeps_window() { # WHAT WAYS...
    local what=$1 way
    shift
    for way in "$@"; do
        kapat
        leave_question "$way" "$what, then $way" || break
        # A main window that closes goes within a second.
        if wait_for 10 window_gone "$main_title"; then
            fail "$way on the close question closed the main window"
            break
        fi
    done
}

# Sil clicked, the question answered Hayır with the mouse or closed by each
# of the ways out that are no button: each time two Enters count two. Then
# Yardım clicked, the help window closed with its Kapat: two Enters count
# two.
enter_counts_after_clicks() { # WAYS...
    local n=500 way
    printf '500\r\n' >"$count_file"
    start_program || return
    for way in "$@"; do
        sil
        leave_question "$way" "Sil clicked, then $way" || break
        expect_file "$n" "Sil clicked, then $way" || break
        enter
        if ! expect_file "$((n + 1))" "the first Enter after Sil clicked and $way"; then
            window_shown '^Dikkat!$' && fail "Enter after Sil clicked and $way asked again"
            break
        fi
        enter
        expect_file "$((n + 2))" "the second Enter after Sil clicked and $way" || break
        n=$((n + 2))
    done

    step "Yardım clicked, the help window closed with its Kapat: two Enters count two"
    yardim
    if help_window=$(wait_window "$help_title"); then
        click_control "$help_window" HelpWindow closeButton
        wait_for 50 window_gone "$help_title" || fail "Kapat left the help window open"
        enter
        if expect_file "$((n + 1))" "the first Enter after the help window"; then
            enter
            expect_file "$((n + 2))" "the second Enter after the help window"
        fi
        window_shown "$help_title" && fail "Enter after the help window opened it again"
    else
        fail "Yardım did not open the help window"
    fi
    kapat
    ended "Kapat"
}
