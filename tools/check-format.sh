#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says;
# with --fix, lays them out so. Debian 12's clang-format (14) is the one the
# tree is formatted with: another version may wrap a few lines otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format is not installed: ./tools/install-deps.sh test installs it" >&2
    exit 2
fi

mapfile -d '' files < <(find counter runtime instance ui assets tests bench tools packaging \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "${1:-}" = --fix ]; then
    "$format" -i "${files[@]}"
    exit 0
fi
if ! "$format" --dry-run -Werror "${files[@]}"; then
    echo "Some files are not laid out as .clang-format says; ./tools/check-format.sh --fix lays them out." >&2
    exit 1
fi
echo "${#files[@]} files laid out as .clang-format says"
