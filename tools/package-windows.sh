#!/usr/bin/env bash
# The Windows program's two artefacts from a finished Windows build: the
# portable zip and the NSIS installer, the same bytes each time for one build
# and one commit.
#
#   package-windows.sh BUILD_DIR OUT_DIR
#
# The stage (what `cmake --install` lays out) goes to OUT_DIR/stage; the zip
# and the setup to OUT_DIR. Every date is SOURCE_DATE_EPOCH (from the
# environment, else the build's: the last commit's).
#
# Signing: with DORVENYA_SIGN_CERT naming a PKCS#12 file (.pfx/.p12) the
# program, the uninstaller and the setup are signed with osslsigncode;
# DORVENYA_SIGN_PASSWORD_FILE names a file holding its password, and
# DORVENYA_SIGN_TIMESTAMP_URL a time-stamping server. A signature carries its
# own time, so signed artefacts are not the same bytes twice.
#
#   package-windows.sh --sign FILE   signs FILE in place (makensis calls it)
set -euo pipefail

sign() {
    local file=$1
    local args=(sign -pkcs12 "$DORVENYA_SIGN_CERT" -h sha256
        -n "4.444 Dorvenya Duası" -i https://orvelan.example)
    [ -n "${DORVENYA_SIGN_PASSWORD_FILE:-}" ] && args+=(-readpass "$DORVENYA_SIGN_PASSWORD_FILE")
    [ -n "${DORVENYA_SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$DORVENYA_SIGN_TIMESTAMP_URL")
    osslsigncode "${args[@]}" -in "$file" -out "$file.signed" >/dev/null
    mv "$file.signed" "$file"
}

if [ "${1:-}" = "--sign" ]; then
    sign "$2"
    exit 0
fi

[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")

if [ -n "${DORVENYA_SIGN_CERT:-}" ]; then
    command -v osslsigncode >/dev/null || { echo "DORVENYA_SIGN_CERT is set but osslsigncode is missing (apt-get install osslsigncode)" >&2; exit 1; }
    [ -r "$DORVENYA_SIGN_CERT" ] || { echo "DORVENYA_SIGN_CERT: cannot read $DORVENYA_SIGN_CERT" >&2; exit 1; }
    DORVENYA_SIGN_CERT=$(realpath "$DORVENYA_SIGN_CERT")
    export DORVENYA_SIGN_CERT
fi

# binutils and zip take their dates from here; zip writes local time. The
# build's own clamp (packaging/buildflags.cmake) unless one is given.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(cat "$build/source-date-epoch")
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C

# The one version, as project() gives it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
app_id=$(sed -n 's/^set(DORVENYA_APP_ID \([^)]*\))/\1/p' "$src/CMakeLists.txt")

stage=$out/stage
rm -rf "$stage"
DESTDIR="" cmake --install "$build" --prefix "$stage" >/dev/null
# Debug symbols stay out of what users download; with SOURCE_DATE_EPOCH set
# strip writes that time, not the present, into each file's header.
find "$stage" -type f \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
if [ -n "${DORVENYA_SIGN_CERT:-}" ]; then
    sign "$stage/dorvenya.exe"
fi
# Modes and times as the commit, not as this machine's umask and clock.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# The portable folder, zipped: files in a fixed order, no extra fields.
zip="$out/dorvenya-$version-windows-x64.zip"
rm -f "$zip"
rm -rf "$out/zip" && mkdir -p "$out/zip"
cp -a "$stage" "$out/zip/dorvenya-$version"
touch -h -d "@$SOURCE_DATE_EPOCH" "$out/zip/dorvenya-$version"
(cd "$out/zip" && find "dorvenya-$version" | sort | zip -q -X -@ "$zip")
rm -rf "$out/zip"

# The installer: each file put in place and removed again by name, in a
# fixed order; the uninstaller removes exactly the files it put there.
files=$(cd "$stage" && find . -type f | sort | sed 's|^\./||')
echo "$files" | sed 's|/|\\|g; s|.*|    !insertmacro ProgramFile "&"|' >"$out/installer-files.nsh"
echo "$files" | while read -r f; do
    dir=$(dirname "$f")
    if [ "$dir" = . ]; then
        echo '    SetOutPath "$INSTDIR"'
    else
        echo "    SetOutPath \"\$INSTDIR\\${dir//\//\\}\""
    fi
    echo "    File \"$stage/$f\""
done >"$out/installer-install.nsh"
sign_define=()
if [ -n "${DORVENYA_SIGN_CERT:-}" ]; then
    sign_define=("-DSIGN=$src/tools/package-windows.sh")
fi
makensis -V2 -INPUTCHARSET UTF8 \
    "-DINSTALLFILES=$out/installer-install.nsh" "-DFILES=$out/installer-files.nsh" \
    "-DAPPID=$app_id" "-DICON=$src/assets/icon.ico" "-DVERSION=$version" \
    "${sign_define[@]}" \
    "-DOUTFILE=$out/dorvenya-$version-setup.exe" \
    "$src/packaging/windows/installer.nsi"
touch -d "@$SOURCE_DATE_EPOCH" "$zip" "$out/dorvenya-$version-setup.exe"
