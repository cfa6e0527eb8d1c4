#!/usr/bin/env bash
# Renders the three prayer pictures (at 1x and 2x, and the 1x ones decoded),
# the window icon and its larger PNG sizes again into assets/.
# The output depends only on the texts in tools/picgen/data and the fonts of
# Debian's packages, so running it twice gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh test

build="${PICGEN_BUILD_DIR:-build/tools}"
cmake --preset tools -B "$build" >/dev/null
cmake --build "$build" --target picgen
"$build/tools/picgen" tools/picgen/data assets
sha256sum assets/{basmala,arabic,transliteration}{,@2x}.jpg assets/{basmala,arabic,transliteration}.ppm assets/icon.ico assets/icon-{16,32,48}.ppm assets/icon-{64,128,256}.png
