#!/usr/bin/env bash
# The setup and the uninstaller as a user sees them, in a new Wine prefix:
# every text of every page and message box, read from the windows, is the
# Turkish text it should be, Turkish letters included, and names no button
# that the window does not show; a running program makes both ask to close
# it, retry or cancel. What a box tells the user to do is done, and works.
# Usage: setup-texts.sh SETUP_EXE WINTEXTS_EXE HOLDFILE_EXE
set -uo pipefail
lib=$(dirname "$0")/../lib
. "$lib/wine.sh"
. "$lib/installed.sh"
setup=$1
wintexts=$2
holdfile=$3
helper_path=${WINEPATH:-}
unset WINEPATH

start_session
new_prefix "$work/prefix"
install_places
cp "$setup" "$WINEPREFIX/drive_c/setup.exe"
# The pages' window titles end in a space, the message boxes' do not.
setup_box='4.444 Dorvenya Duası Kurulumu'
setup_title="$setup_box "
uninstall_box='4.444 Dorvenya Duası Kaldırma'
uninstall_title="$uninstall_box "

# The texts a window shows now, without those that vary from one computer to
# another (free space) and the installer's branding.
shown_texts() { # TITLE
    "$WINE" "$wintexts" "$1" 2>/dev/null | grep -v -e '^Kullanılabilir boş alan: ' -e '^Gereken boş alan: ' -e '^Nullsoft Install System '
}
# The captions a text may name a button by, as Windows captions a message
# box's buttons in Turkish and in English, and as the pages caption theirs.
button_names="Tamam
İptal
Vazgeç
Yeniden Dene
Tekrar Dene
Yoksay
Durdur
Dur
Devam
Evet
Hayır
Kapat
Yardım
Kur
Kaldır
Bitir
Geri
İleri
Gözat
OK
Cancel
Retry
Try Again
Abort
Ignore
Continue
Yes
No
Close"
# Every button a window's text names ("Kur düğmesine", "Bitir'e", "İptal'e",
# or in quotes) is one the window shows. A message box's buttons are
# Windows' own, captioned in Windows' language: "Retry" and "Cancel" on an
# English one, as in this prefix.
expect_named_buttons_shown() { # WHAT, the window's texts on stdin
    local texts shown name form
    texts=$(cat)
    # The captions as a user reads them: no accelerator, arrow or ellipsis.
    shown=$(sed -e 's/&//g' -e 's/^< //' -e 's/ >$//' -e 's/\.\.\.$//' <<<"$texts")
    while IFS= read -r name; do
        for form in "$name'" "$name’" "$name düğme" "\"$name\"" "“$name”"; do
            if grep -qF -- "$form" <<<"$texts" && ! grep -qxF -- "$name" <<<"$shown"; then
                fail "$1 names the button \"$name\", which it does not show"
                break
            fi
        done
    done <<<"$button_names"
}
# Waits for the window to show the first expected text (LOOKS times at most,
# 50 unless given; each look starts Wine), then compares all, in any order,
# and checks the buttons its texts name.
expect_texts() { # TITLE WHAT [LOOKS], expected texts on stdin
    local expected got
    expected=$(cat)
    shows_first() { shown_texts "$1" | grep -qxF "$(head -n1 <<<"$expected")"; }
    wait_for "${3:-50}" shows_first "$1"
    expected=$(LC_ALL=C sort <<<"$expected")
    got=$(shown_texts "$1" | LC_ALL=C sort)
    expect_named_buttons_shown "$2" <<<"$got"
    if [ "$got" != "$expected" ]; then
        fail "$2 shows other texts:"
        diff <(echo "$expected") <(echo "$got")
        return 1
    fi
}
press() { # TITLE KEY
    local window
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$window" ] || { fail "no window titled $1 to press $2 in"; return 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers "$2"
}
wizard_ended() { ! kill -0 "$wizard_pid" 2>/dev/null; }
# Waits for the setup or the uninstaller started in the background to end;
# sets wizard_rc.
wait_wizard() {
    if ! wait_for 300 wizard_ended; then
        fail "$1 did not end"
        kill "$wizard_pid" 2>/dev/null
    fi
    wait "$wizard_pid"
    wizard_rc=$?
    wizard_pid=""
}

