#!/usr/bin/env bash
# Installs what is missing, builds the program and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default --target dorvenya -j "$(nproc)"
exec ./build/default/ui/dorvenya
