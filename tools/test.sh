#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Windows program
# (cross-built, its tests under Wine), then the suite, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh test

jobs=$(nproc)

echo "== Windows: build, then test under Wine =="
./tools/build-windows.sh
DORVENYA_QT_WINDOWS=$(./tools/build-windows-qt.sh)
export DORVENYA_QT_WINDOWS
ctest --preset windows -j "$jobs"

echo "== Build and test =="
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== Fuzz =="
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs" --target fuzzers
ctest --preset fuzz
