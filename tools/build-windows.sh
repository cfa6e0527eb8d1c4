#!/usr/bin/env bash
# Builds the Windows program by cross-compiling, and its two artefacts in
# build/windows/: the portable zip and the NSIS installer
# (tools/package-windows.sh, which also signs them when DORVENYA_SIGN_CERT
# names a certificate). Installs what is
# missing and builds Qt for Windows once (tools/build-windows-qt.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh test

DORVENYA_QT_WINDOWS=$(./tools/build-windows-qt.sh)
export DORVENYA_QT_WINDOWS

jobs=$(nproc)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

out=build/windows
./tools/package-windows.sh "$out/build" "$out"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt")
echo "Built:"
ls -l "$out/dorvenya-$version-windows-x64.zip" "$out/dorvenya-$version-setup.exe"
