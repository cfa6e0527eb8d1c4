#!/usr/bin/env bash
# Builds Qt for Windows (shared, 64-bit) from Debian 12's own qt6-base source,
# with MinGW-w64 and Debian's Qt as the host tools, into a cache folder outside
# the tree. Prints the folder. A second run finds it there and takes seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

qt_version=6.4.2
toolchain="$top/packaging/windows/mingw-w64-x86_64.cmake"
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
    # the bundled copies: nothing of the build machine ends up in the DLLs
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF
    # Left out: what neither the program, its tests nor its package load.
    # Databases, D-Bus, printing, threads pools and XML: never used.
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    # Qt Network, with its TLS and network-information plugins: the
    # one-program guard works on files with Qt Core alone.
    -DFEATURE_network=OFF
    -DFEATURE_openssl=OFF
    # ICU: Qt's own collation and text boundaries serve Turkish text.
    -DFEATURE_icu=OFF
    # OpenGL and the OpenGL Widgets module: the windows are plain widgets
    # painted by the raster engine.
    -DINPUT_opengl=no
    # The Direct2D platform plugin: the program runs on the "windows" one.
    # (Direct2D itself stays: Qt 6.4 builds its DirectWrite font database
    # only with it, and the "windows" plugin links that.)
    -DFEATURE_direct2d1_1=OFF
    # FreeType, and with it the "offscreen" platform plugin: on Windows text
    # is drawn by the system's font engines, and the tests under Wine run on
    # the "windows" platform, as the program does.
    -DFEATURE_freetype=OFF
    # Markdown in text documents (the bundled md4c): no text is markdown.
    -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF
    # The GIF and ICO readers: the pictures are JPEG and the window icon is
    # shown from decoded copies; only the JPEG plugin ships.
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
    # Debian's source leaves out src/3rdparty/wintab
    -DFEATURE_tabletevent=OFF
)

# The cache is named after what changes the result: the Qt version, the
# options, the toolchain file and the compiler; not this script's comments.
hash=$( (printf '%s\n' "$qt_version" "${options[@]}"; cat "$toolchain"
         x86_64-w64-mingw32-g++-posix --version | head -n 1) | sha256sum | cut -c1-12)
cache_root=${DORVENYA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dorvenya}
prefix="$cache_root/qt-$qt_version-mingw64-$hash"

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$cache_root/work-$hash"
mkdir -p "$work"
cd "$work"

if [ ! -d qt6-base-src ]; then
    if ! apt-get source --print-uris qt6-base >/dev/null 2>&1 || [ -z "$(apt-get source --print-uris qt6-base 2>/dev/null | grep orig)" ]; then
        # Source entries beside the binary ones, from the same mirrors.
        sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
                | $sudo tee /etc/apt/sources.list.d/dorvenya-deb-src.sources >/dev/null
        else
            grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
                | $sudo tee /etc/apt/sources.list.d/dorvenya-deb-src.list >/dev/null
        fi
        $sudo apt-get update -qq >&2
    fi
    rm -rf src && mkdir src
    (cd src && apt-get source -qq "qt6-base=$qt_version*" >&2 2>/dev/null || apt-get source -qq qt6-base >&2)
    dir=$(find src -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    mv "$dir" qt6-base-src
    rm -rf src
fi

echo "Configuring Qt $qt_version for Windows in $work" >&2
cmake -G Ninja -S qt6-base-src -B build \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${options[@]}" >&2
echo "Building Qt for Windows (15 to 30 minutes on 2 cores)" >&2
cmake --build build -j "$(nproc)" >&2
rm -rf "$prefix"
cmake --install build >&2
touch "$prefix/.complete"
cd / && rm -rf "$work"
echo "$prefix"
