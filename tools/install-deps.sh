#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the
# program needs. Skips what is already installed.
set -euo pipefail

packages=(
    # build
    cmake
    ninja-build
    g++
    qt6-base-dev
    libgl-dev
    # sanitizers and the fuzzer
    clang
    libclang-rt-14-dev
    # fault tests: setpriv, unshare, chattr
    util-linux
    e2fsprogs
    # GUI tests: a real X server, typing, screenshots, fonts
    xvfb
    xauth
    xdotool
    x11-utils
    # a window manager, for minimising and bringing windows forward
    openbox
    imagemagick
    fonts-dejavu-core
    # the picture generator
    fonts-hosny-amiri
    fonts-liberation
    # desktop integration and packaging checks
    desktop-file-utils
    appstream
    dpkg-dev
    binutils-mingw-w64-x86-64
    # the Windows program: cross-compiler, Qt's source, installer, zip, Wine
    g++-mingw-w64-x86-64-posix
    nsis
    zip
    wine64
    fonts-wine
    # the package test's clean Debian 12, and the cursive font the package declares
    debootstrap
    fonts-urw-base35
)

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