step "a silent setup installs the program; it runs"
"$WINE" 'C:\setup.exe' /S >>"$work/setup.log" 2>&1 || fail "the silent setup failed"
start_program || exit 1

step "the setup asks to close the running program, and goes on once it is closed"
"$WINE" 'C:\setup.exe' >>"$work/setup.log" 2>&1 &
wizard_pid=$!
expect_texts "$setup_box" "the question of the setup over a running program" <<'EOF'
== 4.444 Dorvenya Duası Kurulumu
&Retry
Cancel
4.444 Dorvenya Duası şu anda açık. Kuruluma devam etmek için programı kapatıp yeniden deneyin; vazgeçmek için kurulumu durdurun.
EOF
# Closed as with its title bar's close button: the message box has the focus.
"$WINE" "$wintexts" /close '4.444 Dorvenya Duası' >/dev/null 2>&1
wait_for 150 app_gone || fail "the program did not close"
app_pid=""
press "$setup_box" Return

step "the setup's pages"
# The program is installed (silently, above): the page says it is renewed
# there, and what picking another folder does.
expect_texts "$setup_title" "the folder page" <<'EOF'
== 4.444 Dorvenya Duası Kurulumu 
&Kur
Vazgeç
Hedef Dizinin Seçimi
4.444 Dorvenya Duası programının kurulacağı dizini seçin.
&Gözat...
4.444 Dorvenya Duası şu anda aşağıdaki dizinde kurulu ve orada yenilenecek. Başka bir dizin seçerseniz program oraya kurulur ve bu dizindeki kopyası kaldırılır; sayınız silinmez. Kurulumu başlatmak için Kur düğmesine basın.
Hedef Dizin
EOF
press "$setup_title" Return
# The finish page's own text first: the files take a while.
expect_texts "$setup_title" "the finish page" 300 <<'EOF'
4.444 Dorvenya Duası bilgisayarınıza kuruldu.\n\nKurulumu bitirmek için Bitir'e basın.
== 4.444 Dorvenya Duası Kurulumu 
< &Geri
&Bitir
Vazgeç
4.444 Dorvenya Duası kurulumu tamamlandı
4.444 Dorvenya Duası programını çalıştır
Masaüstüne kısayol koy
EOF
# Finish with the program started, as the page offers; the desktop's
# shortcut is made only when its box is ticked.
press "$setup_title" Return
wait_wizard "the setup"
[ "$wizard_rc" -eq 0 ] || fail "the setup ended with exit code $wizard_rc"
wait_for 300 window_shown "$main_title" || fail "the finish page did not start the program"
[ -e "$user_dir/Desktop/4.444 Dorvenya Duası.lnk" ] && fail "a desktop shortcut was made though its box was not ticked"

step "the uninstaller asks to close the running program; cancelled, it removes nothing"
"$WINE" "$install_dir_win\\kaldir.exe" >>"$work/setup.log" 2>&1
expect_texts "$uninstall_box" "the question of the uninstaller over a running program" <<'EOF'
== 4.444 Dorvenya Duası Kaldırma
&Retry
Cancel
4.444 Dorvenya Duası şu anda açık. Kaldırmak için programı kapatıp yeniden deneyin; vazgeçmek için kaldırmayı durdurun.
EOF
press "$uninstall_box" Escape
uninstaller_gone() { ! window_shown "^$uninstall_box"; }
wait_for 100 uninstaller_gone || fail "cancelling did not end the uninstaller"
[ -f "$install_dir/kaldir.exe" ] && [ -f "$install_dir/dorvenya.exe" ] || fail "the cancelled uninstaller removed files"
window_shown "$main_title" || fail "the program's window is gone"

