#!/usr/bin/env bash
# Installs the Debian packages a task needs, skipping what is installed.
#   install-deps.sh run    building and running the program (tools/run.sh)
#   install-deps.sh test   that, and everything the tests, the Windows build,
#                          the benchmarks and the picture generator need
set -euo pipefail

task=${1:-test}

# About 680 MB installed on a clean Debian 12.
run_packages=(
    cmake
    ninja-build
    g++
    qt6-base-dev
    libgl-dev
    # the faces the windows are laid out with, as the .deb declares them
    fonts-liberation
    fonts-urw-base35
    fonts-dejavu-core
)

# About 1.6 GB more installed.
test_packages=(
    # sanitizers and the fuzzer
    clang
    libclang-rt-14-dev
    # the layout check of the C++ files
    clang-format
    # fault tests: setpriv, unshare, chattr; the other-user test: runuser
    util-linux
    e2fsprogs
    # the other-user test: useradd and userdel, pgrep
    passwd
    procps
    # GUI tests: a real X server, typing, screenshots
    xvfb
    xauth
    xdotool
    x11-utils
    # a window manager, for minimising and bringing windows forward
    openbox
    # the accessibility test: the AT-SPI buses and a reader for them
    at-spi2-core
    dbus-daemon
    python3-pyatspi
    imagemagick
    # the pictures', the icon's and the Windows resources' format facts, read
    # by tools others keep (ImageMagick above too)
    file
    icoutils
    python3-pefile
    # the picture generator
    fonts-hosny-amiri
    # desktop integration and packaging checks
    desktop-file-utils
    appstream
    dpkg-dev
    # what Debian's archive checks say of the package, and its hardening
    lintian
    devscripts
    binutils-mingw-w64-x86-64
    # the Windows program: cross-compiler, Qt's source, installer, zip, Wine
    g++-mingw-w64-x86-64-posix
    nsis
    zip
    wine64
    fonts-wine
    # the package test's clean Debian 12
    debootstrap
)

case "$task" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
