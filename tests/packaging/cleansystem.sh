#!/usr/bin/env bash
# The package on a new user's Debian 12: a minimal debootstrap'd system, apt
# installing the package and what it declares (Depends only), the program
# started against an X server of this machine, its window found, and the font
# files it has open named.
#
#   cleansystem.sh PACKAGE.deb
#
# Prints "window: ID" once the window shows, and one "font: FILE|FAMILY|STYLE"
# line for every font file the running program has mapped. Needs root.
# The minimal base system and the downloaded packages are kept in
# ${DORVENYA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/dorvenya} and reused.
set -euo pipefail
# Window titles and font names are UTF-8 whatever the caller's locale.
export LC_ALL=C.UTF-8

deb=$(realpath "$1")
suite=bookworm
cache=${DORVENYA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/dorvenya}
base=$cache/$suite-minbase
archives=$cache/apt-archives
window_title='^4\.444 Dorvenya Duası$'

for tool in debootstrap chroot Xvfb xdotool fc-query findmnt; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh installs it)"; exit 1; }
done
[ "$(id -u)" -eq 0 ] || { echo "FAIL: needs root (chroot, mount)"; exit 1; }

# The mirror this machine's apt uses, so the clean system gets the same packages.
host_sources=/etc/apt/sources.list.d/debian.sources
mirror=http://deb.debian.org/debian
if [ -f "$host_sources" ]; then
    first=$(awk '/^URIs:/ {print $2; exit}' "$host_sources")
    [ -n "$first" ] && mirror=$first
fi

work=""
xvfb_pid=""
app_pid=""
mounted=()

# Every mount comes off on every path before anything is removed; the copy is
# removed only when nothing is mounted under it any more.
cleanup() {
    set +e
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
    done
    if [ -n "$work" ]; then
        if findmnt -rn -o TARGET | grep -q "^$work/"; then
            echo "FAIL: still mounted under $work; left in place"
        else
            rm -rf --one-file-system "$work"
        fi
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

bind() { # bind SOURCE TARGET
    mkdir -p "$2"
    mount --bind "$1" "$2"
    mounted+=("$2")
}

mkdir -p "$cache" "$archives"
exec 9>"$cache/lock"
flock 9

# The base: debootstrap --variant=minbase, with this machine's apt sources and
# package lists, made once into a temporary folder and renamed into place.
if [ ! -f "$base/.complete" ]; then
    echo "-- making the base system in $base from $mirror (once)"
    rm -rf --one-file-system "$base.new"
    mkdir -p "$base.new/var/cache/apt/archives"
    work=$base.new
    bind "$archives" "$base.new/var/cache/apt/archives"
    debootstrap --variant=minbase "$suite" "$base.new" "$mirror" >"$cache/debootstrap.log" 2>&1 \
        || { tail -n 30 "$cache/debootstrap.log"; echo "FAIL: debootstrap"; exit 1; }
    if [ -f "$host_sources" ]; then
        rm -f "$base.new/etc/apt/sources.list"
        cp "$host_sources" "$base.new/etc/apt/sources.list.d/"
    fi
    cp /etc/resolv.conf "$base.new/etc/resolv.conf"
    chroot "$base.new" apt-get update -qq
    umount "${mounted[0]}"
    mounted=()
    touch "$base.new/.complete"
    mv "$base.new" "$base"
    work=""
fi

# A fresh copy for this run; the base stays as debootstrap left it.
work=$(mktemp -d /var/tmp/dorvenya-cleansystem.XXXXXX)
root=$work/root
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
bind "$archives" "$root/var/cache/apt/archives"
mkdir -p "$root/proc"
mount -t proc proc "$root/proc"
mounted+=("$root/proc")
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")

# Depends only: what the package declares must be enough. The copy is thrown
# away afterwards, so dpkg need not sync every file.
install() {
    chroot "$root" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends -o DPkg::Options::=--force-unsafe-io \
        "$package" >"$work/apt.log" 2>&1
}
echo "-- apt-get install $package"
if ! install; then
    # The mirror moves on from the lists in the base: fetch them again once.
    chroot "$root" apt-get update -qq
    install || { tail -n 40 "$work/apt.log"; echo "FAIL: apt-get install"; exit 1; }
fi
grep -E '^(Setting up (dorvenya|fonts-)|Unpacking (dorvenya|fonts-))' "$work/apt.log" | sort -u

# An X server on this machine; its socket folder is shared with the chroot.
mkdir -p /tmp/.X11-unix
chmod 1777 /tmp/.X11-unix
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
display=":$(head -n1 "$work/display")"
bind /tmp/.X11-unix "$root/tmp/.X11-unix"

mkdir -p "$root/tmp/home" "$root/tmp/runtime"
chmod 700 "$root/tmp/runtime"
# chroot and env exec the program in turn: the pid stays the program's.
# A desktop session's UTF-8 locale: under plain C the title goes to WM_NAME
# as Latin-1 and no longer reads "Duası".
chroot "$root" env -i HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime DISPLAY="$display" \
    LANG=C.UTF-8 PATH=/usr/bin:/bin dorvenya >"$work/program.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 150); do
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/program.log"; echo "FAIL: the program ended"; exit 1; }
    window=$(DISPLAY=$display xdotool search --onlyvisible --name "$window_title" 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || {
    cat "$work/program.log"
    echo "windows on $display:"; DISPLAY=$display xdotool search --name "" getwindowname %@ 2>&1 | head
    echo "FAIL: no window named 4.444 Dorvenya Duası"; exit 1
}
echo "window: $window"
# Give the first paint a moment to load the fonts of every control.
sleep 1

# Font files the program holds mapped, named from their own tables.
while read -r file; do
    inside=${file#"$root"}
    DISPLAY="" fc-query -f '%{family[0]}|%{style[0]}\n' "$root$inside" 2>/dev/null | head -n1 |
        sed "s|^|font: $inside\||"
done < <(awk '{print $6}' "/proc/$app_pid/maps" | grep -E '\.(ttf|otf|pfb|pfa|t1)$' | sort -u)