step "the uninstaller's pages; a file it cannot delete stops it, and it says why"
# The program, started by the setup, is closed.
"$WINE" "$wintexts" /close '4.444 Dorvenya Duası' >/dev/null 2>&1
closed() { ! window_shown "$main_title"; }
wait_for 150 closed || fail "the program did not close"
WINEPATH=$helper_path "$WINE" "$holdfile" "$install_dir_win\\Qt6Widgets.dll" r 600000 >"$work/holder.out" 2>&1 &
holder_pid=$!
holding() { grep -q held "$work/holder.out"; }
wait_for 300 holding || fail "the holder did not open the DLL: $(cat "$work/holder.out")"
"$WINE" "$install_dir_win\\kaldir.exe" >>"$work/setup.log" 2>&1
expect_texts "$uninstall_title" "the confirmation page" <<'EOF'
== 4.444 Dorvenya Duası Kaldırma 
&Kaldır
Vazgeç
4.444 Dorvenya Duası Programını Kaldır
4.444 Dorvenya Duası programı bilgisayarınızdan kaldırılacak.
Kaldırılan yer:
4.444 Dorvenya Duası aşağıdaki dizinden kaldırılacak. Kaldırmayı başlatmak için Kaldır düğmesine basın.
EOF
press "$uninstall_title" Return
expect_texts "$uninstall_box" "the message on a file it cannot delete" 150 <<EOF
== 4.444 Dorvenya Duası Kaldırma
&Retry
Cancel
Programın bazı dosyaları silinemedi; başka bir program onları kullanıyor olabilir:\n$install_dir_win\n\nO programı kapatıp yeniden deneyin. Vazgeçerseniz kaldırma programı yerinde kalır; onu daha sonra yeniden çalıştırabilirsiniz.
EOF
press "$uninstall_box" Escape
expect_texts "$uninstall_title" "the page of an uninstall stopped" <<'EOF'
Kaldırma İşlemi İptal Edildi
== 4.444 Dorvenya Duası Kaldırma 
< &Geri
&Kapat
Vazgeç
Kaldırma işlemi tamamlanamadı.
&Ayrıntıları göster
EOF
press "$uninstall_title" Return
wait_for 100 uninstaller_gone || fail "the stopped uninstaller did not close"
[ -f "$install_dir/kaldir.exe" ] || fail "the stopped uninstaller removed itself"

step "once the file is free, the uninstaller left behind ends its work"
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null
holder_pid=""
"$WINE" "$install_dir_win\\kaldir.exe" >>"$work/setup.log" 2>&1
shows_confirmation() { shown_texts "$uninstall_title" | grep -qxF '&Kaldır'; }
wait_for 50 shows_confirmation || fail "the uninstaller's confirmation page did not show"
press "$uninstall_title" Return
expect_texts "$uninstall_title" "the last page" 150 <<'EOF'
Kaldırma İşlemi Tamamlandı
== 4.444 Dorvenya Duası Kaldırma 
< &Geri
&Kapat
Vazgeç
Kaldırma işlemi başarıyla tamamlandı.
&Ayrıntıları göster
Tamamlandı
EOF
press "$uninstall_title" Return
wait_for 100 uninstaller_gone || fail "the uninstaller did not close"
wait_for 300 uninstaller_copy_ended
[ -e "$install_dir" ] && fail "the uninstaller left the program's folder"

