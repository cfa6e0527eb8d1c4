#!/usr/bin/env bash
# The setup and the uninstaller as a user sees them, in a new Wine prefix:
# every text of every page and message box, read from the windows, is the
# Turkish text it should be, Turkish letters included; a running program
# makes both ask to close it, retry or cancel.
# Usage: setup-texts.sh SETUP_EXE WINTEXTS_EXE HOLDFILE_EXE
set -uo pipefail
here=$(dirname "$0")
. "$here/common.sh"
. "$here/installing.sh"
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
# Waits for the window to show the first expected text (LOOKS times at most,
# 50 unless given; each look starts Wine), then compares all, in any order.
expect_texts() { # TITLE WHAT [LOOKS], expected texts on stdin
    local expected got
    expected=$(cat)
    shows_first() { shown_texts "$1" | grep -qxF "$(head -n1 <<<"$expected")"; }
    wait_for "${3:-50}" shows_first "$1"
    expected=$(LC_ALL=C sort <<<"$expected")
    got=$(shown_texts "$1" | LC_ALL=C sort)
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
4.444 Dorvenya Duası şu anda açık. Kuruluma devam etmek için programı kapatıp Yeniden Dene'ye basın; vazgeçmek için İptal'e basın.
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
4.444 Dorvenya Duası şu anda açık. Kaldırmak için programı kapatıp Yeniden Dene'ye basın; vazgeçmek için İptal'e basın.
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
Programın bazı dosyaları silinemedi; başka bir program onları kullanıyor olabilir:\n$install_dir_win\n\nO programı kapatıp Yeniden Dene'ye basın. İptal'e basarsanız kaldırma programı yerinde kalır; onu daha sonra yeniden çalıştırabilirsiniz.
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

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the setup's and the uninstaller's texts: all checks passed"
