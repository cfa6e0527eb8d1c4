#!/usr/bin/env bash
# Builds the Windows program by cross-compiling, and its two artefacts in
# build/windows/: the portable zip and the NSIS installer. Installs what is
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
stage=$out/stage
rm -rf "$stage"
cmake --install "$out/build" >/dev/null
# Debug symbols stay out of what users download.
find "$stage" -type f \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

version=$(sed -n 's/^project(dorvenya VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The portable folder, zipped.
zip="$PWD/$out/dorvenya-$version-windows-x64.zip"
rm -f "$zip"
rm -rf "$out/zip" && mkdir -p "$out/zip"
cp -r "$stage" "$out/zip/dorvenya-$version"
(cd "$out/zip" && zip -qr -X "$zip" "dorvenya-$version")
rm -rf "$out/zip"

# The installer; its uninstaller removes exactly the files it put there.
files="$PWD/$out/installer-files.nsh"
(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||; s|/|\\|g; s|.*|    !insertmacro ProgramFile "&"|') > "$files"
app_id=$(sed -n 's/^set(DORVENYA_APP_ID \([^)]*\))/\1/p' CMakeLists.txt)
makensis -V2 -INPUTCHARSET UTF8 \
    "-DSTAGE=$PWD/$stage" "-DFILES=$files" "-DAPPID=$app_id" "-DICON=$PWD/assets/icon.ico" \
    "-DOUTFILE=$PWD/$out/dorvenya-$version-setup.exe" \
    packaging/windows/installer.nsi

echo "Built:"
ls -l "$zip" "$out/dorvenya-$version-setup.exe"