hold() { # WINDOWS_PATH: held as a scanner holds a file, others may only read it
    WINEPATH=$helper_path "$WINE" "$holdfile" "$1" r 600000 >"$work/holder.out" 2>&1 &
    holder_pid=$!
    wait_for 300 holding || fail "the holder did not open $1: $(cat "$work/holder.out")"
}
release() {
    kill "$holder_pid" 2>/dev/null
    wait "$holder_pid" 2>/dev/null
    holder_pid=""
}
shows_install_button() { shown_texts "$setup_title" | grep -qxF '&Kur'; }
shows_finish_button() { shown_texts "$setup_title" | grep -qxF '&Bitir'; }
# Finishes the setup from its last page, which starts the program, and
# closes the program.
finish_setup() { # WHAT
    wait_for 300 shows_finish_button || fail "$1 did not reach its last page"
    press "$setup_title" Return
    wait_wizard "$1"
    [ "$wizard_rc" -eq 0 ] || fail "$1 ended with exit code $wizard_rc"
    wait_for 300 window_shown "$main_title" || fail "the last page of $1 did not start the program"
    "$WINE" "$wintexts" /close '4.444 Dorvenya Duası' >/dev/null 2>&1
    wait_for 150 closed || fail "the program did not close"
}

step "a file the setup cannot write stops it, and it says why; closed, retried, the setup goes on"
"$WINE" 'C:\setup.exe' /S >>"$work/setup.log" 2>&1 || fail "the silent setup failed"
installed_files=$(files_of "$install_dir")
hold "$install_dir_win\\Qt6Widgets.dll"
"$WINE" 'C:\setup.exe' >>"$work/setup.log" 2>&1 &
wizard_pid=$!
wait_for 50 shows_install_button || fail "the folder page did not show"
press "$setup_title" Return
expect_texts "$setup_box" "the message on a file it cannot write" 300 <<EOF
== 4.444 Dorvenya Duası Kurulumu
&Retry
Cancel
Şu dosya yazılamadı; başka bir program onu kullanıyor olabilir:\n$install_dir_win\\Qt6Widgets.dll\n\nO programı kapatıp yeniden deneyin. Vazgeçerseniz program eksik kalabilir; kurulumu daha sonra yeniden çalıştırın.
EOF
release
press "$setup_box" Return
finish_setup "the setup retried"
[ "$(files_of "$install_dir")" = "$installed_files" ] || fail "the setup retried left the program's files otherwise"

step "a setup into another folder that cannot remove the earlier copy says why; closed, retried, the copy goes"
hold "$install_dir_win\\Qt6Widgets.dll"
"$WINE" 'C:\setup.exe' '/D=C:\Baska\Dorvenya' >>"$work/setup.log" 2>&1 &
wizard_pid=$!
# The page offers the given folder, not the installed one: it names that.
expect_texts "$setup_title" "the folder page of a setup into another folder" <<EOF
== 4.444 Dorvenya Duası Kurulumu 
&Kur
Vazgeç
Hedef Dizinin Seçimi
4.444 Dorvenya Duası programının kurulacağı dizini seçin.
&Gözat...
4.444 Dorvenya Duası şu anda $install_dir_win dizininde kurulu. Program aşağıdaki dizine kurulacak ve o dizindeki kopyası kaldırılacak; sayınız silinmez. Kurulumu başlatmak için Kur düğmesine basın.
Hedef Dizin
EOF
press "$setup_title" Return
expect_texts "$setup_box" "the message on an earlier copy it cannot remove" 300 <<EOF
== 4.444 Dorvenya Duası Kurulumu
&Retry
Cancel
Önceki kurulumun bazı dosyaları silinemedi; başka bir program onları kullanıyor olabilir:\n$install_dir_win\n\nO programı kapatıp yeniden deneyin. Vazgeçerseniz o dizin, kaldırma programıyla birlikte yerinde kalır.
EOF
release
press "$setup_box" Return
finish_setup "the setup into another folder"
[ -e "$install_dir" ] && fail "the retried removal left the earlier copy: $(ls -A "$install_dir" | tr '\n' ' ')"
[ "$(files_of "$WINEPREFIX/drive_c/Baska/Dorvenya")" = "$installed_files" ] || fail "the other folder does not hold the program's files"

finish "the setup's and the uninstaller's texts: all checks passed"
